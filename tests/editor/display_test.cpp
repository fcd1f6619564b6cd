// The display: its summary texts, where a press on the roll moves the knobs, the help it
// sets, and what the roll draws, checked by pixels of the display's own picture.
#include <cmath>
#include <cstdlib>

#include "editor/display_model.h"
#include "editor/help.h"
#include "editor/layout.h"
#include "editor_fixture.h"

namespace vk::test {
namespace {

constexpr int kRollLeft = 258;
constexpr int kRollTop = 338;
constexpr float kRollWidth = 836.0f;
constexpr juce::uint32 kRollBackground = 0xFF0A0B0D;

TEST(DisplaySummary, LinesForSongAndPart) {
    struct Case {
        const char* name;
        int32_t key, scale, bars, grid, follow;
        uint32_t seed;
        bool clipEmpty;
        const char* lines[4];
    };
    const Case cases[] = {
        {"the default song", 9, 1, 16, 2, kFollowFree, 1, true,
         {"A MINOR   16 BARS", "GRID 1/16   SEED 0001", "KNOBS ON BAR 1", "FOLLOWS NOTHING"}},
        {"a pentatonic scale and the longest song", 0, 8, 64, 0, kFollowBass, 0xBEEF, true,
         {"C MAJOR PENTATONIC   64 BARS", "GRID 1/8   SEED BEEF", "KNOBS ON BAR 1-2", "FOLLOWS BASS"}},
        {"the seed's bits above 15 do not show", 1, 6, 8, 3, kFollowPad, 0x7FFF00A1u, true,
         {"C# HARMONIC MINOR   8 BARS", "GRID 1/16 TRIPLET   SEED 00A1", "KNOBS ON BAR 1 A", "FOLLOWS PAD"}},
        {"same low bits, other high bits", 1, 6, 8, 3, kFollowPad, 0x000100A1u, true,
         {"C# HARMONIC MINOR   8 BARS", "GRID 1/16 TRIPLET   SEED 00A1", "KNOBS ON BAR 1 A", "FOLLOWS PAD"}},
        {"CLIP without a clip", 11, 0, 32, 4, kFollowClip, 0xFFFF, true,
         {"B MAJOR   32 BARS", "GRID 1/32   SEED FFFF", "KNOBS ON BAR 1 A", "FOLLOWS CLIP (NONE LOADED)"}},
        {"CLIP with a clip", 11, 0, 32, 1, kFollowClip, 16, false,
         {"B MAJOR   32 BARS", "GRID 1/8 TRIPLET   SEED 0010", "KNOBS ON BAR 1", "FOLLOWS CLIP"}},
        {"MELODY", 9, 1, 16, 2, kFollowMelody, 1, false,
         {"A MINOR   16 BARS", "GRID 1/16   SEED 0001", "KNOBS ON BAR 1", "FOLLOWS MELODY"}},
    };
    const int perPage[5] = {16, 12, 16, 12, 16};  // steps on the knobs by grid
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = std::make_unique<Song>();
        song->key = c.key;
        song->scale = c.scale;
        song->bars = c.bars;
        Part& part = song->parts[kBass];
        part.grid = c.grid;
        part.follow = c.follow;
        part.seed = c.seed;
        const auto lines = summaryLines(*song, kBass, c.clipEmpty, 0, perPage[c.grid]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], juce::String(c.lines[i])) << "line " << i;
    }
}

