// Two instances of the built module with both editors open, as two tracks of one project
// in a host. The framework's hosting gives each editor a frame whose run loop is the host's
// one loop, as a DAW does, and the module's X events and timers are served only through it.
// Closing one editor and deleting its instance must leave the other editor answering.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstring>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/editor/quiet_x_errors.h"
#include "tests/host/host_editors.h"

namespace {

using vk::test::kAnswerMs;
using vk::test::NativeDisplay;
using vk::test::pump;
using vk::test::pumpUntil;
using vk::test::Track;

// The TRANSPOSE knob's square on the panel.
constexpr int kKnobHalf = 30;
juce::Rectangle<int> transposeKnobArea() {
    for (const auto& knob : vk::layout::knobTable)
        if (std::strcmp(knob.id, "transpose") == 0)
            return {knob.cx - kKnobHalf, knob.cy - kKnobHalf, 2 * kKnobHalf, 2 * kKnobHalf};
    return {};
}

struct Case {
    const char* name;
    bool closingEditorOpenedFirst;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case cases[] = {
    {"TheFirstOpenedEditorCloses", true},
    {"TheLastOpenedEditorCloses", false},
};

struct TwoTracks : ::testing::TestWithParam<Case> {
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::array<Track, 2> tracks;  // [0] is closed and deleted, [1] stays
    NativeDisplay display;

    void SetUp() override {
        if (!display.isOpen()) GTEST_SKIP() << "needs an X display";
        vk::test::ignoreXErrors();
        ASSERT_TRUE(vk::test::findModuleType(format, types));
        for (auto& track : tracks) {
            juce::String error;
            track.plugin =
                format.createInstanceFromDescription(*types[0], vk::test::kHostRate, vk::test::kHostBlock, error);
            ASSERT_NE(track.plugin, nullptr) << error;
        }
    }

    void TearDown() override {
        for (auto& track : tracks) {
            track.editor.reset();
            track.plugin.reset();
        }
    }

    void open(Track& track, int x, int y) { ASSERT_TRUE(vk::test::openOnDesktop(track, x, y)); }

    // The knob's pixels as the screen shows them; none while the panel cannot be read back.
    std::vector<uint32_t> transposeKnob(Track& track) const {
        const juce::Image panel = display.capture(vk::test::panelWindow(display, track));
        const auto area = transposeKnobArea();
        std::vector<uint32_t> pixels;
        if (!panel.getBounds().contains(area)) return pixels;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x) pixels.push_back(panel.getPixelAt(x, y).getARGB());
        return pixels;
    }

    bool dicesOnClick(Track& track) { return vk::test::dicesOnClick(display, track); }

    // The host moves TRANSPOSE to its other end; the knob on the panel follows on a timer tick.
    bool showsHostParameterChange(Track& track) {
        juce::AudioProcessorParameter* transpose = nullptr;
        for (auto* p : track.plugin->getParameters())
            if (p->getName(64) == "Transpose") transpose = p;
        if (transpose == nullptr) return false;
        const auto before = transposeKnob(track);
        if (before.empty()) return false;
        transpose->setValueNotifyingHost(transpose->getValue() > 0.75f ? 0.0f : 1.0f);
        return pumpUntil(
            [&] {
                const auto now = transposeKnob(track);
                return !now.empty() && now != before;
            },
            kAnswerMs);
    }
};

TEST_P(TwoTracks, ClosingOneEditorAndDeletingItsInstanceLeavesTheOtherAnswering) {
    Track& closing = tracks[0];
    Track& staying = tracks[1];
    // The staying panel's DICE ALL and TRANSPOSE sit left of where the closing one starts.
    if (GetParam().closingEditorOpenedFirst) {
        ASSERT_NO_FATAL_FAILURE(open(closing, 700, 60));
        ASSERT_NO_FATAL_FAILURE(open(staying, 0, 0));
    } else {
        ASSERT_NO_FATAL_FAILURE(open(staying, 0, 0));
        ASSERT_NO_FATAL_FAILURE(open(closing, 700, 60));
    }
    const auto black = std::vector<uint32_t>(4 * kKnobHalf * kKnobHalf, 0xFF000000u);
    const auto shown = [&] {
        const auto knob = transposeKnob(staying);
        return !knob.empty() && knob != black;
    };
    ASSERT_TRUE(pumpUntil(shown, kAnswerMs)) << "the panel never showed";
    pump(300);
    ASSERT_TRUE(dicesOnClick(staying)) << "with both editors open";
    ASSERT_TRUE(showsHostParameterChange(staying)) << "with both editors open";

    closing.editor.reset();
    pump(200);
    closing.plugin.reset();
    pump(200);

    EXPECT_TRUE(dicesOnClick(staying)) << "the click was not served after the other editor closed";
    EXPECT_TRUE(showsHostParameterChange(staying)) << "the panel stopped repainting after the other editor closed";
}

INSTANTIATE_TEST_SUITE_P(HostRunLoop, TwoTracks, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
