// The knob driven by synthesised mouse and wheel events.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "controls_fixture.h"

namespace {

using namespace vk::test::controls;

// Wires a knob to one float, records every written value, and logs each callback by name so tests
// check both count and order.
class KnobTest : public ::testing::Test {
protected:
    void wire(Knob& k) {
        k.getValue = [this] { return value; };
        k.setValue = [this](float v) {
            value = v;
            written.push_back(v);
            log.push_back("set");
        };
        k.beginGesture = [this] { log.push_back("begin"); };
        k.endGesture = [this] { log.push_back("end"); };
        k.onHover = [this] { log.push_back("hover"); };
    }
    int count(const std::string& what) const {
        return static_cast<int>(std::count(log.begin(), log.end(), what));
    }
    void press(Knob& k) { k.mouseDown(mouseAt(k, pressAt, pressAt)); }
    void dragBy(Knob& k, float dx, float dy, juce::ModifierKeys mods = {}) {
        k.mouseDrag(mouseAt(k, pressAt + P(dx, dy), pressAt, mods));
    }

    const P pressAt{30.0f, 30.0f};
    float value = 0.0f;
    std::vector<float> written;
    std::vector<std::string> log;
};

// Kinds 0, 1 and 2 give diameters 62, 54 and 44, and any other kind falls back to 44. Bounds are a
// square 4 wider than the diameter, centred on the point: 66 wide gives 100 - 33 = 67.
TEST_F(KnobTest, SizeKindsGiveDiameterAndCentredBounds) {
    struct Case { int kind; int size; juce::Rectangle<int> bounds; };
    const Case cases[] = {{0, 62, {67, 167, 66, 66}}, {1, 54, {71, 171, 58, 58}},
                          {2, 44, {76, 176, 48, 48}}, {-1, 44, {76, 176, 48, 48}},
                          {9, 44, {76, 176, 48, 48}}};
    for (const auto& c : cases) {
        Knob knob(c.kind, 270);
        knob.setCentre(100, 200);
        EXPECT_EQ(knob.size, c.size) << c.kind;
        EXPECT_EQ(knob.sweep, 270);
        EXPECT_EQ(knob.getBounds(), c.bounds) << c.kind;
    }
}

// The index is the value times steps - 1, rounded and clamped to the range 0 to steps - 1. For 16
// steps, 0.46 * 15 = 6.9 gives 7 and 0.5 * 15 = 7.5 gives 8. Fewer than two steps, or no getter,
// always gives 0.
TEST_F(KnobTest, CurrentIndexRoundsAndClamps) {
    struct Case { int steps; float v; int index; };
    const Case cases[] = {{0, 0.9f, 0},  {1, 0.9f, 0},  {16, 0.0f, 0},  {16, 1.0f, 15},
                          {16, 0.5f, 8}, {16, 0.46f, 7}, {16, 3.0f, 15}, {16, -2.0f, 0},
                          {2, 0.49f, 0}, {2, 0.5f, 1}};
    Knob knob(2, 300);
    EXPECT_EQ(knob.currentIndex(), 0);  // no getter at all
    wire(knob);
    for (const auto& c : cases) {
        knob.numSteps = c.steps;
        value = c.v;
        EXPECT_EQ(knob.currentIndex(), c.index) << c.steps << " steps, value " << c.v;
    }
}

// At 16 steps a detent changes halfway, at 7.5 pixels: -7 stays at 0 and -8 reaches 1, while -22
// is 1.47 detents and -23 is 1.53. Moving right 16 counts as 8 and reaches 1. At 17 steps the
// pitch is 5, so -3 is 0.6 detents and reaches 1.
TEST_F(KnobTest, SteppedDragReachesDetentsAtItsPixelDistances) {
    // Nearest detent, 15 pixels apart up to 16 detents and 5 apart from 17; right counts half.
    struct Case { int steps; int start; float dx, dy; int index; };
    const Case cases[] = {
        {16, 0, 0, -7, 0},   {16, 0, 0, -8, 1},   {16, 0, 0, -22, 1}, {16, 0, 0, -23, 2},
        {16, 0, 14, 0, 0},   {16, 0, 16, 0, 1},   {16, 4, 0, 8, 3},   {16, 4, 0, 23, 2},
        {16, 0, 0, -900, 15}, {16, 9, 0, 900, 0}, {2, 0, 0, -8, 1},   {17, 0, 0, -2, 0},
        {17, 0, 0, -3, 1},   {17, 0, 0, -7, 1},   {17, 0, 0, -8, 2},  {17, 0, 6, 0, 1},
        {64, 30, 0, 3, 29},  {64, 0, 0, -900, 63},
    };
    // A fresh knob per case, so no drag state carries over.
    for (const auto& c : cases) {
        Knob knob(1, 300);
        wire(knob);
        knob.numSteps = c.steps;
        // Puts the start exactly on a detent; a write is expected only if the detent changes.
        value = static_cast<float>(c.start) / static_cast<float>(c.steps - 1);
        written.clear();
        press(knob);
        dragBy(knob, c.dx, c.dy);
        EXPECT_EQ(knob.currentIndex(), c.index) << c.steps << " steps, " << c.dx << "," << c.dy;
        EXPECT_EQ(written.size(), c.index == c.start ? 0u : 1u) << c.steps << " steps, " << c.dy;
    }
}

// At 12 steps the pitch is 15 pixels, and distances are always measured from the press. Within ±7
// pixels nothing is written. -8 reaches 6, -23 reaches 7 and -30 is still 7, and 0 returns to 5.
TEST_F(KnobTest, SteppedDragWritesOnlyOnDetentChanges) {
    Knob knob(2, 300);
    wire(knob);
    knob.numSteps = 12;
    value = 5.0f / 11.0f;
    press(knob);
    for (float dy : {-7.0f, -3.0f, 0.0f, 4.0f, 7.0f, -7.0f, 3.0f})
        dragBy(knob, 0, dy);
    EXPECT_TRUE(written.empty());

    for (float dy : {-8.0f, -10.0f, -22.0f, -15.0f, -23.0f, -30.0f, 0.0f})
        dragBy(knob, 0, dy);
    ASSERT_EQ(written.size(), 3u);  // to 6 at -8, to 7 at -23, back to 5 at 0
    EXPECT_FLOAT_EQ(written[0], 6.0f / 11.0f);
    EXPECT_FLOAT_EQ(written[1], 7.0f / 11.0f);
    EXPECT_FLOAT_EQ(written[2], 5.0f / 11.0f);
}

// A full sweep is 220 pixels up, or 900 with shift, and moving right counts half. 1 step behaves
// as continuous. For example, 0.5 with 90 pixels up and shift gives 0.5 + 0.1 = 0.6. Results clamp
// to the range 0 to 1.
TEST_F(KnobTest, ContinuousDragSweeps220PixelsOr900WithShift) {
    struct Case { int steps; float start, dx, dy; bool shift; float expected; };
    const Case cases[] = {
        {0, 0.0f, 0, -110, false, 0.5f},  {1, 0.0f, 0, -110, false, 0.5f},
        {0, 0.0f, 0, -220, false, 1.0f},  {0, 0.0f, 0, -450, true, 0.5f},
        {1, 0.5f, 0, -90, true, 0.6f},    {0, 0.25f, 220, 0, false, 0.75f},
        {0, 0.5f, 0, 55, false, 0.25f},   {0, 0.1f, 0, 220, false, 0.0f},
        {0, 0.9f, 0, -900, true, 1.0f},   {0, 0.9f, 0, -5000, false, 1.0f},
    };
    for (const auto& c : cases) {
        Knob knob(0, 300);
        wire(knob);
        knob.numSteps = c.steps;
        value = c.start;
        press(knob);
        dragBy(knob, c.dx, c.dy, c.shift ? juce::ModifierKeys::shiftModifier : 0);
        EXPECT_NEAR(value, c.expected, 1e-6) << c.start << " by " << c.dx << "," << c.dy;
    }
    // No written value may leave the range 0 to 1, even mid-drag.
    for (float v : written) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

// The accumulator holds 0.75 after two events. The third brings it to 1.125, which moves one
// detent and resets it to zero. The detent is written inside its own begin and end.
TEST_F(KnobTest, SteppedWheelGathersSmallDeltasIntoOneDetent) {
    Knob knob(2, 300);
    wire(knob);
    knob.numSteps = 8;
    value = 3.0f / 7.0f;

    // 0.0625 * 6 = 0.375 per event: the third event makes a detent.
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(0.0625f));
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(0.0625f));
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(knob.wheelAccumulator, 0.75f);
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(0.0625f));
    EXPECT_EQ(knob.currentIndex(), 4);
    EXPECT_EQ(knob.wheelAccumulator, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "set", "hover", "end"}));

    // Started again from zero: one more small delta does nothing.
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(0.0625f));
    EXPECT_EQ(written.size(), 1u);

    // Opposite movement cancels; a big delta still moves one detent only.
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(-0.0625f));
    EXPECT_EQ(knob.wheelAccumulator, 0.0f);
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(-5.0f));
    EXPECT_EQ(knob.currentIndex(), 3);
    EXPECT_EQ(written.size(), 2u);
}

