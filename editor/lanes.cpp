// (placeholder) Lane values.
#include "editor/impl.h"

int VelkoraEditor::Impl::currentLane() const { return 0; }
int VelkoraEditor::Impl::noteRange() const { return 14; }
float VelkoraEditor::Impl::laneValue(const vk::Step&, int) const { return 0.0f; }
void VelkoraEditor::Impl::setLaneValue(vk::Step&, int, float) const {}
int VelkoraEditor::Impl::laneDetents(int) const { return 0; }
float VelkoraEditor::Impl::laneDefault(int) const { return 0.0f; }
juce::String VelkoraEditor::Impl::noteText(const vk::Step&) const { return {}; }
std::function<juce::String()> VelkoraEditor::Impl::stepReadout(int, int) const { return {}; }
