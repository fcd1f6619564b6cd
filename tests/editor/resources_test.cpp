// The embedded resources: the name lookup, the image loader and its cache, what the
// painted images must show for the controls to read right, and the font factory on the
// embedded path (main sets VELKORA_FONT_FALLBACK for the whole run).
#include <gtest/gtest.h>

#include <VelkoraResources.h>

#include "editor/ui/fonts.h"
#include "editor/ui/images.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The expected pixel size of one embedded image, looked up by its bare name.
struct ImageSize {
    const char* name;
    int width, height;
};

// Lists 40 images in the same order as the resource list: the face, key faces in two colours and
// two states, three knob strips, two LEDs and two rockers.
constexpr ImageSize kImages[] = {
    {"face", 2800, 1800},
    {"key_bar_black_down", 224, 88},      {"key_bar_black_up", 224, 88},
    {"key_bar_cream_down", 224, 88},      {"key_bar_cream_up", 224, 88},
    {"key_diceAll_black_down", 264, 108}, {"key_diceAll_black_up", 264, 108},
    {"key_diceAll_cream_down", 264, 108}, {"key_diceAll_cream_up", 264, 108},
    {"key_dice_black_down", 144, 112},    {"key_dice_black_up", 144, 112},
    {"key_dice_cream_down", 144, 112},    {"key_dice_cream_up", 144, 112},
    {"key_drag_black_down", 360, 74},     {"key_drag_black_up", 360, 74},
    {"key_drag_cream_down", 360, 74},     {"key_drag_cream_up", 360, 74},
    {"key_lane_black_down", 188, 84},     {"key_lane_black_up", 188, 84},
    {"key_lane_cream_down", 188, 84},     {"key_lane_cream_up", 188, 84},
    {"key_page_black_down", 100, 92},     {"key_page_black_up", 100, 92},
    {"key_page_cream_down", 100, 92},     {"key_page_cream_up", 100, 92},
    {"key_part_black_down", 224, 96},     {"key_part_black_up", 224, 96},
    {"key_part_cream_down", 224, 96},     {"key_part_cream_up", 224, 96},
    {"key_step_grey_down", 104, 104},     {"key_step_grey_up", 104, 104},
    {"key_step_lit_down", 104, 104},      {"key_step_lit_up", 104, 104},
    {"knobL", 132, 8052},                 {"knobM", 116, 7076},
    {"knobS", 96, 5856},
    {"led_off", 38, 38},                  {"led_on", 38, 38},
    {"rocker_0", 84, 124},                {"rocker_1", 84, 124},
};

// A resource name is the image name with "_png" appended, so "knobS" is looked up as "knobS_png".
std::string resourceName(const ImageSize& image) { return std::string(image.name) + "_png"; }

