// The editor frame: it opens on a processor at its fixed size, and a snapshot of it shows
// the face, the display strip, the controls and the label layer where they belong.
#include "editor/ui/key.h"
#include "editor_fixture.h"

namespace vk::test {

namespace {

int brightness(juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / 3; }

// How many pixels of an area of the image are near the panel's cream ink.
int creamPixels(const juce::Image& image, juce::Rectangle<int> area) {
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const auto c = image.getPixelAt(x, y);
            if (c.getRed() > 200 && c.getGreen() > 195 && c.getBlue() > 185) ++n;
        }
    return n;
}

}  // namespace

using EditorFrame = EditorFixture;

TEST_F(EditorFrame, OpensAtItsFixedSizeAsAnOpaquePanel) {
    EXPECT_EQ(editor->getWidth(), VelkoraEditor::kWidth);
    EXPECT_EQ(editor->getHeight(), VelkoraEditor::kHeight);
    EXPECT_TRUE(editor->isOpaque());
    EXPECT_FALSE(editor->isResizable());
    EXPECT_TRUE(editor->isTimerRunning());
    EXPECT_EQ(editor->getTimerInterval(), VelkoraEditor::kPollMs);
    EXPECT_EQ(impl().faceImage.getWidth(), 2800);
    EXPECT_EQ(impl().faceImage.getHeight(), 1800);
}

TEST_F(EditorFrame, SnapshotShowsFaceStripControlsAndLabels) {
    tick();
    const auto image = snapshot();
    save(image, "editor.png");
    ASSERT_EQ(image.getWidth(), 1400);

    // The display strip is dark glass below the raised sections' lighter face.
    const auto strip = image.getPixelAt(1200, 445);  // help column, below its text
    const auto section = image.getPixelAt(320, 300);  // SEQUENCE section, clear of controls
    const auto gap = image.getPixelAt(348, 150);      // between SEQUENCE and CHARACTER
    EXPECT_LT(brightness(strip), 25);
    EXPECT_GT(brightness(section), brightness(strip) + 10);
    EXPECT_GT(brightness(section), brightness(gap));

    // DICE ALL is a lit cream key; VARY an unlit black one, both with a readable label.
    EXPECT_GT(brightness(image.getPixelAt(215, 248)), 200);
    EXPECT_LT(brightness(image.getPixelAt(935, 160)), 60);
    EXPECT_GT(creamPixels(image, {922, 162, 56, 16}), 10);

    // A knob's pointer reads out its value: DENSITY at 0.5 points straight up.
    EXPECT_GT(creamPixels(image, {557, 87, 7, 18}), 6);
    EXPECT_EQ(creamPixels(image, {557, 127, 7, 18}), 0);

    // Captions, section titles and the product title come from the label layer.
    EXPECT_GT(creamPixels(image, {1190, 838, 170, 26}), 100);  // VELKORA
    EXPECT_GT(creamPixels(image, {600, 26, 140, 18}), 40);      // CHARACTER
    EXPECT_GT(creamPixels(image, {520, 166, 80, 13}), 20);      // DENSITY
    EXPECT_GT(creamPixels(image, {30, 504, 316, 13}), 20);      // MELODY ONLY
}

TEST_F(EditorFrame, ADisplayScaledByTwoGetsTheImagesFullSize) {
    tick();
    const auto image = snapshot(2.0f);
    ASSERT_EQ(image.getWidth(), 2800);
    // The product title's strokes are sharp: far more cream pixels than at 1x, four times as
    // many give or take the edges.
    const int at2 = creamPixels(image, {2380, 1676, 340, 52});
    const int at1 = creamPixels(snapshot(), {1190, 838, 170, 26});
    EXPECT_GT(at2, 3 * at1);
}

TEST_F(EditorFrame, WithoutItsFaceThePanelIsStillOpaqueAndDark) {
    impl().faceImage = juce::Image();
    const auto image = snapshot();
    for (auto p : {juce::Point<int>{348, 150}, {5, 5}, {1395, 895}}) {
        const auto c = image.getPixelAt(p.x, p.y);
        EXPECT_EQ(c.getAlpha(), 255);
        EXPECT_LT(brightness(c), 40);
    }
}

}  // namespace vk::test
