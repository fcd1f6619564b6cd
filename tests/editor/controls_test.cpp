// The knob, key and rocker driven by synthesised mouse and wheel events, and the drawing
// helpers checked through pixels of images they paint into.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "editor/ui/draw.h"
#include "editor/ui/key.h"
#include "editor/ui/knob.h"
#include "editor/ui/rocker.h"

namespace {

using vk::ui::Key;
using vk::ui::Knob;
using vk::ui::Rocker;

using P = juce::Point<float>;

// Builds an event whose source and event components are both c, with one fixed time for the event
// and the press. The last argument reports a drag only when pos differs from down, so an event at
// the press point reads as not dragged. clicks sets the click count, for example 2 for a
// double-click.
juce::MouseEvent mouseAt(juce::Component& c, P pos, P down, juce::ModifierKeys mods = {},
                         int clicks = 1) {
    const juce::Time t(1'000'000);
    using S = juce::MouseInputSource;
    return {juce::Desktop::getInstance().getMainMouseSource(), pos, mods, S::defaultPressure,
            S::defaultOrientation, S::defaultRotation, S::defaultTiltX, S::defaultTiltY, &c, &c, t,
            down, t, clicks, pos != down};
}

// Only deltaY is set; the value-initialised struct leaves deltaX at zero and every flag false.
juce::MouseWheelDetails wheel(float deltaY) {
    juce::MouseWheelDetails w{};
    w.deltaY = deltaY;
    return w;
}

// The image is created uncleared because the clear call then fills every pixel with c.
juce::Image solid(juce::Colour c, int w = 8, int h = 8) {
    juce::Image image(juce::Image::ARGB, w, h, false);
    image.clear(image.getBounds(), c);
    return image;
}

// Renders the component's whole local bounds through its paint, so a call both gives pixels to
// check and updates whatever state paint records, such as paintedValue or lit.
juce::Image snapshot(juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds()); }

// A strip of 61 square frames, frame n filled with red n * 4 so a pixel tells its frame.
juce::Image numberedStrip(int edge, int frames = vk::ui::kFilmstripFrames) {
    // Cleared to transparent first. Each frame's colour is opaque, so frame 0, with red 0, still
    // reads as 0 and not -1 through frameAt.
    juce::Image strip(juce::Image::ARGB, edge, edge * frames, true);
    juce::Graphics g(strip);
    for (int n = 0; n < frames; ++n) {
        g.setColour(juce::Colour(static_cast<juce::uint8>(n * 4), 40, 200));
        g.fillRect(0, n * edge, edge, edge);
    }
    return strip;
}

// Inverts the strip's colouring: frame 30 was filled with red 120, and 120 / 4 gives 30 back. A
// fully transparent pixel gives -1. An opaque black pixel also reads as frame 0.
int frameAt(const juce::Image& image, int x, int y) {
    const auto c = image.getPixelAt(x, y);
    return c.getAlpha() == 0 ? -1 : c.getRed() / 4;
}

// Records what a knob writes and every callback in order.
class KnobTest : public ::testing::Test {
protected:
    // Routes every callback into the fixture, so tests can read order such as begin, set, hover,
    // end from log, and every value written from written.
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
    // Every press is at pressAt, and dragBy keeps pressAt as the down point, so each drag offset
    // is measured from the press and not from the previous drag event.
    void press(Knob& k) { k.mouseDown(mouseAt(k, pressAt, pressAt)); }
    void dragBy(Knob& k, float dx, float dy, juce::ModifierKeys mods = {}) {
        k.mouseDrag(mouseAt(k, pressAt + P(dx, dy), pressAt, mods));
    }

    const P pressAt{30.0f, 30.0f};
    float value = 0.0f;
    std::vector<float> written;
    std::vector<std::string> log;
};

// Kinds 0, 1 and 2 give diameters 62, 54 and 44, and any other kind falls back to 44. The bounds
// are four pixels wider than the diameter and centred: kind 0 gives 66 wide, so x is 100 - 33 =
// 67.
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

