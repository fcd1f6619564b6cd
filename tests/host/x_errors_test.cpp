// The module's X errors in a host whose toolkit ends the process on any X error it did not
// trap itself. Xlib keeps one error handler per process: the host's. Before the module
// loads, this test puts in a handler like such a host's, which records each error with the
// connection it came on instead of ending the process. The module's framework opens a
// connection of its own; no error on it may ever reach the host's handler, while every
// error on the host's own connections still must, after the module is unloaded too.
// Runs alone in its process (the module must load after the handler goes in).
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>

#include <chrono>
#include <future>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/host_editors.h"

namespace vk::test {
namespace {

struct SeenError {
    Display* display;
    int code;
    int request;
};

// What the host's handler was handed, from any thread.
struct HostHandler {
    std::mutex lock;
    std::vector<SeenError> seen;
    std::set<Display*> ownConnections;

    static HostHandler& get() {
        static HostHandler host;
        return host;
    }

    static int record(Display* display, XErrorEvent* error) {
        HostHandler& host = get();
        const std::lock_guard<std::mutex> hold(host.lock);
        host.seen.push_back({display, error->error_code, error->request_code});
        return 0;
    }

    void addOwn(Display* display) {
        const std::lock_guard<std::mutex> hold(lock);
        ownConnections.insert(display);
    }

    size_t count() {
        const std::lock_guard<std::mutex> hold(lock);
        return seen.size();
    }

    // The errors after the first `from` that came on a connection other than the host's own.
    std::vector<SeenError> pluginErrorsSince(size_t from) {
        const std::lock_guard<std::mutex> hold(lock);
        std::vector<SeenError> plugin;
        for (size_t i = from; i < seen.size(); ++i)
            if (ownConnections.count(seen[i].display) == 0) plugin.push_back(seen[i]);
        return plugin;
    }

    // The errors after the first `from` that came on `display`.
    size_t countOn(Display* display, size_t from) {
        const std::lock_guard<std::mutex> hold(lock);
        size_t n = 0;
        for (size_t i = from; i < seen.size(); ++i) n += seen[i].display == display ? 1 : 0;
        return n;
    }
};

std::string describe(const std::vector<SeenError>& errors) {
    std::ostringstream text;
    text << errors.size() << " of the plug-in's X errors reached the host's handler";
    for (size_t i = 0; i < errors.size() && i < 8; ++i)
        text << " (error " << errors[i].code << ", request " << errors[i].request << ")";
    return text.str();
}

void expectNone(const std::vector<SeenError>& pluginErrors) {
    EXPECT_TRUE(pluginErrors.empty()) << describe(pluginErrors);
}

bool moduleIsLoaded() {
    void* module = ::dlopen(VK_PLUGIN_MODULE, RTLD_LAZY | RTLD_NOLOAD);
    if (module != nullptr) ::dlclose(module);
    return module != nullptr;
}

// A request on a window that no longer exists, on one of the host's own connections:
// an error that the host's handler must see, and that comes back before this returns.
void provokeOwnError(Display* display) {
    const ::Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, gone, &root, &parent, &children, &count) != 0 && children != nullptr) XFree(children);
    XSync(display, False);
}

// The host's handler, as its toolkit installs it when it opens its display: before any
// plug-in is loaded, and for good. The module is loaded only after this.
bool hostHandlerBeforeTheModule() {
    static const bool installed = [] {
        if (moduleIsLoaded()) return false;
        XSetErrorHandler(HostHandler::record);
        return true;
    }();
    return installed;
}

struct PluginXErrors : ::testing::Test {
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    NativeDisplay display;

    void SetUp() override {
        if (!display.isOpen()) GTEST_SKIP() << "needs an X display";
        if (!hostHandlerBeforeTheModule()) GTEST_SKIP() << "run alone: the module was loaded before the host's handler";
        HostHandler::get().addOwn(display.display);
        // The host's own framework draws on a connection of its own.
        HostHandler::get().addOwn(juce::XWindowSystem::getInstance()->getDisplay());
        ASSERT_TRUE(findModuleType(format, types));
    }