// Computes relative luminance: each sRGB channel is linearised, then weighted 0.2126, 0.7152 and
// 0.0722. White gives 1 and black gives 0.
float luminance(juce::Colour c) {
    auto channel = [](juce::uint8 v) {
        const float s = float(v) / 255.0f;
        return s <= 0.03928f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * channel(c.getRed()) + 0.7152f * channel(c.getGreen()) + 0.0722f * channel(c.getBlue());
}

// Divides the lighter luminance by the darker, each plus 0.05. White on black gives 1.05 / 0.05 =
// 21, and a colour against itself gives 1.
float contrast(juce::Colour a, juce::Colour b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace

TEST(ResourceLookup, ListsAllNamesInOrderAndFindsEach) {
    // Expects 42 resources: the 40 images of kImages in order, then the two fonts.
    ASSERT_EQ(VelkoraResources::namedResourceListSize, 42);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(resourceName(kImages[i]), VelkoraResources::namedResourceList[i]) << "index " << i;
    EXPECT_STREQ(VelkoraResources::namedResourceList[40], "Jost500Medium_ttf");
    EXPECT_STREQ(VelkoraResources::namedResourceList[41], "Jost700Bold_ttf");

    for (int i = 0; i < VelkoraResources::namedResourceListSize; ++i) {
        int size = -1;
        const char* data = VelkoraResources::getNamedResource(VelkoraResources::namedResourceList[i], size);
        EXPECT_NE(data, nullptr) << VelkoraResources::namedResourceList[i];
        EXPECT_GT(size, 0) << VelkoraResources::namedResourceList[i];
    }
}

TEST(ResourceLookup, FontsAreTheCommittedFiles) {
    int medium = 0, bold = 0;
    const char* mediumData = VelkoraResources::getNamedResource("Jost500Medium_ttf", medium);
    const char* boldData = VelkoraResources::getNamedResource("Jost700Bold_ttf", bold);
    EXPECT_EQ(medium, 61652);
    EXPECT_EQ(bold, 61612);
    // TrueType files start with the version tag 0x00010000.
    ASSERT_NE(mediumData, nullptr);
    ASSERT_NE(boldData, nullptr);
    EXPECT_EQ(std::memcmp(mediumData, "\x00\x01\x00\x00", 4), 0);
    EXPECT_EQ(std::memcmp(boldData, "\x00\x01\x00\x00", 4), 0);
}

TEST(ResourceLookup, UnknownNamesFindNothing) {
    // Every miss must return null and set size to 0. The misses include a null name, a bare image
    // name, wrong case, a trailing space and names one character off.
    const char* const misses[] = {nullptr, "", "face", "face_pn", "Face_png", "knobS_png ", "rocker_2_png",
                                  "Jost-500-Medium.ttf", "knobs_png"};
    for (const char* name : misses) {
        int size = 123;
        EXPECT_EQ(VelkoraResources::getNamedResource(name, size), nullptr) << (name ? name : "(null)");
        EXPECT_EQ(size, 0) << (name ? name : "(null)");
    }
}

TEST(ResourceImages, EveryImageIsAnRgbaPngOfItsSize) {
    for (const auto& expected : kImages) {
        SCOPED_TRACE(expected.name);
        int size = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(
            VelkoraResources::getNamedResource(resourceName(expected).c_str(), size));
        ASSERT_NE(bytes, nullptr);
        ASSERT_GT(size, 26);
        // The PNG signature takes 8 bytes, and the IHDR chunk's length, type, width and height
        // take another 16. Bytes 24 and 25 are therefore the bit depth and colour type.
        EXPECT_EQ(std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ(bytes[24], 8);  // bit depth
        EXPECT_EQ(bytes[25], 6);  // colour type: RGB with alpha

        // loadImage takes the bare name, and the decoded size must match the table.
        const auto image = vk::ui::loadImage(expected.name);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), expected.width);
        EXPECT_EQ(image.getHeight(), expected.height);
    }
}

TEST(ResourceImages, UnknownNamesGiveANullImage) {
    // loadImage wants the name without "_png", so the full resource name misses too.
    for (const char* name : {"", "knob", "knobS_png", "KNOBS", "Jost500Medium", "face.png"})
        EXPECT_TRUE(vk::ui::loadImage(name).isNull()) << name;
}

TEST(ResourceImages, LoadsShareOneDecodedBuffer) {
    const auto first = vk::ui::loadImage("knobS");
    const auto second = vk::ui::loadImage("knobS");
    ASSERT_TRUE(first.isValid());
    // Two loads of one name share their pixel data, while a different name gets its own.
    EXPECT_EQ(first.getPixelData(), second.getPixelData());
    EXPECT_NE(first.getPixelData(), vk::ui::loadImage("knobM").getPixelData());
}

// The pointer of frame n must point at -150 + 5 n degrees, clockwise from straight up:
// a cream pixel on the pointer's line, none on the opposite side, and clear edges.
TEST(ResourceImages, KnobFramesPointAtTheirAngle) {
    // Each strip is a column of square frames as wide as the image, with frame n starting at y =
    // n·side. For knobS, 5856 / 96 = 61 frames, so frame 60 points at -150 + 300 = 150 degrees.
    const struct {
        const char* name;
        float radius;  // body radius in image pixels
    } strips[] = {{"knobL", 62.0f}, {"knobM", 54.0f}, {"knobS", 44.0f}};
    for (const auto& strip : strips) {
        const auto image = vk::ui::loadImage(strip.name);
        ASSERT_TRUE(image.isValid());
        const int side = image.getWidth();
        for (const int frame : {0, 12, 30, 45, 60}) {
            SCOPED_TRACE(std::string(strip.name) + " frame " + std::to_string(frame));
            const float a = juce::degreesToRadians(-150.0f + 5.0f * float(frame));
            const float c = side * 0.5f;
            // Samples at radius r along an angle measured clockwise from straight up. x grows with
            // the sine, and y shrinks with the cosine because image rows run downward.
            auto at = [&](float r, float angle) {
                return image.getPixelAt(int(std::lround(c + r * std::sin(angle))),
                                        frame * side + int(std::lround(c - r * std::cos(angle))));
            };
            // At 0.6 of the body radius, the point on the pointer must be bright and the opposite
            // point dark.
            const auto onPointer = at(strip.radius * 0.6f, a);
            const auto opposite = at(strip.radius * 0.6f, a + juce::MathConstants<float>::pi);
            EXPECT_GT(onPointer.getBrightness(), 0.85f);
            EXPECT_LT(opposite.getBrightness(), 0.5f);
            // Nothing reaches the frame's edge, so no frame shows a seam of its neighbour.
            int edgeAlpha = 0;
            for (int i = 0; i < side; ++i)
                for (const auto& p : {juce::Point<int>(i, 0), juce::Point<int>(i, side - 1),
                                      juce::Point<int>(0, i), juce::Point<int>(side - 1, i)})
                    edgeAlpha = std::max(edgeAlpha, int(image.getPixelAt(p.x, frame * side + p.y).getAlpha()));
            // The highest alpha found on any of the frame's four edges may be at most 8.
            EXPECT_LE(edgeAlpha, 8);
        }
    }
}

// Key labels are drawn on the face: cream ink on unlit (black) keys, near-black ink on
// lit (cream) keys. The face's centre must keep that ink legible, pressed or not.
TEST(ResourceImages, KeyFacesKeepTheirLabelsLegible) {
    const juce::Colour unlitInk(0xFFF3F0E8), litInk(0xFF151515);
    for (const auto& image : kImages) {
        const std::string name = image.name;
        // Only key faces other than the step keys are checked, since the step keys are skipped.
        if (name.rfind("key_", 0) != 0 || name.rfind("key_step", 0) == 0) continue;
        SCOPED_TRACE(name);
        const auto key = vk::ui::loadImage(image.name);
        ASSERT_TRUE(key.isValid());
        const auto centre = key.getPixelAt(key.getWidth() / 2, key.getHeight() / 2);
        EXPECT_EQ(centre.getAlpha(), 255);
        const bool lit = name.find("_cream_") != std::string::npos;
        // Cream faces are tested against near-black ink and black faces against cream ink, each
        // needing a contrast ratio of at least 4.5.
        EXPECT_GE(contrast(centre, lit ? litInk : unlitInk), 4.5f);
    }
}

TEST(ResourceImages, PressedAndLitStatesDiffer) {
    auto centre = [](const char* name) {
        const auto image = vk::ui::loadImage(name);
        return image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2);
    };
    EXPECT_LT(centre("key_bar_cream_down").getBrightness(), centre("key_bar_cream_up").getBrightness());
    EXPECT_LT(centre("key_step_grey_down").getBrightness(), centre("key_step_grey_up").getBrightness());
    EXPECT_GT(centre("key_step_lit_up").getBrightness(), centre("key_step_grey_up").getBrightness());
    // The lit LED must be brighter than the unlit one by more than 0.4.
    EXPECT_GT(centre("led_on").getBrightness(), centre("led_off").getBrightness() + 0.4f);
}