// The cases trace round(value * (steps - 1)) clamped to the last detent. With 16 steps, 0.5 gives
// 7.5 and rounds up to 8, 0.46 gives 6.9 and rounds to 7, and 3.0 clamps to 15. With 0 or 1 steps
// the index is always 0.
TEST_F(KnobTest, CurrentIndexRoundsAndClamps) {
    struct Case { int steps; float v; int index; };
    const Case cases[] = {{0, 0.9f, 0},  {1, 0.9f, 0},  {16, 0.0f, 0},  {16, 1.0f, 15},
                          {16, 0.5f, 8}, {16, 0.46f, 7}, {16, 3.0f, 15}, {16, -2.0f, 0},
                          {2, 0.49f, 0}, {2, 0.5f, 1}};
    Knob knob(2, 300);
    // Before wire, getValue is empty, and currentIndex still answers 0.
    EXPECT_EQ(knob.currentIndex(), 0);  // no getter at all
    wire(knob);
    for (const auto& c : cases) {
        knob.numSteps = c.steps;
        value = c.v;
        EXPECT_EQ(knob.currentIndex(), c.index) << c.steps << " steps, value " << c.v;
    }
}

// Moving up or right raises the index. A horizontal pixel counts half a vertical one. With 16
// steps, dy -8 is 8/15 = 0.53 of a detent and rounds to 1, while dx 16 counts as 8 and also gives
// 1. With 17 steps, dy -3 is 3/5 = 0.6 and rounds to 1. Starting at 4, dy 23 gives 4 - 1.53 =
// 2.47, which rounds to 2.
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
    for (const auto& c : cases) {
        Knob knob(1, 300);
        wire(knob);
        knob.numSteps = c.steps;
        // Places the knob exactly on detent start, whose value is start / (steps - 1).
        value = static_cast<float>(c.start) / static_cast<float>(c.steps - 1);
        // Cleared per case, so the size check counts only this drag's writes: none when the detent
        // is unchanged, otherwise exactly one.
        written.clear();
        press(knob);
        dragBy(knob, c.dx, c.dy);
        EXPECT_EQ(knob.currentIndex(), c.index) << c.steps << " steps, " << c.dx << "," << c.dy;
        EXPECT_EQ(written.size(), c.index == c.start ? 0u : 1u) << c.steps << " steps, " << c.dy;
    }
}

// Starting on detent 5 of 12, offsets up to 7 pixels stay under half of the 15-pixel spacing, so
// nothing is written. Each offset is from the press, so -22 stays on 6, -23 reaches 7 and 0
// returns to 5.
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

// Steps 0 and 1 are both continuous. 220 vertical pixels cover the full range, or 900 with shift.
// For example, shift with -90 adds 0.1 to 0.5, giving 0.6. Horizontal pixels count half, so dx 220
// adds 0.5 to 0.25, giving 0.75. Results clamp to 0 and 1.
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
    // written is never cleared between cases, so this checks every value written across all of
    // them.
    for (float v : written) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST_F(KnobTest, SteppedWheelGathersSmallDeltasIntoOneDetent) {
    Knob knob(2, 300);
    wire(knob);
    knob.numSteps = 8;
    value = 3.0f / 7.0f;

    // 0.0625 * 6 = 0.375 per event: the third event makes a detent.
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(0.0625f));
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(0.0625f));
    // Below a whole detent, not even begin or hover is called.
    EXPECT_TRUE(log.empty());
    // Two events of 0.375 each.
    EXPECT_FLOAT_EQ(knob.wheelAccumulator, 0.75f);
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(0.0625f));
    EXPECT_EQ(knob.currentIndex(), 4);
    // Exactly zero: the 0.125 left over from 1.125 is dropped, not carried.
    EXPECT_EQ(knob.wheelAccumulator, 0.0f);
    // A detent reached by the wheel is wrapped in its own begin and end, with hover after the
    // write.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "set", "hover", "end"}));

    // Started again from zero: one more small delta does nothing.
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(0.0625f));
    EXPECT_EQ(written.size(), 1u);

    // Opposite movement cancels; a big delta still moves one detent only.
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(-0.0625f));
    // -0.375 cancels the 0.375 left by the previous event.
    EXPECT_EQ(knob.wheelAccumulator, 0.0f);
    // -5 scaled by 6 is -30, far past one detent, yet the index drops only from 4 to 3.
    knob.mouseWheelMove(mouseAt(knob, pressAt, pressAt), wheel(-5.0f));
    EXPECT_EQ(knob.currentIndex(), 3);
    EXPECT_EQ(written.size(), 2u);
}