    // A new instance with its editor open on the desktop, once its panel shows.
    void openTrack(Track& track, int x, int y) {
        juce::String error;
        track.plugin = format.createInstanceFromDescription(*types[0], kHostRate, kHostBlock, error);
        ASSERT_NE(track.plugin, nullptr) << error;
        ASSERT_TRUE(openOnDesktop(track, x, y));
        ASSERT_TRUE(pumpUntil(
            [&] {
                const NativeWindow panel = panelWindow(display, track);
                return panel != hostWindow(track) && display.capture(panel).isValid();
            },
            kAnswerMs))
            << "the panel never showed";
        pump(300);
    }

    // Moves a window of the host's own, as a user drags one across the screen while an
    // editor closes: the module hears of it through the root window.
    void nudge(Track& track) {
        const auto at = track.editor->getScreenPosition();
        track.editor->setTopLeftPosition(at.x + 1, at.y);
        track.editor->setTopLeftPosition(at);
    }
};

// The focus on the innermost of a deep chain of mapped windows; the chain's top window, or
// none when the focus could not be put there. The framework answers a focus-out message by
// asking the server where the focus is and then walking up the parents of that window, one
// request each: a deep chain makes a long walk.
::Window focusOnDeepChain(Display* display) {
    constexpr int kDepth = 1000;
    const ::Window top = XCreateSimpleWindow(display, DefaultRootWindow(display), 1300, 1000, 8, 8, 0, 0, 0);
    ::Window inner = top;
    for (int level = 0; level < kDepth; ++level) {
        inner = XCreateSimpleWindow(display, inner, 0, 0, 8, 8, 0, 0, 0);
        XMapWindow(display, inner);
    }
    XMapWindow(display, top);
    XSync(display, False);
    XSetInputFocus(display, inner, RevertToParent, CurrentTime);
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    if (focused == inner) return top;
    XDestroyWindow(display, top);
    XSync(display, False);
    return 0;
}

// Sends the framework's window the host's XEmbed word that it lost the focus.
void sendFocusOut(Display* display, NativeWindow to) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = XInternAtom(display, "_XEMBED", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 5;  // XEMBED_FOCUS_OUT
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

// How a second track's editor closes while the first stays open and repaints.
struct Close {
    const char* name;
    bool hostWindowGoesFirst;  // the host destroys its window, then removes the view
    bool windowMoves;          // a window of the host's moves meanwhile
};

const Close closes[] = {
    {"the host's window destroyed before the view is removed", true, false},
    {"the host's window destroyed first while a window moves", true, true},
    {"the view removed first", false, false},
    {"the view removed first while a window moves", false, true},
};

TEST_F(PluginXErrors, ClosingEditorsHandsTheHostNoneOfThePluginsErrors) {
    HostHandler& host = HostHandler::get();
    const size_t start = host.count();
    Track staying;
    ASSERT_NO_FATAL_FAILURE(openTrack(staying, 0, 0));
    {
        SCOPED_TRACE("while the first editor opened");
        expectNone(host.pluginErrorsSince(start));
    }

    for (const Close& close : closes) {
        SCOPED_TRACE(close.name);
        size_t before = host.count();
        Track closing;
        // The staying panel's DICE ALL sits left of where the closing one starts.
        ASSERT_NO_FATAL_FAILURE(openTrack(closing, 700, 60));
        {
            SCOPED_TRACE("while the second editor opened");
            expectNone(host.pluginErrorsSince(before));
        }
        before = host.count();
        if (close.hostWindowGoesFirst) {
            closing.editor->removeFromDesktop();
            if (close.windowMoves) nudge(staying);
            pump(100);
        } else if (close.windowMoves) {
            nudge(staying);
        }
        closing.editor.reset();
        pump(200);
        if (close.windowMoves) nudge(staying);
        closing.plugin.reset();
        pump(300);
        expectNone(host.pluginErrorsSince(before));
        EXPECT_TRUE(dicesOnClick(display, staying)) << "the remaining editor no longer answers";
    }

    {
        SCOPED_TRACE("focus-out while the focus sits on a window that vanishes");
        // On a connection of the test's own, used by one thread at a time: a thread destroys
        // the chain a random moment after the message went out, while the host's loop runs
        // and the module walks. In many of the rounds the chain is gone before the walk ends.
        NativeDisplay chains;
        ASSERT_TRUE(chains.isOpen());
        host.addOwn(chains.display);
        const size_t before = host.count();
        const NativeWindow panel = panelWindow(display, staying);
        std::mt19937 random(7);
        for (int round = 0; round < 16; ++round) {
            const ::Window top = focusOnDeepChain(chains.display);
            ASSERT_NE(top, ::Window{0}) << "the focus could not be put on the chain";
            const auto pause = std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 150)(random));
            sendFocusOut(display.display, panel);
            auto destroyed = std::async(std::launch::async, [&chains, top, pause] {
                std::this_thread::sleep_for(pause);
                XDestroyWindow(chains.display, top);
                XSync(chains.display, False);
            });
            pump(300);
            destroyed.get();
        }
        pump(100);
        expectNone(host.pluginErrorsSince(before));
        EXPECT_TRUE(dicesOnClick(display, staying)) << "the editor no longer answers";
    }

    {
        // With no editor left the module's own thread serves its connection again, and it
        // reads whatever the last close left queued.
        SCOPED_TRACE("the last editor closed right after the host destroyed its window");
        const size_t before = host.count();
        staying.editor->removeFromDesktop();
        staying.editor.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        pump(100);
        staying.plugin.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        expectNone(host.pluginErrorsSince(before));
    }
    expectNone(host.pluginErrorsSince(start));
}

