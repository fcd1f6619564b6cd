// Drag-out: the URI the framework is handed, what a failed export starts, and the own
// drag let go over the panel.
#include <cstring>

#include "common/host_ear.h"
#include "common/midi_clip.h"
#include "common/temp_folder.h"
#include "display_needed.h"
#include "editor/drag_out.h"
#include "editor/ui/key.h"
#include "editor_fixture.h"
#include "quiet_x_errors.h"

namespace vk::test {
namespace {

TEST(DragOutUri, EscapesEverythingButPlainPathCharacters) {
    struct Case {
        const char* path;
        const char* uri;
    };
    const Case cases[] = {
        {"/tmp/Velkora/Velkora All A Minor 16 bars 1.mid", "file:///tmp/Velkora/Velkora%20All%20A%20Minor%2016%20bars%201.mid"},
        {"/tmp/50% off.mid", "file:///tmp/50%25%20off.mid"},
        {"/tmp/a#b?c&d+e.mid", "file:///tmp/a%23b%3Fc%26d%2Be.mid"},
        {"/home/u/Mu-sic_1.~/x.mid", "file:///home/u/Mu-sic_1.~/x.mid"},
    };
    for (const Case& c : cases) EXPECT_EQ(fileUri(c.path), juce::String(c.uri));
    // UTF-8 bytes one by one, so a receiver's decoding gives the name back.
    const juce::String accented = juce::String::fromUTF8("/tmp/caf\xc3\xa9 \xe2\x99\xaf.mid");
    EXPECT_EQ(fileUri(accented), "file:///tmp/caf%C3%A9%20%E2%99%AF.mid");
    for (const Case& c : cases)
        EXPECT_EQ(juce::URL::removeEscapeChars(fileUri(c.path).fromFirstOccurrenceOf("file://", false, false)),
                  juce::String(c.path));
    EXPECT_EQ(juce::URL::removeEscapeChars(fileUri(accented).substring(7)), accented);
}

TEST(DragOutUri, FrameworkKeepsTheUriAsItIs) {
    // The framework's X11 drag adds "file://" only to names without a scheme.
    const juce::String name = externalDragName("/tmp/a b.mid");
#if JUCE_LINUX || JUCE_BSD
    EXPECT_EQ(name, "file:///tmp/a%20b.mid");
    EXPECT_TRUE(name.matchesWildcard("?*://*", false));
#else
    EXPECT_EQ(name, "/tmp/a b.mid");
#endif
}

using DragOut = EditorFixture;

TEST_F(DragOut, ExportedFileIsHandedOverOnce) {
    juce::StringArray handed;
    int starts = 0;
    auto record = [&](const juce::StringArray& names, std::function<void()>) {
        handed = names;
        ++starts;
        return true;
    };
    CarriedFile carried;
    makeDragOut(*proc, -1, record, carried)();
    ASSERT_EQ(starts, 1);
    ASSERT_EQ(handed.size(), 1);
#if JUCE_LINUX || JUCE_BSD
    EXPECT_TRUE(handed[0].contains("%20"));  // "Velkora All A Minor 16 bars ...": spaces escaped
    const juce::String path = juce::URL::removeEscapeChars(handed[0].fromFirstOccurrenceOf("file://", false, false));
#else
    const juce::String path = handed[0];  // the plain path, as the platform's drag takes it
#endif
    EXPECT_TRUE(juce::File(path).existsAsFile());
    EXPECT_EQ(externalDragName(path), handed[0]);

    makeDragOut(*proc, kBass, record, carried)();
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(handed[0].contains("Bass"));
}

TEST_F(DragOut, FailedExportStartsNothing) {
    int starts = 0;
    auto record = [&](const juce::StringArray&, std::function<void()>) { return ++starts > 0; };
    CarriedFile carried;
    for (int part : {3, 7, -2}) makeDragOut(*proc, part, record, carried)();
    EXPECT_EQ(starts, 0);
    // The editor's own drag-out with the framework behind it: nothing to start, no crash.
    impl().makeDragOut(7)();
    // No starter at all.
    makeDragOut(*proc, 0, {}, carried)();
}

// A drag-out from the DRAG MELODY key, started by synthesised mouse events, with the
// framework's drag replaced by one that keeps the end for the test to call.
class DragBack : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        impl().dragStart = [this](const juce::StringArray& names, std::function<void()> ended) {
            carriedName = names[0];
            ends.push_back(std::move(ended));
            return starts;
        };
        editor->filesDropped({writeQuarterNotes(folder.dir.getChildFile("Kept.mid"), {57, 60, 64}).getFullPathName()},
                             700, 450);
        ASSERT_EQ(proc->clipName, "Kept");
        ear = std::make_unique<HostEar>(*proc);
        ear->heard();
    }
    void TearDown() override {
        ear.reset();
        EditorFixture::TearDown();
    }