// A continuous wheel moves a quarter per unit of delta and clamps: 0.2 adds 0.05, giving 0.55, and
// -0.4 takes off 0.1, giving 0.4.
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
    // Cleared so that only the double-click's own callbacks are compared.
    log.clear();
    knob.mouseDoubleClick(mouseAt(knob, pressAt, pressAt, {}, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "set", "hover", "end"}));
    EXPECT_FLOAT_EQ(value, 0.7f);
}

// A 22-pixel drag from 0.4 ending at 0.5 is 22/220, which shows an unconfigured knob drags
// continuously.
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
    // The second release closes nothing more, so begin and end stay paired once each.
    knob.mouseUp(mouseAt(knob, pressAt, pressAt));
    EXPECT_FALSE(knob.gestureActive);
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("end"), 1);
    EXPECT_NEAR(value, 0.5f, 1e-6);
}

// Values clamp into 0 to 1. NaN writes nothing and calls no hover.
TEST_F(KnobTest, ApplyValueClampsThenRefreshesHelp) {
    Knob knob(2, 300);
    wire(knob);
    knob.applyValue(1.5f);
    knob.applyValue(-0.5f);
    knob.applyValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(written, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(log, (std::vector<std::string>{"set", "hover", "set", "hover"}));
}

// The cases trace angle = (v - 0.5) * sweep at 5 degrees per frame from frame 30. Stepped knobs
// use the detent, not v: 3 steps at 0.74 take detent 1 of 2, value 0.5, so frame 30. paintedValue
// still records the raw 0.74.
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
        // Eight-pixel frames scaled into 16-pixel bounds, so pixel 8,8 is mid-frame.
        knob.filmstrip = numberedStrip(8);
        knob.setBounds(0, 0, 16, 16);
        value = c.v;
        EXPECT_EQ(frameAt(snapshot(knob), 8, 8), c.frame) << c.steps << " steps, " << c.v;
        EXPECT_FLOAT_EQ(knob.paintedValue, c.v);
    }
}

TEST_F(KnobTest, RefreshRepaintsOnlyChangesAboveTheThreshold) {
    Knob knob(2, 300);
    wire(knob);
    knob.setBounds(0, 0, 48, 48);
    // True before any paint has recorded a value.
    EXPECT_TRUE(knob.refreshIfChanged());  // never painted
    value = 0.3f;
    // The snapshot paints and records 0.3 as the painted value.
    snapshot(knob);
    EXPECT_FALSE(knob.refreshIfChanged());
    value = 0.30005f;
    // A change of 0.00005 is under the threshold, while 0.0002 is over it.
    EXPECT_FALSE(knob.refreshIfChanged());
    value = 0.3002f;
    EXPECT_TRUE(knob.refreshIfChanged());
}

