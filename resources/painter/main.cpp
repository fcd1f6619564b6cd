// vk_panel_painter: draws the panel's 40 images and writes them as PNG files into the
// folder given on the command line. The build runs it; the same program always writes
// the same bytes (no clock, no system fonts, no unseeded randomness).
#include "painters.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>
#include <utility>
#include <vector>

namespace {

using vk::painter::KeyFinish;

// Width and height are the whole image; the face is 32 smaller each way, e.g. bar 224 × 88 has a
// 192 × 56 face.
struct KeyKind {
    const char* name;
    int width, height;  // image pixels: the face plus 16 on every side
};

// Each of the seven kinds is painted in black and cream, down and up: 28 images.
constexpr KeyKind kKeyKinds[] = {
    {"bar", 224, 88},  {"diceAll", 264, 108}, {"dice", 144, 112}, {"drag", 360, 74},
    {"lane", 188, 84}, {"page", 100, 92},     {"part", 224, 96},
};
// The square step key comes in grey and amber, down and up; with the face, 28 keys, 3 knobs, 2
// LEDs and 2 rockers, that makes 40 images.
constexpr int kStepKeySize = 104;

struct KnobKind {
    const char* name;
    int frameSize, bodyDiameter;
};

// In each kind, frameSize exceeds bodyDiameter by 8, the 4 pixels on each side that the skirt's
// shadow must fade within.
constexpr KnobKind kKnobKinds[] = {{"knobL", 132, 124}, {"knobM", 116, 108}, {"knobS", 96, 88}};

// Returns false for an invalid image or a failed encode before touching the disk; otherwise any
// existing file of the same name is replaced.
bool writePng(const juce::File& folder, const juce::String& name, const juce::Image& image) {
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;
    if (!image.isValid() || !png.writeImageToStream(image, bytes)) return false;
    return folder.getChildFile(name + ".png").replaceWithData(bytes.getData(), bytes.getDataSize());
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage; 1 means the folder or a file could not be made.
    if (argc != 2) {
        std::cerr << "usage: vk_panel_painter <output folder>\n";
        return 2;
    }
    // A relative argument is resolved against the working directory.
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!folder.createDirectory()) {
        std::cerr << "vk_panel_painter: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // Painting is deferred: each job pairs a file name with a painter, and nothing is drawn until
    // the write loop calls it.
    std::vector<std::pair<juce::String, std::function<juce::Image()>>> jobs;
    jobs.emplace_back("face", [] { return vk::painter::paintFace(); });
    for (const auto& kind : kKeyKinds) {
        // Names come out as key_<kind>_<finish>_<state>, e.g. key_bar_black_down.
        for (const bool down : {true, false}) {
            const juce::String state = down ? "down" : "up";
            const juce::String base = juce::String("key_") + kind.name;
            jobs.emplace_back(base + "_black_" + state,
                              [kind, down] { return vk::painter::paintKey(kind.width, kind.height, KeyFinish::black, down); });
            jobs.emplace_back(base + "_cream_" + state,
                              [kind, down] { return vk::painter::paintKey(kind.width, kind.height, KeyFinish::cream, down); });
        }
    }
    for (const bool down : {true, false}) {
        const juce::String state = down ? "down" : "up";
        jobs.emplace_back("key_step_grey_" + state,
                          [down] { return vk::painter::paintKey(kStepKeySize, kStepKeySize, KeyFinish::grey, down); });
        jobs.emplace_back("key_step_lit_" + state,
                          [down] { return vk::painter::paintKey(kStepKeySize, kStepKeySize, KeyFinish::amber, down); });
    }
    for (const auto& kind : kKnobKinds)
        jobs.emplace_back(kind.name, [kind] { return vk::painter::paintKnobStrip(kind.frameSize, kind.bodyDiameter); });
    jobs.emplace_back("led_on", [] { return vk::painter::paintLed(true); });
    jobs.emplace_back("led_off", [] { return vk::painter::paintLed(false); });
    // rocker_0 is the image of the true state: paddle up, towards the upper label.
    jobs.emplace_back("rocker_0", [] { return vk::painter::paintRocker(true); });
    // rocker_1 is the false state, paddle down.
    jobs.emplace_back("rocker_1", [] { return vk::painter::paintRocker(false); });

    for (const auto& [name, paint] : jobs) {
        // The first failure stops the run with code 1; files already written stay.
        if (!writePng(folder, name, paint())) {
            std::cerr << "vk_panel_painter: cannot write " << name << ".png\n";
            return 1;
        }
    }
    return 0;
}
