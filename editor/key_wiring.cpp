// (placeholder) Key wiring.
#include "editor/impl.h"
#include "editor/ui/key.h"

void VelkoraEditor::Impl::wireKey(vk::ui::Key&) {}