// Every control works, draws nothing and crashes nowhere with no callbacks or images.
TEST(Controls, EmptyCallbacksAreSkipped) {
    // Runs the knob both continuous and stepped with no callbacks at all, including a NaN wheel
    // delta.
    for (int steps : {0, 16}) {
        Knob knob(0, 300);
        knob.numSteps = steps;
        knob.setCentre(40, 40);
        // far lies 533 pixels above the press, past the full range even with shift.
        const P at(33, 33), far(33, -500);
        knob.mouseEnter(mouseAt(knob, at, at));
        knob.mouseDown(mouseAt(knob, at, at));
        knob.mouseDrag(mouseAt(knob, far, at, juce::ModifierKeys::shiftModifier));
        knob.mouseUp(mouseAt(knob, far, at));
        knob.mouseDoubleClick(mouseAt(knob, at, at, {}, 2));
        knob.mouseWheelMove(mouseAt(knob, at, at), wheel(3.0f));
        knob.mouseWheelMove(mouseAt(knob, at, at), wheel(std::numeric_limits<float>::quiet_NaN()));
        knob.mouseExit(mouseAt(knob, at, at));
        knob.applyValue(0.5f);
        EXPECT_EQ(knob.currentIndex(), 0);
        EXPECT_TRUE(snapshot(knob).isValid());
        EXPECT_FALSE(knob.refreshIfChanged());
    }
    // Keys without onClick or onDragOut, with no arrow and with each arrow direction.
    for (int arrow : {0, -2, 2}) {
        Key key("step", "X");
        key.arrow = arrow;
        key.setBounds(0, 0, 40, 40);
        const P at(5, 5), far(40, 40);
        key.mouseEnter(mouseAt(key, at, at));
        key.mouseDown(mouseAt(key, at, at));
        key.mouseDrag(mouseAt(key, far, at));
        // Without onDragOut, a 35-pixel diagonal drag starts nothing.
        EXPECT_FALSE(key.dragOutActive);
        EXPECT_TRUE(snapshot(key).isValid());
        key.mouseUp(mouseAt(key, far, at));
        key.mouseExit(mouseAt(key, at, at));
        EXPECT_FALSE(key.refreshIfChanged());
    }
    // A rocker with no getState, setState or onHover.
    Rocker rocker;
    rocker.setCentre(30, 40);
    const P at(5, 5);
    rocker.mouseEnter(mouseAt(rocker, at, at));
    rocker.mouseDown(mouseAt(rocker, at, at));
    rocker.mouseUp(mouseAt(rocker, at, at));
    rocker.mouseExit(mouseAt(rocker, at, at));
    EXPECT_TRUE(snapshot(rocker).isValid());
    EXPECT_FALSE(rocker.refreshIfChanged());
}

// Distinct faces per image slot, so a pixel tells which one a paint drew.
const juce::Colour kFaces[4] = {juce::Colour(0xFF202020), juce::Colour(0xFF404040),
                                juce::Colour(0xFFC0C0C0), juce::Colour(0xFFE0E0E0)};

class KeyTest : public ::testing::Test {
protected:
    KeyTest() {
        key.setBounds(0, 0, 40, 40);
        key.onClick = [this] { ++clicks; };
        key.onDragOut = [this] { ++drags; };
    }
    void press() { key.mouseDown(mouseAt(key, pressAt, pressAt)); }
    void dragBy(float dx, float dy) { key.mouseDrag(mouseAt(key, pressAt + P(dx, dy), pressAt)); }
    void release() { key.mouseUp(mouseAt(key, pressAt, pressAt)); }

    const P pressAt{20.0f, 20.0f};
    // Built with "drag" and an empty second argument.
    Key key{"drag", {}};
    int clicks = 0;
    int drags = 0;
};

// onClick fires on mouseDown. mouseUp only clears pressed.
TEST_F(KeyTest, ActsOnThePressNotTheRelease) {
    press();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(key.pressed);
    release();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(key.pressed);
}