    // Press, a drag past the key's threshold, release: the file is exported and its drag
    // begins. Returns the exported file's path.
    juce::String dragOut() {
        auto* key = find<ui::Key>("dragMel");
        EXPECT_NE(key, nullptr);
        if (key == nullptr) return {};
        pressDragRelease(*key, {20, 10}, {{20, 30}, {20, 60}});
        const juce::String path = carriedName.startsWith("file://")
                                      ? juce::URL::removeEscapeChars(carriedName.fromFirstOccurrenceOf("file://", false, false))
                                      : carriedName;
        EXPECT_TRUE(juce::File(path).existsAsFile()) << path;
        return path;
    }
    void drop(const juce::StringArray& names) { editor->filesDropped(names, 700, 450); }
    juce::MemoryBlock state() {
        juce::MemoryBlock b;
        proc->getStateInformation(b);
        return b;
    }
    // Everything the drag-back must leave alone, byte for byte.
    struct Kept {
        juce::MemoryBlock state;
        std::unique_ptr<Song> song;
        std::vector<TimedNote> clip;
        juce::String clipName;
        int32_t version;
    };
    Kept kept() { return {state(), std::make_unique<Song>(song()), proc->clip, proc->clipName, proc->songVersion.load()}; }
    void expectUnchanged(const Kept& k) {
        EXPECT_EQ(state(), k.state);
        EXPECT_EQ(std::memcmp(k.song.get(), &song(), sizeof(Song)), 0);
        ASSERT_EQ(proc->clip.size(), k.clip.size());
        EXPECT_EQ(std::memcmp(proc->clip.data(), k.clip.data(), k.clip.size() * sizeof(TimedNote)), 0);
        EXPECT_EQ(proc->clipName, k.clipName);
        EXPECT_EQ(proc->songVersion.load(), k.version);
        EXPECT_EQ(ear->heard(), 0);
    }
    void expectLoaded(const juce::String& path) {
        EXPECT_EQ(proc->clipName, juce::File(path).getFileNameWithoutExtension());
        EXPECT_EQ(song().parts[kMelody].follow, kFollowClip);
        EXPECT_GE(ear->heard(), 1);
    }

    TempFolder folder{"vk-drag-back"};
    std::unique_ptr<HostEar> ear;
    juce::String carriedName;
    std::vector<std::function<void()>> ends;
    bool starts = true;
};

TEST_F(DragBack, TheOwnDragLetGoOverThePanelIsNoClip) {
    const juce::String path = dragOut();
    ASSERT_EQ(ends.size(), 1u);
    const Kept before = kept();
    // The release reached the key before the drop arrives, as on X11: still no clip.
    drop({path});
    expectUnchanged(before);
    EXPECT_FALSE(impl().dragHover);
    // With another MIDI file before it, the names still include the carried one.
    const juce::File other = writeQuarterNotes(folder.dir.getChildFile("Other.mid"), {57, 64});
    drop({other.getFullPathName(), path});
    expectUnchanged(before);

    // Any other file loads meanwhile, as before.
    drop({other.getFullPathName()});
    EXPECT_EQ(proc->clipName, "Other");
    EXPECT_GE(ear->heard(), 1);

    // On X11 the end of a drag let go over the panel comes in before the framework has
    // delivered the drop: the drag still counts until the message loop has come round.
    ends[0]();
    const Kept loaded = kept();
    drop({path});
    expectUnchanged(loaded);
    // Once the drag has ended, the same file dropped from elsewhere is a clip like any.
    deliverPendingMessages();
    drop({path});
    expectLoaded(path);
}

TEST_F(DragBack, OnlyTheEndOfTheDragUnderWayEndsIt) {
    dragOut();
    const juce::String second = dragOut();
    ASSERT_EQ(ends.size(), 2u);
    const Kept before = kept();
    ends[0]();  // a late end of the earlier drag
    deliverPendingMessages();
    drop({second});
    expectUnchanged(before);
    ends[1]();
    deliverPendingMessages();
    drop({second});
    expectLoaded(second);
    // An end that comes after the editor closed finds nothing to end.
    dragOut();
    editor.reset();
    for (auto& end : ends) end();
    deliverPendingMessages();
}

TEST_F(DragBack, ADragThatDidNotStartCarriesNothing) {
    starts = false;
    const juce::String path = dragOut();
    drop({path});
    expectLoaded(path);
}

// A release the system's drag loop swallowed never ends the drag: the next press on the
// panel does, wherever it lands, as the framework delivers it to a window.
TEST_F(DragBack, APressOnThePanelEndsADragWhoseEndNeverCame) {
    VK_SKIP_WITHOUT_DISPLAY();
    ignoreXErrors();
    const juce::String path = dragOut();
    editor->setVisible(true);
    editor->addToDesktop(0);
    auto* peer = editor->getPeer();
    ASSERT_NE(peer, nullptr);
    const Kept before = kept();
    drop({path});
    expectUnchanged(before);
    const auto press = [peer](juce::Point<float> at, juce::ModifierKeys mods, juce::int64 time) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
    };
    // On the roll, a child of the panel, far from any DRAG key.
    const auto time = juce::Time::currentTimeMillis();
    press({600, 300}, juce::ModifierKeys::leftButtonModifier, time);
    press({600, 300}, {}, time + 10);
    drop({path});
    expectLoaded(path);
    editor->removeFromDesktop();
}

}  // namespace
}  // namespace vk::test
