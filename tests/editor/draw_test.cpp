// The drawing helpers, checked through pixels of images they paint into.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "controls_fixture.h"

namespace {

using namespace vk::test::controls;

// Equal but for the rounding of a resampled edge.
bool closeTo(juce::Colour a, juce::Colour b, int tolerance = 3) {
    // Every channel, alpha included, must lie within the tolerance, so a pixel that is right in
    // colour but only partly covered still fails.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// An opaque black image, so the tests can read any pixel still black with a blue of 0 as one the
// drawing did not touch.
juce::Image canvas(int w = 40, int h = 40) {
    return solid(juce::Colours::black, w, h);
}

// The cases map the angle to frame round((angle + 150) / 5), clamped to 0..60: 2.5 gives 30.5 and
// frame 31, -147.4 gives 0.52 and frame 1, -147.6 gives 0.48 and frame 0. A NaN angle lands on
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
        vk::ui::drawFilmstrip(g, strip, {4, 4, 16, 16}, c.angle, 1.0f);
        EXPECT_EQ(frameAt(image, 12, 12), c.frame) << c.angle;
    }
}

TEST(DrawFilmstrip, ScalesTheFrameToWholePixelsAndRestoresOpacity) {
    const auto strip = numberedStrip(8);
    auto image = canvas();
    juce::Graphics g(image);
    // The area covers x 2..17 and y 3..26. Half opacity puts each pixel halfway between the frame
    // and the black below.
    vk::ui::drawFilmstrip(g, strip, {2, 3, 16, 24}, -150.0f, 0.5f);
    const auto inside = image.getPixelAt(10, 15);
    EXPECT_NEAR(inside.getBlue(), 100, 2);  // half of 200 over black
    // Edge pixels of the once-resampled frame may differ from the middle by rounding.
    for (auto at : {juce::Point<int>(2, 3), {17, 26}, {3, 25}})
        EXPECT_TRUE(closeTo(image.getPixelAt(at.x, at.y), inside)) << at.toString();
    // These are the first pixels outside the area on each side; the scaled frame must not bleed
    // into them.
    for (auto at : {juce::Point<int>(1, 10), {18, 10}, {10, 2}, {10, 27}})
        EXPECT_EQ(image.getPixelAt(at.x, at.y), juce::Colours::black) << at.toString();

    // A plain drawImageAt after the call comes out fully white, which shows the 0.5 opacity did
    // not stay on the context.
    g.drawImageAt(solid(juce::Colours::white), 30, 30);
    EXPECT_EQ(image.getPixelAt(33, 33), juce::Colours::white);
}

// Only the third case may put a frame at the probe pixel. The draws off the image and into a
// fifth-of-a-pixel area must not add anything there, whatever the strip.
TEST(DrawFilmstrip, DrawsNothingWithoutAWholeFrame) {
    struct Case { juce::Image strip; float angle; };
    const Case cases[] = {{{}, 0.0f}, {numberedStrip(8, 10), 150.0f}, {numberedStrip(8), 0.0f}};
    for (const auto& c : cases) {
        auto image = canvas();
        juce::Graphics g(image);
        vk::ui::drawFilmstrip(g, c.strip, {4, 4, 16, 16}, c.angle, 1.0f);
        vk::ui::drawFilmstrip(g, c.strip, {60, 60, 16, 16}, c.angle, 1.0f);  // off the image
        vk::ui::drawFilmstrip(g, c.strip, {4, 4, 0.2f, 0.2f}, c.angle, 1.0f);
        // A pixel counts as drawn if it reads as a frame or has any blue at all.
        const bool drawn = frameAt(image, 12, 12) != 0 || image.getPixelAt(12, 12).getBlue() != 0;
        // The case's address tells the third case apart, since the cases hold images and are not
        // otherwise compared.
        EXPECT_EQ(drawn, &c == &cases[2]);
    }
}

// A zero, negative or NaN opacity must leave the whole centre black. At half size the 38-px image
// spans 19 px centred on 50: 40.5 to 59.5.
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

    // A 20x10 image at half size is 10x5 centred on (30, 30). At opacity 0.5, white over black
    // gives a red near 128.
    auto image = canvas(100, 100);
    juce::Graphics g(image);
    vk::ui::drawImageCentred(g, solid(juce::Colours::white, 20, 10), {30, 30}, 0.5f);
    EXPECT_NEAR(image.getPixelAt(29, 29).getRed(), 128, 2);
    EXPECT_EQ(image.getPixelAt(24, 29), juce::Colours::black);  // 25 .. 35 across
    EXPECT_EQ(image.getPixelAt(29, 26), juce::Colours::black);  // 27.5 .. 32.5 down
    // As with the filmstrip, the context's opacity is back at 1 after the call.
    g.drawImageAt(solid(juce::Colours::white), 80, 80);
    EXPECT_EQ(image.getPixelAt(83, 83), juce::Colours::white);
}

TEST(DrawSpacedText, SpreadsGlyphsWithoutEllipsisAndKeepsTheFont) {
    // Returns the rightmost column holding any ink, or -1 if nothing was drawn.
    auto inkSpan = [](float kerning) {
        auto image = canvas(400, 40);
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(20.0f));
        vk::ui::drawSpacedText(g, "IIIIIIII", {0, 0, 400, 40}, juce::Justification::centredLeft,
                               kerning);
        // The helper must leave the context's font exactly as it found it.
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
    // A kerning of 0.5 on eight glyphs must push the ink's right end more than 20 px further.
    EXPECT_GT(inkSpan(0.5f), plain + 20);

    auto render = [](auto draw) {
        auto image = canvas(60, 30);
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(20.0f).withExtraKerningFactor(0.0f));
        draw(g);
        return image;
    };
    // Eight W's at 20 px overflow 60 px. The spaced text must match drawText with the same kerning
    // and no ellipsis, and differ from the version with one.
    const juce::String text = "WWWWWWWW";
    const juce::Rectangle<float> area(0, 0, 60, 30);
    const auto spaced = render([&](juce::Graphics& g) {
        vk::ui::drawSpacedText(g, text, area, juce::Justification::centred, 0.07f);
    });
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
