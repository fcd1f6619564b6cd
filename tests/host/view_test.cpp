// The plug-in's view through the built module, as a host opens it: put into a window of the
// host's own, painted while the host pumps its messages, read back from the screen, clicked
// with the system's own input, then closed.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <set>

#include "tests/editor/quiet_x_errors.h"
#include "tests/host/host_editors.h"

namespace vk::test {
namespace {

// A borderless desktop window at the screen's top left holding the plug-in's view, as a
// host's plug-in window does. The view goes first when it closes: the plug-in's window
// lives inside this one's.
struct HostWindow : juce::Component {
    explicit HostWindow(std::unique_ptr<juce::AudioProcessorEditor> v) : view(std::move(v)) {
        setOpaque(true);
        addAndMakeVisible(*view);
        setBounds(view->getBounds().withPosition(0, 0));
        addToDesktop(0);
        setVisible(true);
    }
    ~HostWindow() override {
        view.reset();
        removeFromDesktop();
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    void childBoundsChanged(juce::Component* child) override { setSize(child->getWidth(), child->getHeight()); }

    NativeWindow native() const {
        auto* peer = getPeer();
        return peer != nullptr ? reinterpret_cast<NativeWindow>(peer->getNativeHandle()) : NativeWindow{};
    }

    std::unique_ptr<juce::AudioProcessorEditor> view;
};

// Mean brightness of the image inside or outside an area.
float meanBrightness(const juce::Image& image, juce::Rectangle<int> area, bool inside) {
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            if (area.contains(x, y) == inside) {
                sum += image.getPixelAt(x, y).getBrightness();
                ++count;
            }
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

int distinctColours(const juce::Image& image) {
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3) colours.insert(image.getPixelAt(x, y).getARGB());
    return static_cast<int>(colours.size());
}

// A panel that has been painted shows the face's many shades, not one fill.
constexpr int kPaintedColours = 200;

struct HostedView : ::testing::Test {
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    NativeDisplay system;

    void SetUp() override {
        if (!system.isOpen()) GTEST_SKIP() << "needs an X display";
        ignoreXErrors();  // no window manager: the peers' window-manager hints fail
        ASSERT_TRUE(findModuleType(format, types));
        juce::String error;
        plugin = format.createInstanceFromDescription(*types[0], kHostRate, kHostBlock, error);
        ASSERT_NE(plugin, nullptr) << error;
    }
};

// Pixels of the display strip that differ between two pictures of the panel.
int changedInDisplay(const juce::Image& a, const juce::Image& b) {
    int changed = 0;
    const auto area = layout::kDisplayArea.rect().getIntersection(a.getBounds()).getIntersection(b.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) ++changed;
    return changed;
}

void savePicture(const juce::Image& image, const juce::String& name) {
    const juce::File file = juce::File(VK_TEST_OUTPUT_DIR).getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

TEST_F(HostedView, OpensPaintsTakesAClickAndCloses) {
    ASSERT_TRUE(plugin->hasEditor());
    const juce::MemoryBlock unopened = savedState(*plugin);
    std::unique_ptr<juce::AudioProcessorEditor> view(plugin->createEditorIfNeeded());
    ASSERT_NE(view, nullptr) << "no view";
    EXPECT_EQ(view->getWidth(), 1400);
    EXPECT_EQ(view->getHeight(), 900);
    auto window = std::make_unique<HostWindow>(std::move(view));
    ASSERT_NE(window->native(), NativeWindow{});

    // The plug-in paints on its own schedule: wait for a panel, not the host's black.
    NativeWindow panelWindow{};
    juce::Image panel;
    for (int waited = 0; waited < 10000 && distinctColours(panel) < kPaintedColours; waited += 100) {
        pump(100);
        panelWindow = system.innermostChild(window->native());
        if (panelWindow != window->native()) panel = system.capture(panelWindow);
    }
    ASSERT_NE(panelWindow, window->native()) << "the plug-in made no window inside the host's";
    ASSERT_TRUE(panel.isValid()) << "the plug-in's window cannot be read back";

    // What the panel shows after a few ticks of its timer. The framework's Windows windows
    // repaint on their own at the display's vertical blank, which Wine never reports: there
    // the window is uncovered, as the system would, so that it paints what it holds.
    const auto settledPicture = [&] {
        pump(300);
        if (system.isWine()) {
            system.expose(panelWindow);
            pump(300);
        }
        return system.capture(panelWindow);
    };
    panel = settledPicture();
    savePicture(panel, "host_view.png");
    EXPECT_GE(distinctColours(panel), kPaintedColours) << "the panel was not drawn";
    const auto display = layout::kDisplayArea.rect();
    const float inDisplay = meanBrightness(panel, display, true), onFace = meanBrightness(panel, display, false);
    EXPECT_LT(inDisplay + 0.1f, onFace) << "display " << inDisplay << ", face " << onFace;

    // Opening and painting change nothing that is saved; DICE ALL writes and shows a new song.
    const juce::MemoryBlock before = savedState(*plugin);
    EXPECT_EQ(before, unopened);
    const juce::Point<int> centre = diceAllCentre();
    ASSERT_TRUE(panel.getBounds().contains(centre));
    system.click(panelWindow, centre);
    EXPECT_TRUE(pumpUntil([&] { return savedState(*plugin) != before; }, kAnswerMs))
        << "the click on DICE ALL changed nothing";
    const juce::Image diced = settledPicture();
    savePicture(diced, "host_view_diced.png");
    EXPECT_GT(changedInDisplay(panel, diced), 1000) << "the display still shows the old song";

    // Closed while its timer runs, then the instance goes; the module is let go at exit.
    window.reset();
    pump(200);
    plugin.reset();
}

}  // namespace
}  // namespace vk::test
