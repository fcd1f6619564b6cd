// The host parameters: layout from the table, and the per-block snapshot.
#include "plugin/params.h"

#include <cmath>
#include <iterator>
#include <memory>

#include "engine/theory/scales.h"
#include "plugin/processor.h"

namespace vk {

juce::String partParamId(int part, const char* suffix) {
    return juce::String(paramPartPrefixes[clampInt(part, 0, kPartCount - 1)]) + suffix;
}

namespace {

std::unique_ptr<juce::RangedAudioParameter> makeParameter(const ParamSpec& spec, const juce::String& id,
                                                          const juce::String& name) {
    const juce::ParameterID pid(id, kParamIdVersion);
    switch (spec.kind) {
        case ParamKind::Int:
            return std::make_unique<juce::AudioParameterInt>(pid, name, static_cast<int>(spec.minValue),
                                                             static_cast<int>(spec.maxValue),
                                                             static_cast<int>(spec.defaultValue));
        case ParamKind::Choice:
            return std::make_unique<juce::AudioParameterChoice>(
                pid, name, juce::StringArray(outChoiceNames, static_cast<int>(std::size(outChoiceNames))),
                static_cast<int>(spec.defaultValue));
        case ParamKind::Bool:
            return std::make_unique<juce::AudioParameterBool>(pid, name, spec.defaultValue > 0.5f);
        case ParamKind::Float:
            break;
    }
    if (spec.skew == 1.0f && spec.interval == 0.01f)
        return std::make_unique<juce::AudioParameterFloat>(pid, name, spec.minValue, spec.maxValue, spec.defaultValue);
    return std::make_unique<juce::AudioParameterFloat>(
        pid, name, juce::NormalisableRange<float>(spec.minValue, spec.maxValue, spec.interval, spec.skew, false),
        spec.defaultValue);
}

}  // namespace

juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout() {
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const ParamSpec& spec : globalParamTable) layout.add(makeParameter(spec, spec.id, spec.name));
    for (int p = 0; p < kPartCount; ++p)
        for (const ParamSpec& spec : partParamTable)
            layout.add(makeParameter(spec, partParamId(p, spec.id), juce::String(paramPartNames[p]) + spec.name));
    return layout;
}

float readParam(const ParamSpec& spec, const std::atomic<float>* raw) {
    float v = raw->load(std::memory_order_relaxed);
    if (!std::isfinite(v)) v = spec.defaultValue;
    return juce::jlimit(spec.minValue, spec.maxValue, v);
}

bool operator==(const PartPlayParams& a, const PartPlayParams& b) {
    return a.on == b.on && a.octave == b.octave && a.gate == b.gate && a.velocity == b.velocity &&
           a.chance == b.chance && a.accent == b.accent;
}

bool operator==(const PlayParams& a, const PlayParams& b) {
    for (int p = 0; p < kPartCount; ++p)
        if (!(a.part[p] == b.part[p])) return false;
    return a.transpose == b.transpose && a.shift == b.shift && a.swing == b.swing && a.out == b.out;
}

}  // namespace vk

juce::AudioProcessorValueTreeState::ParameterLayout VelkoraProcessor::createParameterLayout() {
    return vk::makeParameterLayout();
}

void VelkoraProcessor::updatePlayParams(vk::PlayParams& out) const {
    using namespace vk;
    out.transpose = static_cast<int32_t>(std::lroundf(readParam(globalParamTable[kParamTranspose], transposeParam)));
    out.shift = static_cast<int32_t>(std::lroundf(readParam(globalParamTable[kParamShift], shiftParam)));
    out.swing = readParam(globalParamTable[kParamSwing], swingParam);
    out.out = static_cast<int32_t>(std::lroundf(readParam(globalParamTable[kParamOut], outParam)));
    for (int p = 0; p < kPartCount; ++p) {
        PartPlayParams& pp = out.part[p];
        pp.on = readParam(partParamTable[kParamOn], onParam[p]) > 0.5f ? 1 : 0;
        pp.octave = static_cast<int32_t>(std::lroundf(readParam(partParamTable[kParamOct], octParam[p])));
        pp.gate = readParam(partParamTable[kParamGate], gateParam[p]);
        pp.velocity = readParam(partParamTable[kParamVel], velParam[p]);
        pp.chance = readParam(partParamTable[kParamChance], chanceParam[p]);
        pp.accent = readParam(partParamTable[kParamAccent], accentParam[p]);
    }
}