// The cases trace a threshold of 9 pixels on the rounded distance. (6, 6) is 8.49, rounding to 8,
// so no drag. (6.4, 6.4) is 9.05, rounding to 9, so it drags. 8.6 rounds up to 9. Once the drag
// starts, pressed is cleared.
TEST_F(KeyTest, DragOutStartsFromNinePixelsRounded) {
    struct Case { float dx, dy; bool starts; };
    const Case cases[] = {{0, 8, false},    {8, 0, false},   {6, 6, false},  {0, 8.4f, false},
                          {0, 9, true},     {-9, 0, true},   {6.4f, 6.4f, true},
                          {0, -8.6f, true}, {30, 40, true}};
    for (const auto& c : cases) {
        drags = 0;
        press();
        dragBy(c.dx, c.dy);
        EXPECT_EQ(drags, c.starts ? 1 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(key.pressed, !c.starts) << c.dx << "," << c.dy;
        release();
    }
}

// The first drag from each press fires onDragOut, and later drag events do nothing until release
// clears dragOutActive.
TEST_F(KeyTest, OnePressStartsOneDrag) {
    press();
    dragBy(0, 9);
    EXPECT_TRUE(key.dragOutActive);
    // The system's drag keeps sending drag events while it runs.
    for (float dy : {20.0f, 30.0f, 9.0f, 0.0f, 50.0f})
        dragBy(0, dy);
    EXPECT_EQ(drags, 1);
    release();
    EXPECT_FALSE(key.dragOutActive);

    press();
    dragBy(12, 0);
    EXPECT_EQ(drags, 2);
    // A release swallowed by the drag loop does not block the next press.
    press();
    dragBy(12, 0);
    EXPECT_EQ(drags, 3);
    EXPECT_EQ(clicks, 3);
}

// With onDragOut removed, a drag far past 9 pixels neither starts a drag nor clears pressed.
TEST_F(KeyTest, KeyWithoutDragOutNeverDrags) {
    key.onDragOut = nullptr;
    press();
    dragBy(0, 40);
    EXPECT_FALSE(key.dragOutActive);
    EXPECT_TRUE(key.pressed);
}

// The image is lit when isLit returns true or alwaysLit is set, and down when pressed. lit records
// only what isLit returned, so alwaysLit alone leaves it false. An absent isLit counts as false.
TEST_F(KeyTest, PaintPicksImageFromLitAlwaysLitAndPressed) {
    // isLit: -1 none, 0 returns false, 1 returns true.
    struct Case { int isLit; bool alwaysLit, pressed; int image; bool lit; };
    const Case cases[] = {
        {-1, false, false, Key::kUp, false},    {0, false, true, Key::kDown, false},
        {1, false, false, Key::kLitUp, true},   {1, false, true, Key::kLitDown, true},
        {0, true, false, Key::kLitUp, false},   {0, true, true, Key::kLitDown, false},
        {-1, true, false, Key::kLitUp, false},  {1, true, true, Key::kLitDown, true},
    };
    // Fills each of the four image slots with its own face colour.
    for (int i = 0; i < 4; ++i)
        key.images[i] = solid(kFaces[i]);
    for (const auto& c : cases) {
        // Reset each case so a getter from an earlier case does not leak in. The lambda captures c
        // by reference, which lives through the loop body.
        key.isLit = nullptr;
        if (c.isLit >= 0)
            key.isLit = [&c] { return c.isLit == 1; };
        key.alwaysLit = c.alwaysLit;
        key.pressed = c.pressed;
        EXPECT_EQ(snapshot(key).getPixelAt(20, 20), kFaces[c.image]) << c.isLit << c.alwaysLit;
        EXPECT_EQ(key.lit, c.lit) << c.isLit << c.alwaysLit;
    }
}

// refreshIfChanged compares isLit's answer with the one from the last paint.
TEST_F(KeyTest, RefreshFollowsIsLit) {
    bool on = false;
    key.isLit = [&on] { return on; };
    snapshot(key);
    EXPECT_FALSE(key.refreshIfChanged());
    on = true;
    EXPECT_TRUE(key.refreshIfChanged());
    snapshot(key);
    EXPECT_FALSE(key.refreshIfChanged());
}

TEST_F(KeyTest, ArrowPointsItsWayInTheInkOfTheFace) {
    for (auto& image : key.images)
        image = solid(juce::Colour(0xFF808080));
    // cx = 20, cy = 19.5: a right arrow has its base at x 17 and its tip at 24.
    key.arrow = 2;
    key.label = "LABEL";
    const auto right = snapshot(key);
    // 0x80 is the bare face, so pixel 16 lies outside the arrow. Pixel 23, near the tip, is only
    // partly inked.
    EXPECT_GT(right.getPixelAt(18, 19).getRed(), 220);  // cream ink
    EXPECT_EQ(right.getPixelAt(16, 19).getRed(), 0x80);
    EXPECT_GT(right.getPixelAt(23, 19).getRed(), 0x90);

    key.arrow = -2;
    key.alwaysLit = true;
    const auto left = snapshot(key);
    // With alwaysLit set, the ink turns dark.
    EXPECT_LT(left.getPixelAt(22, 19).getRed(), 40);  // dark ink on a lit face
    EXPECT_EQ(left.getPixelAt(23, 19).getRed(), 0x80);
    EXPECT_LT(left.getPixelAt(16, 19).getRed(), 0x70);

    // No label with an arrow, and the arrow drops one pixel while the key is down.
    key.label.clear();
    // The left-arrow snapshot was taken with "LABEL" set, and the pixel matches one with no label,
    // so the label is not drawn beside an arrow.
    EXPECT_TRUE(snapshot(key).getPixelAt(8, 19) == left.getPixelAt(8, 19));
    key.pressed = true;
    const auto down = snapshot(key);
    // Each pixel of the pressed arrow matches the released one a row higher.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            ASSERT_EQ(down.getPixelAt(x, y + 1), left.getPixelAt(x, y)) << x << "," << y;
}

TEST_F(KeyTest, LabelTakesCreamInkOrDarkInkWhenLit) {
    // Only the up and lit-up faces are given, because neither snapshot draws the key pressed.
    key.setBounds(0, 0, 80, 30);
    key.label = "HH";
    key.labelSize = 16.0f;
    key.images[Key::kUp] = solid(juce::Colours::black);
    key.images[Key::kLitUp] = solid(juce::Colours::white);
    // Scans the red channel of every pixel for its highest or lowest value.
    auto extreme = [](const juce::Image& image, bool brightest) {
        int best = brightest ? 0 : 255;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x) {
                const int r = image.getPixelAt(x, y).getRed();
                best = brightest ? std::max(best, r) : std::min(best, r);
            }
        return best;
    };
    EXPECT_GT(extreme(snapshot(key), true), 200);
    key.alwaysLit = true;
    EXPECT_LT(extreme(snapshot(key), false), 60);
}