TEST(DisplaySummary, WhereTheKnobsAreByGridAndPage) {
    struct Case {
        int pageStart, perPage, stepsPerBar;
        const char* text;
    };
    const Case cases[] = {
        {0, 16, 8, "KNOBS ON BAR 1-2"},   {16, 16, 8, "KNOBS ON BAR 3-4"},  // 1/8: two bars a page
        {0, 12, 12, "KNOBS ON BAR 1"},    {24, 12, 12, "KNOBS ON BAR 3"},   // 1/8 triplet
        {0, 16, 16, "KNOBS ON BAR 1"},    {240, 16, 16, "KNOBS ON BAR 16"}, // 1/16
        {0, 12, 24, "KNOBS ON BAR 1 A"},  {12, 12, 24, "KNOBS ON BAR 1 B"}, // 1/16 triplet
        {24, 12, 24, "KNOBS ON BAR 2 A"}, {0, 16, 32, "KNOBS ON BAR 1 A"},  // 1/32
        {16, 16, 32, "KNOBS ON BAR 1 B"}, {2032, 16, 32, "KNOBS ON BAR 64 B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(knobsOnBarText(c.pageStart, c.perPage, c.stepsPerBar), juce::String(c.text))
            << c.pageStart << " / " << c.perPage << " / " << c.stepsPerBar;
}

TEST(DisplayRollModel, PitchWindowWidensTheNotesOrDefaults) {
    std::array<std::vector<TimedNote>, kPartCount> parts;
    EXPECT_EQ(pitchWindow(parts).lo, 46);
    EXPECT_EQ(pitchWindow(parts).hi, 74);
    parts[kBass].push_back({0.0, 1.0, 40, 0.5f});
    parts[kPad].push_back({0.0, 1.0, 81, 0.5f});
    parts[kPad].push_back({1.0, 1.0, 60, 0.5f});
    EXPECT_EQ(pitchWindow(parts).lo, 38);
    EXPECT_EQ(pitchWindow(parts).hi, 83);
}

TEST(DisplayRollModel, PageWindowStaysVisibleAndEndsWithTheSong) {
    // 64 bars on 1/32: a 16-step page is 6.5 px wide.
    EXPECT_NEAR(pageWindow(0, 16, 2048, kRollWidth).width, 6.53f, 0.01f);
    EXPECT_NEAR(pageWindow(2032, 16, 2048, kRollWidth).x, 829.47f, 0.01f);
    // One step left of a huge song would be a fraction of a pixel.
    EXPECT_FLOAT_EQ(pageWindow(99999, 16, 100000, kRollWidth).width, 2.0f);
    // A page running past the song's end covers only the steps left.
    EXPECT_NEAR(pageWindow(120, 16, 128, kRollWidth).width, 8.0f * kRollWidth / 128.0f, 0.001f);
    // Past the end nothing is left, yet the window still shows.
    EXPECT_FLOAT_EQ(pageWindow(130, 16, 128, kRollWidth).width, 2.0f);
    EXPECT_GT(pageWindow(0, 16, 0, kRollWidth).width, 0.0f);
}

class DisplayTest : public EditorFixture {
protected:
    VelkoraEditor::Impl::Display& display() { return impl().display; }

    void editAll(const std::function<void(Song&)>& edit) { proc->editSong(edit); }

    static void silence(Song& s) {
        for (auto& part : s.parts)
            for (auto& step : part.steps) step.on = 0;
    }

    // The display as it paints itself; pixel() reads it in editor coordinates.
    juce::Image render() {
        return display().createComponentSnapshot(display().getLocalBounds(), true, 1.0f);
    }
    static juce::Colour pixel(const juce::Image& image, int x, int y) {
        return image.getPixelAt(x - layout::kDisplayArea.x, y - layout::kDisplayArea.y);
    }
    static int green(const juce::Image& image, int x, int y) { return pixel(image, x, y).getGreen(); }
};

TEST_F(DisplayTest, InitialSongDrawsItsRoll) {
    tick();
    const auto panel = snapshot();
    save(panel, "editor_initial.png");
    // The fresh song sounds: the selected part's notes show somewhere on the roll.
    const auto image = render();
    const auto melody = juce::Colour(kRollBackground).overlaidWith(
        juce::Colour(layout::palette.melodyColour).withAlpha(static_cast<juce::uint8>(242)));
    int notePixels = 0;
    for (int y = kRollTop; y < kRollTop + 114; ++y)
        for (int x = kRollLeft + 60; x < kRollLeft + 836; ++x)
            if (const auto c = pixel(image, x, y); std::abs(c.getRed() - melody.getRed()) < 4 &&
                                                   std::abs(c.getGreen() - melody.getGreen()) < 4 &&
                                                   std::abs(c.getBlue() - melody.getBlue()) < 4)
                ++notePixels;
    EXPECT_GT(notePixels, 50);
}

TEST_F(DisplayTest, PressOverTheRollsWidthMovesTheKnobs) {
    struct Case {
        float x, y;
        bool moves;
    };
    // The Display spans y 328..461: every y over it qualifies, even its edges.
    const Case cases[] = {{1093.0f, 400.0f, true}, {1093.9f, 328.0f, true}, {258.0f, 461.0f, true},
                          {700.0f, 318.0f, true},  {700.0f, 471.9f, true},  {257.9f, 400.0f, false},
                          {1094.0f, 400.0f, false}, {700.0f, 317.9f, false}, {700.0f, 472.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.x) + ", " + juce::String(c.y));
        proc->knobPage[0] = -5;  // a value no jump writes
        impl().dirty = false;
        display().jumpToRollPosition(c.x, c.y);
        EXPECT_EQ(proc->knobPage[0] != -5, c.moves);
        EXPECT_EQ(impl().dirty, c.moves);
    }
    display().jumpToRollPosition(1093.0f, 400.0f);
    EXPECT_EQ(proc->knobPage[0], impl().pageCount() - 1);
    display().jumpToRollPosition(258.0f, 400.0f);
    EXPECT_EQ(proc->knobPage[0], 0);
    // The roll's middle is the song's middle step: bar 9 of 16 on 1/16.
    display().jumpToRollPosition(676.0f, 400.0f);
    EXPECT_EQ(proc->knobPage[0], std::min(impl().pageCount() - 1, 128 / impl().stepsPerPage()));
}

TEST_F(DisplayTest, PressAndDragJumpOnTheSelectedPart) {
    proc->selPart = 2;
    proc->knobPage[2] = -5;
    proc->knobPage[0] = -7;
    // In the display's own coordinates: x 1053 is editor x 1093.
    pressDragRelease(display(), {600.0f, 1.0f}, {{1053.0f, 133.0f}});
    EXPECT_EQ(proc->knobPage[2], impl().pageCount() - 1);
    EXPECT_EQ(proc->knobPage[0], -7);
    // Off the roll's width a drag leaves the page alone.
    proc->knobPage[2] = -5;
    pressDragRelease(display(), {10.0f, 50.0f}, {{1100.0f, 50.0f}});
    EXPECT_EQ(proc->knobPage[2], -5);
}

TEST_F(DisplayTest, HelpOverTheRollAndNowhereElse) {
    auto move = [this](float x, float y) {
        display().mouseMove(mouseEvent(display(), {x - layout::kDisplayArea.x, y - layout::kDisplayArea.y}, {}));
    };
    impl().setHelp("gate", "GATE", [] { return juce::String("80 %"); });
    move(100.0f, 400.0f);  // header
    EXPECT_EQ(impl().helpKey, "gate");
    move(1200.0f, 400.0f);  // help column
    EXPECT_EQ(impl().helpKey, "gate");
    move(700.0f, 452.0f);  // just below the roll
    EXPECT_EQ(impl().helpKey, "gate");
    move(1093.5f, 338.0f);
    EXPECT_EQ(impl().helpKey, "roll");
    EXPECT_EQ(impl().helpCaption, "SEQUENCE");
    EXPECT_FALSE(impl().helpValueText);
    impl().dirty = false;
    display().mouseExit(mouseEvent(display(), {0.0f, 0.0f}, {}));
    EXPECT_TRUE(impl().helpKey.isEmpty());
    EXPECT_TRUE(impl().helpCaption.isEmpty());
    EXPECT_TRUE(impl().dirty);
}

TEST_F(DisplayTest, EmptySongShowsBarLinesAndPageWindowOnly) {
    editAll([](Song& s) {
        silence(s);
        s.bars = 64;
        for (auto& part : s.parts) part.grid = 2;
    });
    const auto image = render();
    const int bg = juce::Colour(kRollBackground).getGreen();
    // Lines 0 and 1 lie under the page window's outline; the rest stand alone. A line at a
    // fractional x spreads over two pixels, so their sum is what a line adds.
    for (int i = 2; i < 64; ++i) {
        SCOPED_TRACE(i);
        const int x = static_cast<int>(std::floor(kRollLeft + i * kRollWidth / 64.0f));
        const int added = green(image, x, 400) + green(image, x + 1, 400) - 2 * bg;
        if (i % 4 == 0) {
            EXPECT_NEAR(added, 37, 6);
        } else {
            EXPECT_NEAR(added, 12, 4);
        }
        // Halfway to the next line there is nothing but the roll's background.
        EXPECT_EQ(pixel(image, x + 6, 345).getARGB(), kRollBackground);
        EXPECT_EQ(pixel(image, x + 6, 445).getARGB(), kRollBackground);
    }
    // 65 lines: the last one sits just right of the roll, nothing after it.
    // past the roll's background, so it shows over the transparent picture.
    EXPECT_NEAR(pixel(image, 1094, 400).getAlpha(), 41, 2);
    EXPECT_EQ(pixel(image, 1095, 400).getAlpha(), 0);
    // The page window: melody's colour at alpha 41 over the first 13 px.
    const auto inside = pixel(image, 265, 400);
    EXPECT_NEAR(inside.getRed(), 10 + (0xF2 - 10) * 41 / 255, 3);
    EXPECT_NEAR(inside.getBlue(), 13 + (0x32 - 13) * 41 / 255, 3);
}

TEST_F(DisplayTest, OneNoteSitsInTheMiddleOfItsPitchWindow) {
    editAll([](Song& s) {
        silence(s);
        s.bars = 16;
        Step& st = s.parts[kMelody].steps[128];  // bar 9 of 16: the roll's middle
        st.on = 1;
        st.length = 1.0f;
        st.timing = 0.0f;
    });
    const auto image = render();
    // The window is the note's pitch +- 2, so the note's centre lies at half the note area
    // above the roll's bottom margin: y 448 - 53 = 395, 4 px high.
    // The selected part's notes at alpha 242 over the roll's background.
    const auto expected = juce::Colour(kRollBackground).overlaidWith(
        juce::Colour(layout::palette.melodyColour).withAlpha(static_cast<juce::uint8>(242)));
    const auto note = pixel(image, 677, 395);
    EXPECT_NEAR(note.getRed(), expected.getRed(), 3);
    EXPECT_NEAR(note.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR(note.getBlue(), expected.getBlue(), 3);
    EXPECT_EQ(pixel(image, 677, 390).getARGB(), kRollBackground);
    EXPECT_EQ(pixel(image, 677, 400).getARGB(), kRollBackground);
    EXPECT_EQ(pixel(image, 672, 395).getARGB(), kRollBackground);
}

TEST_F(DisplayTest, RollRedrawsNotesAfterEditsSelectionAndScale) {
    auto oneNote = [](Song& s) {
        silence(s);
        s.bars = 16;
        s.parts[kMelody].steps[128].on = 1;
        s.parts[kMelody].steps[128].timing = 0.0f;
    };
    auto melodyAt = [](int alpha) {
        return juce::Colour(kRollBackground)
            .overlaidWith(juce::Colour(layout::palette.melodyColour).withAlpha(static_cast<juce::uint8>(alpha)));
    };
    auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) < 4 && std::abs(a.getGreen() - b.getGreen()) < 4 &&
               std::abs(a.getBlue() - b.getBlue()) < 4;
    };
    editAll(oneNote);
    EXPECT_TRUE(near(pixel(render(), 677, 395), melodyAt(242)));
    proc->selPart = kBass;  // melody dimmed
    EXPECT_TRUE(near(pixel(render(), 677, 395), melodyAt(66)));
    editAll(silence);
    EXPECT_EQ(pixel(render(), 677, 395).getARGB(), kRollBackground);
    // Twice the pixels on a display scaled by 2.
    proc->selPart = kMelody;
    editAll(oneNote);
    const auto big = display().createComponentSnapshot(display().getLocalBounds(), true, 2.0f);
    EXPECT_TRUE(near(big.getPixelAt((677 - 40) * 2, (395 - 328) * 2), melodyAt(242)));
    EXPECT_EQ(big.getPixelAt((677 - 40) * 2, (390 - 328) * 2).getARGB(), kRollBackground);
    EXPECT_TRUE(near(pixel(render(), 677, 395), melodyAt(242)));
}