// rocker_0 (the true state) has its paddle up: the paddle's cream mark is in the upper half.
TEST(ResourceImages, RockerMarkFollowsThePaddle) {
    // Counts pixels brighter than 0.85 in the upper or lower half of the image.
    auto creamRows = [](const char* name, bool upperHalf) {
        const auto image = vk::ui::loadImage(name);
        int count = 0;
        const int half = image.getHeight() / 2;
        for (int y = upperHalf ? 0 : half; y < (upperHalf ? half : image.getHeight()); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.85f) ++count;
        return count;
    };
    // rocker_0 must keep all its bright pixels above the middle, and rocker_1 all of its own
    // below.
    EXPECT_GT(creamRows("rocker_0", true), 20);
    EXPECT_EQ(creamRows("rocker_0", false), 0);
    EXPECT_GT(creamRows("rocker_1", false), 20);
    EXPECT_EQ(creamRows("rocker_1", true), 0);
}

// The face is the opaque background of an opaque editor, darkest in the display glass.
TEST(ResourceImages, FaceIsOpaqueWithADarkDisplay) {
    const auto face = vk::ui::loadImage("face");
    ASSERT_TRUE(face.isValid());
    // Alpha is checked on a sparse grid, every 41 columns and every 37 rows.
    for (int y = 0; y < face.getHeight(); y += 37)
        for (int x = 0; x < face.getWidth(); x += 41)
            ASSERT_EQ(face.getPixelAt(x, y).getAlpha(), 255) << x << ", " << y;
    // The sample points are editor coordinates doubled, because the face holds two pixels per
    // unit.
    const auto display = face.getPixelAt(2 * 700, 2 * 400);
    const auto section = face.getPixelAt(2 * 190, 2 * 200);
    EXPECT_LT(display.getBrightness(), 0.08f);
    EXPECT_GT(section.getBrightness(), display.getBrightness() + 0.08f);
}