// Each wheel event adds deltaY / 4, so 0.2 gives +0.05, clamped to the range 0 to 1. Each event is
// its own begin, set, hover, end.
TEST_F(KnobTest, ContinuousWheelStepsAQuarterPerDeltaAndClamps) {
    struct Case { int steps; float start, deltaY, expected; };
    const Case cases[] = {{0, 0.5f, 0.2f, 0.55f}, {1, 0.5f, -0.4f, 0.4f},
                          {0, 0.9f, 1.0f, 1.0f},  {0, 0.1f, -1.0f, 0.0f}};
    for (const auto& c : cases) {
        Knob knob(0, 300);
        wire(knob);
        knob.numSteps = c.steps;
        value = c.start;
        log.clear();
        knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(c.deltaY));
        EXPECT_NEAR(value, c.expected, 1e-6) << c.start << " + " << c.deltaY;
        EXPECT_EQ(log, (std::vector<std::string>{"begin", "set", "hover", "end"}));
    }
}

// The framework's press and release pairs close their own gestures first. The double-click then
// writes defaultValue inside a separate begin and end.
TEST_F(KnobTest, DoubleClickRestoresDefaultInsideItsOwnGesture) {
    Knob knob(1, 300);
    wire(knob);
    knob.defaultValue = 0.7f;
    value = 0.2f;
    // The framework's order: press, release, press, release, then the double-click.
    press(knob);
    knob.mouseUp(mouseAt(knob, pressAt, pressAt));
    press(knob);
    knob.mouseUp(mouseAt(knob, pressAt, pressAt, {}, 2));
    log.clear();
    knob.mouseDoubleClick(mouseAt(knob, pressAt, pressAt, {}, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "set", "hover", "end"}));
    EXPECT_FLOAT_EQ(value, 0.7f);
}