// Bounds are 42 by 62, centred: 100 - 21 = 79 and 100 - 31 = 69. images[0] shows while getState
// returns true, and images[1] otherwise, including with no getter.
TEST(RockerTest, ShowsRocker0WhileTrue) {
    struct Case { int state; int image; };  // state -1: no getter
    const Case cases[] = {{1, 0}, {0, 1}, {-1, 1}};
    Rocker rocker;
    rocker.setCentre(100, 100);
    EXPECT_EQ(rocker.getBounds(), juce::Rectangle<int>(79, 69, 42, 62));
    rocker.images[0] = solid(juce::Colours::red);
    rocker.images[1] = solid(juce::Colours::blue);
    for (const auto& c : cases) {
        rocker.getState = nullptr;
        if (c.state >= 0)
            rocker.getState = [&c] { return c.state == 1; };
        const auto image = snapshot(rocker);
        // 21,31 is the rocker's centre in local coordinates.
        EXPECT_EQ(image.getPixelAt(21, 31), rocker.images[c.image].getPixelAt(0, 0)) << c.state;
        EXPECT_EQ(rocker.paintedState, c.state == 1);
    }
}

// A press toggles only when both getState and setState are set, and only a toggle calls onHover.
TEST(RockerTest, ClickTogglesOnlyWhenFullyWired) {
    struct Case { bool getter, setter; bool toggles; };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        Rocker rocker;
        bool state = false;
        int hovers = 0;
        if (c.getter)
            rocker.getState = [&state] { return state; };
        if (c.setter)
            rocker.setState = [&state](bool s) { state = s; };
        rocker.onHover = [&hovers] { ++hovers; };
        rocker.mouseDown(mouseAt(rocker, {}, {}));
        EXPECT_EQ(state, c.toggles);
        EXPECT_EQ(hovers, c.toggles ? 1 : 0);  // the help value follows the new state
        if (c.toggles) {
            // No paint happens in between, yet paintedState is already true after the first call,
            // so the second call finds nothing changed.
            EXPECT_TRUE(rocker.refreshIfChanged());
            EXPECT_TRUE(rocker.paintedState);
            EXPECT_FALSE(rocker.refreshIfChanged());
        }
    }
}

