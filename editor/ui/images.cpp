// The panel's embedded images, decoded once and shared through the framework's cache.
#include "editor/ui/images.h"

#include <VelkoraResources.h>

namespace vk::ui {

juce::Image loadImage(const juce::String& name) {
    const auto key = name + "_png";
    int size = 0;
    const char* data = VelkoraResources::getNamedResource(key.toRawUTF8(), size);
    if (data == nullptr || size <= 0) return {};
    // The cache keys on the data's address, so every control asking for the same name
    // shares one decoded pixel buffer.
    return juce::ImageCache::getFromMemory(data, size);
}

}  // namespace vk::ui
