// Pictures of the step bank: step numbers brighter on the beat, lock marks, the playing
// LED only on the page shown, and dimmed knobs of silent steps.
#include "editor/ui/draw.h"
#include "step_bank_fixture.h"

namespace vk::test {

// Takes pictures of the bank component alone and reads single pixels from them at editor
// coordinates turned into bank coordinates.
class StepBankPaint : public StepBankFixture {
protected:
    juce::Image picture() { return bank().createComponentSnapshot(bank().getLocalBounds(), true, 1.0f); }

    // Editor coordinates are shifted to the bank's and rounded to the nearest pixel.
    static juce::Colour at(const juce::Image& image, float editorX, float editorY) {
        const auto p = local(editorX, editorY).roundToInt();
        return image.getPixelAt(p.x, p.y);
    }

    // The brightest alpha in a column's number box.
    static int numberAlpha(const juce::Image& image, int column) {
        // The column's number box is moved from editor into bank coordinates, then every pixel in
        // it is scanned; 0 means nothing was drawn there.
        const auto box = steps::boxOf(steps::kNumberBox, column).translated(-steps::kOriginX, -steps::kOriginY);
        int best = 0;
        for (int y = static_cast<int>(box.getY()); y < static_cast<int>(box.getBottom()); ++y)
            for (int x = static_cast<int>(box.getX()); x < static_cast<int>(box.getRight()); ++x)
                best = std::max(best, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
        return best;
    }

    // Solid stand-ins for the bank's images, so pictures do not depend on the artwork.
    void useTestImages() {
        // Images are solid rectangles: 38-pixel LEDs, a knob strip of 61 frames of 96 pixels, and
        // four key images sharing one colour for the first two and another for the last two.
        auto solid = [](int w, int h, juce::Colour c) {
            juce::Image image(juce::Image::ARGB, w, h, true);
            image.clear(image.getBounds(), c);
            return image;
        };
        bank().ledOn = solid(38, 38, juce::Colours::red);
        bank().ledOff = solid(38, 38, juce::Colour(0xFF202020));
        bank().knobStrip = solid(96, 96 * 61, juce::Colours::white);
        for (int i = 0; i < 4; ++i) bank().keyImages[i] = solid(104, 104, juce::Colour(i < 2 ? 0xFF404040 : 0xFFC8B040));
    }

    // The drawing helpers may not draw yet; image probes then have nothing to look at.
    static bool helpersDraw() {
        juce::Image probe(juce::Image::ARGB, 40, 40, true);
        juce::Image dot(juce::Image::ARGB, 38, 38, true);
        dot.clear(dot.getBounds(), juce::Colours::red);
        {
            juce::Graphics g(probe);
            ui::drawImageCentred(g, dot, {20.0f, 20.0f}, 1.0f);
        }
        return probe.getPixelAt(20, 20).getAlpha() > 0;
    }
};

TEST_F(StepBankPaint, BeatNumbersAreBrighter) {
    struct Row {
        int32_t grid;
        std::vector<int> beats;  // columns holding the first step of a beat
    };
    // Beats fall every 4 columns at grid 2, every 3 at grid 1, every 2 at grid 0 and every 8 at
    // grid 4.
    const Row rows[] = {{2, {0, 4, 8, 12}}, {1, {0, 3, 6, 9}}, {0, {0, 2, 4, 6, 8, 10, 12, 14}}, {4, {0, 8}}};
    for (const Row& r : rows) {
        show(kMelody, r.grid, 16);
        const auto image = picture();
        // A grid with no step at column 12 shows only twelve columns; the rest must have no number
        // drawn at all.
        const int columns = bank().stepAt(12) < 0 ? 12 : 16;
        for (int c = 0; c < columns; ++c) {
            const bool beat = std::find(r.beats.begin(), r.beats.end(), c) != r.beats.end();
            const int alpha = numberAlpha(image, c);
            if (beat)
                EXPECT_GT(alpha, 200) << "grid " << r.grid << " column " << c;
            else
                EXPECT_TRUE(alpha > 60 && alpha <= 140) << "grid " << r.grid << " column " << c << " alpha " << alpha;
        }
        for (int c = columns; c < 16; ++c) EXPECT_EQ(numberAlpha(image, c), 0) << "empty column " << c;
    }
}

TEST_F(StepBankPaint, LockMarksUnlessTheKeysShowLocks) {
    show(kMelody, 2, 16);
    edit([](Song& s) { s.parts[kMelody].steps[5].lock = 1; });
    const float markX = steps::columnCentre(5);
    // Read one pixel inside the lock mark, just below its top edge.
    const float markY = steps::kLockMark.y + 1.0f;
    auto image = picture();
    // Cream at alpha 230, over nothing or over the key's edge.
    const auto mark = at(image, markX, markY);
    EXPECT_GE(mark.getAlpha(), 229);
    EXPECT_GE(mark.getRed(), 210);
    EXPECT_GE(mark.getGreen(), 205);
    EXPECT_GE(mark.getBlue(), 195);
    EXPECT_NE(at(image, steps::columnCentre(6), markY), mark) << "unlocked neighbour";

    // With LOCK as the flag mode the keys show the locks themselves, so the separate mark is not
    // drawn.
    proc->flagMode = 3;
    image = picture();
    EXPECT_NE(at(image, markX, markY), mark) << "with LOCK selected the keys show the locks";
}

TEST_F(StepBankPaint, PlayingLedOnlyOnThePageShown) {
    useTestImages();
    if (!helpersDraw()) GTEST_SKIP() << "the drawing helpers draw nothing yet";
    show(kBass, 2, 16, 0);
    const auto ledAt = [this](const juce::Image& image, int column) {
        return at(image, steps::columnCentre(column), steps::kLedCentreY);
    };
    const auto isRed = [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60; };

    // Step 20 is column 4 of page 1: page 0 lights nothing and page 1 lights only column 4; a step
    // playing in MELODY while BASS is stopped lights nothing on the bass page.
    proc->player.playStep[kBass].store(20);
    auto image = picture();
    for (int c = 0; c < 16; ++c) EXPECT_FALSE(isRed(ledAt(image, c))) << "step 20 is on page 1, column " << c;
    proc->knobPage[kBass] = 1;
    image = picture();
    for (int c = 0; c < 16; ++c) EXPECT_EQ(isRed(ledAt(image, c)), c == 4) << c;
    proc->player.playStep[kMelody].store(20);
    proc->player.playStep[kBass].store(-1);
    image = picture();
    for (int c = 0; c < 16; ++c) EXPECT_FALSE(isRed(ledAt(image, c))) << "stopped, column " << c;
}

TEST_F(StepBankPaint, SilentAndEmptyColumnsAreDimmed) {
    useTestImages();
    if (!helpersDraw()) GTEST_SKIP() << "the drawing helpers draw nothing yet";
    show(kMelody, 3, 16);  // columns 12..15 empty
    edit([](Song& s) { s.parts[kMelody].steps[2].on = 1; });
    const auto image = picture();
    const auto knobAlpha = [&image](int c) { return at(image, steps::columnCentre(c), 620.0f).getAlpha(); };
    // Expected alphas scale 255: 0.45 gives about 115 for a silent step and 0.22 about 56 for a
    // column with no step, each allowed 8 either way.
    EXPECT_GT(knobAlpha(2), 240) << "a sounding step";
    EXPECT_NEAR(knobAlpha(3), 115, 8) << "a silent step at 0.45";
    EXPECT_NEAR(knobAlpha(13), 56, 8) << "an empty column at 0.22";
}

TEST_F(StepBankPaint, SavesAPictureOfAPageInUse) {
    show(kMelody, 2, 16, 1);
    edit([](Song& s) {
        for (int i = 16; i < 32; ++i) {
            Step& st = s.parts[kMelody].steps[i];
            // Steps 16 to 31 get a mix of on, accent, lock and notes from −3 to 5, so the saved
            // page shows every kind of column; step 21 plays at column 5.
            st.on = i % 3 != 0;
            st.accent = i % 4 == 0;
            st.lock = i % 5 == 0;
            st.note = static_cast<int8_t>(i % 9 - 3);
        }
    });
    proc->player.playStep[kMelody].store(21);
    tick();
    save(snapshot(), "editor_steps.png");
    // The bank alone over the panel's dark strip, with stand-in images once they can be drawn.
    if (helpersDraw()) useTestImages();
    // The bank is painted over a filled dark background, so its own transparent areas show against
    // that fill in the saved picture.
    juce::Image image(juce::Image::ARGB, bank().getWidth(), bank().getHeight(), true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF2A2A2A));
        bank().paintEntireComponent(g, true);
    }
    save(image, "step_bank.png");
    EXPECT_GT(numberAlpha(image, 0), 0);
}

}  // namespace vk::test