TEST_F(DisplayTest, PlayingPositionOnlyWhilePlaying) {
    editAll([](Song& s) {
        silence(s);
        s.bars = 16;
    });
    const int x = 689;  // step 132 of 256 starts at 689.06, clear of the bar lines
    proc->player.playStep[kMelody].store(-1);
    EXPECT_EQ(pixel(render(), x, 345).getARGB(), kRollBackground);
    proc->player.playStep[kMelody].store(132);
    EXPECT_GT(green(render(), x, 345), 180);
    // Another part's position is not the selected part's.
    proc->player.playStep[kMelody].store(-1);
    proc->player.playStep[kBass].store(132);
    EXPECT_EQ(pixel(render(), x, 345).getARGB(), kRollBackground);
}

TEST_F(DisplayTest, HelpColumnShowsTheValueLineOnlyWithText) {
    // Column rows 356..373 carry either the value line or the first text line; the value
    // line is in the part's colour, the text in cream.
    auto valueRowHasPartColour = [this] {
        const auto image = render();
        for (int y = 356; y < 374; ++y)
            for (int x = 1108; x < 1348; ++x) {
                const auto c = pixel(image, x, y);
                if (c.getRed() > 150 && c.getBlue() < 90) return true;
            }
        return false;
    };
    impl().setHelp("gate", "GATE", [] { return juce::String("80 %"); });
    EXPECT_TRUE(valueRowHasPartColour());
    impl().setHelp("gate", "GATE", [] { return juce::String(); });
    EXPECT_FALSE(valueRowHasPartColour());
    impl().setHelp("gate", "GATE", {});
    EXPECT_FALSE(valueRowHasPartColour());
}

}  // namespace
}  // namespace vk::test