TEST(Fonts, EmbeddedFacesAtTheirScaledHeights) {
    // main sets this variable before anything else, so the fonts come from the embedded data.
    ASSERT_FALSE(juce::SystemStats::getEnvironmentVariable("VELKORA_FONT_FALLBACK", {}).isEmpty());
    // The framework names a typeface made from font data by the font's family on Linux and
    // by its full name on Windows.
#if JUCE_WINDOWS
    const juce::String boldName = "Jost Bold", mediumName = "Jost Medium";
#else
    const juce::String boldName = "Jost", mediumName = "Jost";
#endif
    const auto bold = vk::ui::makeFont(true, 9.6f);
    // The expected heights are the requested height times 1.198 for bold and 1.21 for medium. So
    // 9.6 gives 11.5008 and 8.8 gives 10.648.
    EXPECT_FLOAT_EQ(bold.getHeight(), 11.5008f);
    EXPECT_EQ(bold.getTypefaceName(), boldName);
    const struct {
        bool bold;
        float height, expected;
    } cases[] = {{true, 9.6f, 11.5008f}, {true, 25.0f, 29.95f}, {false, 8.8f, 10.648f}, {false, 13.0f, 15.73f}};
    for (const auto& c : cases) {
        const auto font = vk::ui::makeFont(c.bold, c.height);
        EXPECT_FLOAT_EQ(font.getHeight(), c.expected) << c.bold << " " << c.height;
        EXPECT_EQ(font.getTypefaceName(), c.bold ? boldName : mediumName);
        // Fonts of one weight share a single typeface pointer, whatever their height.
        EXPECT_EQ(font.getTypefacePtr(), (c.bold ? bold : vk::ui::mediumFont(1.0f)).getTypefacePtr())
            << "each weight is one typeface for the module's life";
    }
    EXPECT_NE(vk::ui::boldFont(10.0f).getTypefacePtr(), vk::ui::mediumFont(10.0f).getTypefacePtr());
    // The embedded glyphs really draw: a line of text has width.
    EXPECT_GT(bold.getStringWidthFloat("VELKORA"), 20.0f);
}