// Equal but for the rounding of a resampled edge.
bool closeTo(juce::Colour a, juce::Colour b, int tolerance = 3) {
    // Compares each channel, including alpha, within tolerance.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// An opaque black canvas: here frameAt reads untouched pixels as frame 0, not -1.
juce::Image canvas(int w = 40, int h = 40) {
    return solid(juce::Colours::black, w, h);
}

// The cases trace angles from -150 to 150 onto frames 0 to 60, at 5 degrees a frame, rounded and
// clamped. 2.5 is frame 30.5, which rounds to 31. -147.6 is 0.48, which rounds to 0. NaN gives
// frame 0.
TEST(DrawFilmstrip, PicksTheNearestFrameClampedToTheEnds) {
    struct Case { float angle; int frame; };
    const Case cases[] = {{-150, 0},    {150, 60},     {-151, 0},    {-1000, 0},  {151, 60},
                          {1e9f, 60},   {0, 30},       {-147.4f, 1}, {-147.6f, 0}, {2.5f, 31},
                          {12, 32},     {147.4f, 59}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    const auto strip = numberedStrip(8);
    for (const auto& c : cases) {
        auto image = canvas();
        juce::Graphics g(image);
        // Pixel 12,12 is the middle of the 16-pixel destination.
        vk::ui::drawFilmstrip(g, strip, {4, 4, 16, 16}, c.angle, 1.0f);
        EXPECT_EQ(frameAt(image, 12, 12), c.frame) << c.angle;
    }
}

TEST(DrawFilmstrip, ScalesTheFrameToWholePixelsAndRestoresOpacity) {
    const auto strip = numberedStrip(8);
    auto image = canvas();
    juce::Graphics g(image);
    // Frame 0, at half opacity, into a whole-pixel rectangle 16 by 24.
    vk::ui::drawFilmstrip(g, strip, {2, 3, 16, 24}, -150.0f, 0.5f);
    const auto inside = image.getPixelAt(10, 15);
    EXPECT_NEAR(inside.getBlue(), 100, 2);  // half of 200 over black
    // Edge pixels of the once-resampled frame may differ from the middle by rounding.
    for (auto at : {juce::Point<int>(2, 3), {17, 26}, {3, 25}})
        EXPECT_TRUE(closeTo(image.getPixelAt(at.x, at.y), inside)) << at.toString();
    for (auto at : {juce::Point<int>(1, 10), {18, 10}, {10, 2}, {10, 27}})
        EXPECT_EQ(image.getPixelAt(at.x, at.y), juce::Colours::black) << at.toString();

    // A full-opacity draw afterwards comes out pure white, so the 0.5 opacity did not outlive the
    // call.
    g.drawImageAt(solid(juce::Colours::white), 30, 30);
    EXPECT_EQ(image.getPixelAt(33, 33), juce::Colours::white);
}

TEST(DrawFilmstrip, DrawsNothingWithoutAWholeFrame) {
    struct Case { juce::Image strip; float angle; };
    // An empty strip, a ten-frame strip asked for frame 60 past its end, and a full strip at frame
    // 30. Only the last can draw.
    const Case cases[] = {{{}, 0.0f}, {numberedStrip(8, 10), 150.0f}, {numberedStrip(8), 0.0f}};
    for (const auto& c : cases) {
        auto image = canvas();
        juce::Graphics g(image);
        vk::ui::drawFilmstrip(g, c.strip, {4, 4, 16, 16}, c.angle, 1.0f);
        // The off-image and sub-pixel calls must simply leave nothing at 12,12.
        vk::ui::drawFilmstrip(g, c.strip, {60, 60, 16, 16}, c.angle, 1.0f);  // off the image
        vk::ui::drawFilmstrip(g, c.strip, {4, 4, 0.2f, 0.2f}, c.angle, 1.0f);
        // Frame 0 and the black canvas both read as frame 0, but every frame has blue 200, so blue
        // tells them apart.
        const bool drawn = frameAt(image, 12, 12) != 0 || image.getPixelAt(12, 12).getBlue() != 0;
        EXPECT_EQ(drawn, &c == &cases[2]);
    }
}

// A 38-pixel image is drawn at 19 pixels, centred. Zero, negative and NaN opacity draw nothing.
// Pixels 40 and 59 are partly covered edges, so the checks skip them.
TEST(DrawImageCentred, DrawsAtHalfSizeOnTheCentre) {
    struct Case { float opacity; bool draws; };
    const Case cases[] = {
        {0.0f, false}, {-1.0f, false}, {std::numeric_limits<float>::quiet_NaN(), false}, {1.0f, true}};
    const auto led = solid(juce::Colours::red, 38, 38);
    for (const auto& c : cases) {
        auto image = canvas(100, 100);
        juce::Graphics g(image);
        vk::ui::drawImageCentred(g, led, {50, 50}, c.opacity);
        // Destination 40.5 .. 59.5 each way.
        const auto red = c.draws ? juce::Colours::red : juce::Colours::black;
        for (auto at : {juce::Point<int>(41, 41), {58, 58}, {41, 58}, {50, 50}})
            EXPECT_TRUE(closeTo(image.getPixelAt(at.x, at.y), red)) << c.opacity << " " << at.toString();
        for (auto at : {juce::Point<int>(39, 50), {60, 50}, {50, 39}, {50, 60}})
            EXPECT_EQ(image.getPixelAt(at.x, at.y), juce::Colours::black) << at.toString();
    }

    auto image = canvas(100, 100);
    juce::Graphics g(image);
    // 20 by 10 halves to 10 by 5 around 30,30. White at 0.5 over black gives red near 128.
    vk::ui::drawImageCentred(g, solid(juce::Colours::white, 20, 10), {30, 30}, 0.5f);
    EXPECT_NEAR(image.getPixelAt(29, 29).getRed(), 128, 2);
    EXPECT_EQ(image.getPixelAt(24, 29), juce::Colours::black);  // 25 .. 35 across
    EXPECT_EQ(image.getPixelAt(29, 26), juce::Colours::black);  // 27.5 .. 32.5 down
    // Full opacity afterwards, as with drawFilmstrip.
    g.drawImageAt(solid(juce::Colours::white), 80, 80);
    EXPECT_EQ(image.getPixelAt(83, 83), juce::Colours::white);
}

TEST(DrawSpacedText, SpreadsGlyphsWithoutEllipsisAndKeepsTheFont) {
    // Returns the rightmost column with any ink, so a wider spacing pushes it further right.
    auto inkSpan = [](float kerning) {
        auto image = canvas(400, 40);
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(20.0f));
        vk::ui::drawSpacedText(g, "IIIIIIII", {0, 0, 400, 40}, juce::Justification::centredLeft,
                               kerning);
        // The font set before the call is in place again after it.
        EXPECT_EQ(g.getCurrentFont(), juce::Font(20.0f));
        int right = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y).getRed() > 0)
                    right = x;
        return right;
    };
    const int plain = inkSpan(0.0f);
    EXPECT_GT(plain, 0);
    EXPECT_GT(inkSpan(0.5f), plain + 20);

    auto render = [](auto draw) {
        auto image = canvas(60, 30);
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        // Zero kerning is set explicitly so all three renders start from the same font.
        g.setFont(juce::Font(20.0f).withExtraKerningFactor(0.0f));
        draw(g);
        return image;
    };
    const juce::String text = "WWWWWWWW";
    const juce::Rectangle<float> area(0, 0, 60, 30);
    const auto spaced = render([&](juce::Graphics& g) {
        vk::ui::drawSpacedText(g, text, area, juce::Justification::centred, 0.07f);
    });
    // Eight W glyphs overflow 60 pixels. drawSpacedText matches drawText with the same kerning and
    // no ellipsis, and differs from the version with an ellipsis.
    const auto cut = render([&](juce::Graphics& g) {
        g.setFont(g.getCurrentFont().withExtraKerningFactor(0.07f));
        g.drawText(text, area, juce::Justification::centred, false);
    });
    const auto ellipsis = render([&](juce::Graphics& g) {
        g.setFont(g.getCurrentFont().withExtraKerningFactor(0.07f));
        g.drawText(text, area, juce::Justification::centred, true);
    });
    auto same = [](const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(same(spaced, cut));
    EXPECT_FALSE(same(spaced, ellipsis));
}

}  // namespace