// The host's own errors reach its handler, and its traps, as before the module came, and
// after it has gone.
TEST_F(PluginXErrors, TheHostsOwnErrorsStillReachItsHandlerAfterTheModuleGoes) {
    HostHandler& host = HostHandler::get();
    const size_t start = host.count();
    Track track;
    ASSERT_NO_FATAL_FAILURE(openTrack(track, 0, 0));

    size_t before = host.count();
    provokeOwnError(display.display);
    EXPECT_EQ(host.countOn(display.display, before), 1u) << "with an editor open";

    // A trap of the host's pushed on top and popped again, as a toolkit does around requests
    // that may fail: the trap takes the error, then the handler is the host's again.
    static int trapped = 0;
    const XErrorHandler trap = [](Display*, XErrorEvent*) {
        ++trapped;
        return 0;
    };
    trapped = 0;
    before = host.count();
    const XErrorHandler underneath = XSetErrorHandler(trap);
    provokeOwnError(display.display);
    EXPECT_EQ(XSetErrorHandler(underneath), trap) << "the trap was no longer in place";
    EXPECT_EQ(underneath, &HostHandler::record) << "the host's handler was no longer in place";
    EXPECT_EQ(trapped, 1);
    EXPECT_EQ(host.countOn(display.display, before), 0u) << "the trap's error went past it";
    before = host.count();
    provokeOwnError(display.display);
    EXPECT_EQ(host.countOn(display.display, before), 1u) << "after the trap was popped";

    // Every instance closed and the module unloaded, as a host does when its project closes.
    track.editor.reset();
    pump(200);
    track.plugin.reset();
    pump(200);
    ASSERT_TRUE(moduleIsLoaded());
    types.clear();
    juce::DeletedAtShutdown::deleteAll();
    EXPECT_FALSE(moduleIsLoaded()) << "the module is still loaded";

    before = host.count();
    provokeOwnError(display.display);
    EXPECT_EQ(host.countOn(display.display, before), 1u) << "after the module was unloaded";
    const XErrorHandler last = XSetErrorHandler(HostHandler::record);
    EXPECT_EQ(last, &HostHandler::record) << "something else is the process's handler";
    expectNone(host.pluginErrorsSince(start));
}

}  // namespace
}  // namespace vk::test