// valueAtPress is captured at the press. The second press opens no new gesture and the extra
// mouseUp ends none, so begin and end each appear once. A drag of -22 from 0.4 gives 0.4 + 22 /
// 220 = 0.5.
TEST_F(KnobTest, PressOpensAndReleaseClosesOneGesture) {
    Knob knob(2, 300);
    wire(knob);
    value = 0.4f;
    press(knob);
    EXPECT_TRUE(knob.gestureActive);
    EXPECT_FLOAT_EQ(knob.valueAtPress, 0.4f);
    // A second press before any release (another finger, a lost release) opens nothing new.
    press(knob);
    dragBy(knob, 0, -22);
    knob.mouseUp(mouseAt(knob, pressAt, pressAt));
    knob.mouseUp(mouseAt(knob, pressAt, pressAt));
    EXPECT_FALSE(knob.gestureActive);
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("end"), 1);
    EXPECT_NEAR(value, 0.5f, 1e-6);
}

// applyValue clamps to the range 0 to 1 and skips NaN without writing. Each write is followed by
// onHover, with no begin or end around it.
TEST_F(KnobTest, ApplyValueClampsThenRefreshesHelp) {
    Knob knob(2, 300);
    wire(knob);
    knob.applyValue(1.5f);
    knob.applyValue(-0.5f);
    knob.applyValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(written, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(log, (std::vector<std::string>{"set", "hover", "set", "hover"}));
}

// The frame is 30 plus the offset of the value, or of the detent when stepped, from the middle,
// times 60 * sweep / 300. At sweep 240, value 1 gives 30 + 24 = 54. At 3 steps, 0.74 rounds to the
// middle detent and gives frame 30. paintedValue keeps the raw value.
TEST_F(KnobTest, PaintShowsTheFrameOfValueOrDetent) {
    struct Case { int steps, sweep; float v; int frame; };
    const Case cases[] = {
        {0, 300, 0.0f, 0}, {0, 300, 1.0f, 60},  {1, 300, 0.25f, 15}, {0, 300, 0.74f, 44},
        {5, 240, 0.5f, 30}, {5, 240, 1.0f, 54}, {5, 240, 0.0f, 6},  {3, 90, 0.74f, 30},
    };
    for (const auto& c : cases) {
        Knob knob(2, c.sweep);
        wire(knob);
        knob.numSteps = c.steps;
        knob.filmstrip = numberedStrip(8);
        knob.setBounds(0, 0, 16, 16);
        value = c.v;
        EXPECT_EQ(frameAt(snapshot(knob), 8, 8), c.frame) << c.steps << " steps, " << c.v;
        EXPECT_FLOAT_EQ(knob.paintedValue, c.v);
    }
}

// Before any paint a refresh is always needed. Afterwards a change of 0.00005 is ignored but
// 0.0002 triggers a repaint, so the threshold lies between the two.
TEST_F(KnobTest, RefreshRepaintsOnlyChangesAboveTheThreshold) {
    Knob knob(2, 300);
    wire(knob);
    knob.setBounds(0, 0, 48, 48);
    EXPECT_TRUE(knob.refreshIfChanged());  // never painted
    value = 0.3f;
    snapshot(knob);
    EXPECT_FALSE(knob.refreshIfChanged());
    value = 0.30005f;
    EXPECT_FALSE(knob.refreshIfChanged());
    value = 0.3002f;
    EXPECT_TRUE(knob.refreshIfChanged());
}

// Every control works, draws nothing and crashes nowhere with no callbacks or images.

}  // namespace
