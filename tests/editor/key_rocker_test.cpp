// The key and the rocker driven by synthesised mouse events, and every control with its
// callbacks left empty.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "controls_fixture.h"

namespace {

using namespace vk::test::controls;

// Each control runs through its whole mouse path with no callbacks and no images set, so every
// handler has to test a callback before calling it. Knob reports index 0, and after a snapshot has
// painted it, refreshIfChanged reports nothing to do.
TEST(Controls, EmptyCallbacksAreSkipped) {
    // Both a continuous knob (0 steps) and a stepped one (16) are driven, because drag and wheel
    // take different paths for each.
    for (int steps : {0, 16}) {
        Knob knob(0, 300);
        knob.numSteps = steps;
        knob.setCentre(40, 40);
        const P at(33, 33), far(33, -500);
        knob.mouseEnter(mouseAt(knob, at, at));
        knob.mouseDown(mouseAt(knob, at, at));
        knob.mouseDrag(mouseAt(knob, far, at, juce::ModifierKeys::shiftModifier));
        knob.mouseUp(mouseAt(knob, far, at));
        knob.mouseDoubleClick(mouseAt(knob, at, at, {}, 2));
        knob.mouseWheelMove(mouseAt(knob, at, at), wheel(3.0f));
        // A NaN wheel delta must be absorbed without writing a value or failing.
        knob.mouseWheelMove(mouseAt(knob, at, at), wheel(std::numeric_limits<float>::quiet_NaN()));
        knob.mouseExit(mouseAt(knob, at, at));
        knob.applyValue(0.5f);
        EXPECT_EQ(knob.currentIndex(), 0);
        EXPECT_TRUE(snapshot(knob).isValid());
        EXPECT_FALSE(knob.refreshIfChanged());
    }
    // Arrow 0 draws the label; -2 and 2 draw left and right arrows. With no onDragOut, a drag to
    // the far corner never marks a drag-out.
    for (int arrow : {0, -2, 2}) {
        Key key("step", "X");
        key.arrow = arrow;
        key.setBounds(0, 0, 40, 40);
        const P at(5, 5), far(40, 40);
        key.mouseEnter(mouseAt(key, at, at));
        key.mouseDown(mouseAt(key, at, at));
        key.mouseDrag(mouseAt(key, far, at));
        EXPECT_FALSE(key.dragOutActive);
        EXPECT_TRUE(snapshot(key).isValid());
        key.mouseUp(mouseAt(key, far, at));
        key.mouseExit(mouseAt(key, at, at));
        EXPECT_FALSE(key.refreshIfChanged());
    }
    // A rocker with neither getState nor setState has nothing to toggle on a press.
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

// A 40 by 40 key that counts onClick and onDragOut calls. Every event is placed relative to
// pressAt at the key's centre.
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
    Key key{"drag", {}};
    int clicks = 0;
    int drags = 0;
};

// onClick fires in mouseDown; mouseUp only clears pressed, so the release adds no second click.
TEST_F(KeyTest, ActsOnThePressNotTheRelease) {
    press();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(key.pressed);
    release();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(key.pressed);
}

// The distance from the press point is rounded and then compared with 9. (0, 8.4) rounds to 8 and
// stays a press. (6, 6) is about 8.49, which rounds to 8. (6.4, 6.4) is about 9.05, which rounds
// to 9 and starts a drag. Starting a drag-out also clears pressed.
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

// dragOutActive stays set through the drag events the system keeps sending, so a press yields at
// most one onDragOut. mouseUp clears it. The second bare press must still start a fresh drag-out,
// so mouseDown cannot rely on a release having run. Each of the three presses also fires onClick.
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

// With onDragOut null, even a 40-pixel drag leaves the key pressed rather than starting a drag.
TEST_F(KeyTest, KeyWithoutDragOutNeverDrags) {
    key.onDragOut = nullptr;
    press();
    dragBy(0, 40);
    EXPECT_FALSE(key.dragOutActive);
    EXPECT_TRUE(key.pressed);
}

// A lit face is used when alwaysLit is set or isLit returns true, and a down face while pressed.
// The lit field records only isLit's answer. In the alwaysLit rows with isLit false or absent, the
// face is lit but lit stays false.
TEST_F(KeyTest, PaintPicksImageFromLitAlwaysLitAndPressed) {
    // isLit: -1 none, 0 returns false, 1 returns true.
    struct Case { int isLit; bool alwaysLit, pressed; int image; bool lit; };
    const Case cases[] = {
        {-1, false, false, Key::kUp, false},    {0, false, true, Key::kDown, false},
        {1, false, false, Key::kLitUp, true},   {1, false, true, Key::kLitDown, true},
        {0, true, false, Key::kLitUp, false},   {0, true, true, Key::kLitDown, false},
        {-1, true, false, Key::kLitUp, false},  {1, true, true, Key::kLitDown, true},
    };
    // Each slot is filled with its own solid shade, so the centre pixel tells which image was
    // painted.
    for (int i = 0; i < 4; ++i)
        key.images[i] = solid(kFaces[i]);
    for (const auto& c : cases) {
        key.isLit = nullptr;
        if (c.isLit >= 0)
            key.isLit = [&c] { return c.isLit == 1; };
        key.alwaysLit = c.alwaysLit;
        key.pressed = c.pressed;
        EXPECT_EQ(snapshot(key).getPixelAt(20, 20), kFaces[c.image]) << c.isLit << c.alwaysLit;
        EXPECT_EQ(key.lit, c.lit) << c.isLit << c.alwaysLit;
    }
}

// refreshIfChanged compares isLit's current answer with the state the last paint recorded. After
// on flips it reports a change, and a fresh paint brings it back to false.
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

// On a mid-grey face, the unlit arrow is cream and the lit one is dark. Pixels just beyond the
// base and tip stay at 0x80, which fixes the arrow's extent.
TEST_F(KeyTest, ArrowPointsItsWayInTheInkOfTheFace) {
    for (auto& image : key.images)
        image = solid(juce::Colour(0xFF808080));
    // cx = 20, cy = 19.5: a right arrow has its base at x 17 and its tip at 24.
    key.arrow = 2;
    key.label = "LABEL";
    const auto right = snapshot(key);
    EXPECT_GT(right.getPixelAt(18, 19).getRed(), 220);  // cream ink
    EXPECT_EQ(right.getPixelAt(16, 19).getRed(), 0x80);
    EXPECT_GT(right.getPixelAt(23, 19).getRed(), 0x90);

    key.arrow = -2;
    key.alwaysLit = true;
    const auto left = snapshot(key);
    EXPECT_LT(left.getPixelAt(22, 19).getRed(), 40);  // dark ink on a lit face
    EXPECT_EQ(left.getPixelAt(23, 19).getRed(), 0x80);
    EXPECT_LT(left.getPixelAt(16, 19).getRed(), 0x70);

    // No label with an arrow, and the arrow drops one pixel while the key is down.
    key.label.clear();
    // x 8 is where a label would be drawn, so an unchanged pixel there shows that an arrow key
    // paints no label.
    EXPECT_TRUE(snapshot(key).getPixelAt(8, 19) == left.getPixelAt(8, 19));
    key.pressed = true;
    const auto down = snapshot(key);
    // Every pixel of the central 20 by 20 area must equal the unpressed picture one row higher.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            ASSERT_EQ(down.getPixelAt(x, y + 1), left.getPixelAt(x, y)) << x << "," << y;
}

// On a black up face the brightest label pixel must be near white. On a white lit face the darkest
// must be near black, so the ink flips with lit.
TEST_F(KeyTest, LabelTakesCreamInkOrDarkInkWhenLit) {
    key.setBounds(0, 0, 80, 30);
    key.label = "HH";
    key.labelSize = 16.0f;
    key.images[Key::kUp] = solid(juce::Colours::black);
    key.images[Key::kLitUp] = solid(juce::Colours::white);
    // Scans every pixel for the highest or lowest red value.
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

// setCentre gives a 42 by 62 box around the point: 100 - 21 = 79 and 100 - 31 = 69. Image 0 is
// shown only when a getter exists and returns true; a missing getter paints like false.
// paintedState keeps what was drawn.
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
        // (21, 31) is the rocker's centre in its own coordinates.
        EXPECT_EQ(image.getPixelAt(21, 31), rocker.images[c.image].getPixelAt(0, 0)) << c.state;
        EXPECT_EQ(rocker.paintedState, c.state == 1);
    }
}

// A press toggles only when both getState and setState are set; onHover then runs so the help
// shows the new state. refreshIfChanged reports the change once and takes the new state into
// paintedState itself, so a second call returns false.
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
            EXPECT_TRUE(rocker.refreshIfChanged());
            EXPECT_TRUE(rocker.paintedState);
            EXPECT_FALSE(rocker.refreshIfChanged());
        }
    }
}

}  // namespace
