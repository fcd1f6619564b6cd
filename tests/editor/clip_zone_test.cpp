// The reference clip zone: the drop rules, what a load does to the song and the help, the
// menu and its callback after the editor is gone, and the zone's picture.
#include <juce_audio_basics/juce_audio_basics.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "editor/display_model.h"
#include "editor/layout.h"
#include "editor/ui/knob.h"
#include "common/midi_clip.h"
#include "common/temp_folder.h"
#include "display_needed.h"
#include "editor_fixture.h"
#include "quiet_x_errors.h"

namespace vk::test {
namespace {

// MIDI files written with the framework's writer into a folder of this test process.
struct MidiFolder : TempFolder {
    MidiFolder() : TempFolder("vk-clip-zone") {}

    // One quarter note per pitch, one after the other.
    juce::File midi(const juce::String& name, std::initializer_list<int> pitches) const {
        return writeQuarterNotes(dir.getChildFile(name), pitches);
    }
    juce::File text(const juce::String& name) const {
        juce::File f = dir.getChildFile(name);
        f.replaceWithText("not a MIDI file");
        return f;
    }
    juce::String path(const juce::String& name) const { return dir.getChildFile(name).getFullPathName(); }
};

// A minor, the default song's key: loading it changes no key.
const std::initializer_list<int> kInKey = {57, 60, 64, 62, 65, 67};

class ClipZone : public EditorFixture {
protected:
    void drop(const juce::StringArray& names) { editor->filesDropped(names, 700, 450); }
    void move(float x, float y) { editor->mouseMove(mouseEvent(*editor, {x, y}, {x, y})); }
    int follow(int part) const { return song().parts[part].follow; }

    // Pixels of the clip zone in the pad's green, and in bright cream.
    struct ZoneInk {
        int green = 0;
        int cream = 0;
    };
    ZoneInk zoneInk() {
        const auto image = snapshot();
        ZoneInk ink;
        const auto zone = layout::kClipZone.rect();
        for (int y = zone.getY(); y < zone.getBottom(); ++y)
            for (int x = zone.getX(); x < zone.getRight(); ++x) {
                const auto c = image.getPixelAt(x, y);
                if (c.getGreen() > c.getRed() + 40 && c.getGreen() > 120) ++ink.green;
                if (c.getRed() > 110 && c.getBlue() > 100 && std::abs(c.getRed() - c.getGreen()) < 20) ++ink.cream;
            }
        return ink;
    }

    MidiFolder files;
};

TEST_F(ClipZone, DropTakesTheFirstMidiName) {
    EXPECT_TRUE(editor->isInterestedInFileDrag({"/x/Song.MID"}));
    EXPECT_TRUE(editor->isInterestedInFileDrag({"/x/a.txt", "/x/b.MiDi"}));
    EXPECT_FALSE(editor->isInterestedInFileDrag({"/x/a.txt", "/x/b.wav", "/x/midi", "/x/c.mid.txt"}));
    EXPECT_FALSE(editor->isInterestedInFileDrag({}));

    struct Case {
        const char* name;
        juce::StringArray dropped;
        const char* loaded;
    };
    files.midi("Song.MID", kInKey);
    files.text("a.txt");
    files.midi("b.midi", kInKey);
    files.midi("first.mid", kInKey);
    files.midi("second.mid", {60, 62});
    const Case cases[] = {
        {"upper-case extension", {files.path("Song.MID")}, "Song"},
        {"a text file before a MIDI file", {files.path("a.txt"), files.path("b.midi")}, "b"},
        {"two MIDI files", {files.path("first.mid"), files.path("second.mid")}, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proc->clearClip();
        drop(c.dropped);
        EXPECT_EQ(proc->clipName, c.loaded);
        EXPECT_FALSE(proc->clip.empty());
    }
    EXPECT_EQ(proc->clip.size(), kInKey.size());  // "first", not "second"
}

TEST_F(ClipZone, GoodFileFollowsTheClipInACommitOfItsOwn) {
    proc->selPart = kBass;
    const int32_t before = proc->songVersion.load();
    drop({files.midi("Hook In A.mid", kInKey).getFullPathName()});
    EXPECT_EQ(proc->clipName, "Hook In A");
    EXPECT_EQ(follow(kBass), kFollowClip);
    EXPECT_EQ(follow(kMelody), kFollowFree);
    EXPECT_EQ(follow(kPad), kFollowFree);
    // The clip lies in the song's key, so the load commits nothing and the mode is one commit.
    EXPECT_EQ(proc->songVersion.load(), before + 1);
    EXPECT_EQ(impl().helpKey, "drop");
    EXPECT_EQ(impl().helpCaption, "CLIP LOADED");
    ASSERT_TRUE(impl().helpValueText);
    EXPECT_EQ(impl().helpValueText(), "Hook In A");
    EXPECT_TRUE(impl().dirty);
    EXPECT_FALSE(impl().dragHover);

    // A clip in another key moves the song first; the mode follows in a second commit.
    proc->selPart = kPad;
    const int32_t second = proc->songVersion.load();
    drop({files.midi("Sharp.mid", {66, 68, 70, 71, 73, 75, 77, 66, 73}).getFullPathName()});
    EXPECT_NE(song().key, 9);
    EXPECT_EQ(follow(kPad), kFollowClip);
    EXPECT_EQ(proc->songVersion.load(), second + 2);
    // The value line reads the clip's name when it paints.
    EXPECT_EQ(impl().helpValueText(), "Sharp");
}

TEST_F(ClipZone, BadFileChangesNothing) {
    drop({files.midi("Kept.mid", kInKey).getFullPathName()});
    proc->selPart = kBass;
    juce::File folder = files.dir.getChildFile("folder.mid");
    folder.createDirectory();
#ifndef _WIN32
    juce::File locked = files.midi("locked.mid", kInKey);
    locked.setReadOnly(true);
    ::chmod(locked.getFullPathName().toRawUTF8(), 0);
#endif

    juce::StringArray bad = {files.text("text.mid").getFullPathName(), folder.getFullPathName(),
                             files.path("gone.mid"), files.midi("empty.mid", {}).getFullPathName()};
    // Root reads any file, so the locked file only counts for other users; Windows has no
    // unreadable file of a user's own (a read-only one can still be read).
#ifndef _WIN32
    if (::geteuid() != 0) bad.add(locked.getFullPathName());
#endif
    for (const auto& name : bad) {
        SCOPED_TRACE(name);
        const int32_t version = proc->songVersion.load();
        drop({name});
        EXPECT_EQ(impl().helpKey, "drop");
        EXPECT_EQ(impl().helpCaption, "NOT A MIDI FILE");
        EXPECT_FALSE(impl().helpValueText);
        EXPECT_EQ(proc->clipName, "Kept");
        EXPECT_EQ(proc->clip.size(), kInKey.size());
        EXPECT_EQ(follow(kBass), kFollowFree);
        EXPECT_EQ(proc->songVersion.load(), version);
    }
    // The chooser's path takes a file the same way.
    impl().loadClipFromFile(folder);
    EXPECT_EQ(impl().helpCaption, "NOT A MIDI FILE");
    EXPECT_EQ(proc->clipName, "Kept");
}

TEST_F(ClipZone, DropOfNoMidiNameOnlyClearsTheHover) {
    editor->fileDragEnter({files.path("a.mid")}, 10, 10);
    EXPECT_TRUE(impl().dragHover);
    drop({files.text("a.txt").getFullPathName()});
    EXPECT_FALSE(impl().dragHover);
    EXPECT_TRUE(proc->clip.empty());
    EXPECT_NE(impl().helpKey, "drop");

    editor->fileDragEnter({files.path("a.mid")}, 10, 10);
    editor->fileDragExit({files.path("a.mid")});
    EXPECT_FALSE(impl().dragHover);
}

TEST_F(ClipZone, HoverTintsTheZone) {
    auto zoneLevel = [this] {
        const auto image = snapshot();
        return image.getPixelAt(1010, 224).getRed();  // a corner, clear of the texts
    };
    const int plain = zoneLevel();
    editor->fileDragEnter({files.path("a.mid")}, 10, 10);
    EXPECT_GT(zoneLevel(), plain + 10);
    editor->fileDragExit({files.path("a.mid")});
    EXPECT_EQ(zoneLevel(), plain);
}

TEST_F(ClipZone, MenuOffersRemoveOnlyWithAClip) {
    auto removeEnabled = [this] {
        juce::PopupMenu menu = impl().clipMenu();
        juce::PopupMenu::MenuItemIterator it(menu);
        juce::StringArray texts;
        bool enabled = false;
        while (it.next()) {
            const auto& item = it.getItem();
            texts.add(item.text);
            if (item.itemID == 2) enabled = item.isEnabled;
        }
        EXPECT_EQ(texts, juce::StringArray({"Choose a MIDI file...", "Remove the clip"}));
        return enabled;
    };
    EXPECT_FALSE(removeEnabled());
    drop({files.midi("c.mid", kInKey).getFullPathName()});
    EXPECT_TRUE(removeEnabled());
}

TEST_F(ClipZone, RemovingTheClipKeepsTheFollowMode) {
    tick();
    const ZoneInk empty = zoneInk();
    EXPECT_EQ(empty.green, 0);
    EXPECT_GT(empty.cream, 20);  // DROP MIDI / CLIP HERE

    drop({files.midi("Loop.mid", kInKey).getFullPathName()});
    ASSERT_EQ(follow(kMelody), kFollowClip);
    save(snapshot(), "editor_clip_loaded.png");
    EXPECT_GT(zoneInk().green, 20);  // CLIP and the name in the pad's green

    impl().dirty = false;
    impl().clipMenuResult(2);
    EXPECT_TRUE(proc->clip.empty());
    EXPECT_TRUE(proc->clipName.isEmpty());
    EXPECT_EQ(proc->clipBeats, 0.0);
    EXPECT_EQ(follow(kMelody), kFollowClip);
    EXPECT_TRUE(impl().dirty);
    const ZoneInk after = zoneInk();
    EXPECT_EQ(after.green, 0);
    EXPECT_EQ(after.cream, empty.cream);
    const auto lines = summaryLines(song(), kMelody, proc->clip.empty(), 0, impl().stepsPerPage());
    EXPECT_EQ(lines[3], "FOLLOWS CLIP (NONE LOADED)");

    // A dismissed menu does nothing.
    impl().clipMenuResult(0);
    EXPECT_TRUE(proc->clip.empty());
}

TEST_F(ClipZone, PressInTheZoneOpensTheMenu) {
    VK_SKIP_WITHOUT_DISPLAY();
    ignoreXErrors();
    juce::PopupMenu::dismissAllActiveMenus();
    editor->mouseDown(mouseEvent(*editor, {20.0f, 20.0f}, {20.0f, 20.0f}));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    editor->mouseDown(mouseEvent(*editor, {1100.0f, 250.0f}, {1100.0f, 250.0f}));
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F(ClipZone, ChooseKeepsOneChooser) {
    VK_SKIP_WITHOUT_DISPLAY();
    ignoreXErrors();
    impl().clipMenuResult(1);
    ASSERT_NE(impl().chooser, nullptr);
    const auto* first = impl().chooser.get();
    impl().clipMenuResult(1);
    EXPECT_NE(impl().chooser.get(), first);
    // The editor goes with its chooser still open (TearDown).
}

TEST_F(ClipZone, MenuCallbackAfterTheEditorClosedDoesNothing) {
    drop({files.midi("Stays.mid", kInKey).getFullPathName()});
    if (auto* knob = find<ui::Knob>("gate"); knob != nullptr && knob->onHover) knob->onHover();
    move(1100.0f, 250.0f);
    auto callback = impl().clipMenuCallback();
    editor.reset();
    callback(2);
    callback(1);
    EXPECT_EQ(proc->clipName, "Stays");
    EXPECT_FALSE(proc->clip.empty());
}

TEST_F(ClipZone, HelpFollowsThePointerOverTheZone) {
    move(1100.0f, 250.0f);
    EXPECT_EQ(impl().helpKey, "drop");
    EXPECT_EQ(impl().helpCaption, "REFERENCE CLIP");
    ASSERT_TRUE(impl().helpValueText);
    EXPECT_TRUE(impl().helpValueText().isEmpty());
    drop({files.midi("Named.mid", kInKey).getFullPathName()});
    move(1009.0f, 223.0f);  // a load's help stays while the pointer is in the zone
    EXPECT_EQ(impl().helpCaption, "CLIP LOADED");
    move(1156.0f, 250.0f);  // just outside
    EXPECT_TRUE(impl().helpKey.isEmpty());
    // Another control's help is not the zone's to clear.
    impl().setHelp("roll", "SEQUENCE", {});
    move(20.0f, 20.0f);
    EXPECT_EQ(impl().helpKey, "roll");
    move(1155.9f, 279.9f);
    EXPECT_EQ(impl().helpKey, "drop");
    EXPECT_EQ(impl().helpValueText(), "Named");
}

TEST_F(ClipZone, PanelIsOpaqueWithoutItsImages) {
    impl().faceImage = juce::Image();
    impl().labelLayer = juce::Image();
    juce::Image image(juce::Image::ARGB, VelkoraEditor::kWidth, VelkoraEditor::kHeight, true);
    {
        juce::Graphics g(image);
        editor->paint(g);
    }
    for (auto at : {juce::Point<int>(0, 0), juce::Point<int>(700, 470), juce::Point<int>(1399, 899)}) {
        const auto c = image.getPixelAt(at.x, at.y);
        EXPECT_EQ(c.getAlpha(), 255);
        EXPECT_LT(c.getBrightness(), 0.15f);
    }
}

TEST(BarReadout, BarOfTheKnobPage) {
    struct Case {
        int page, perPage, stepsPerBar, bar;
    };
    const Case cases[] = {
        {2, 16, 16, 3},   // 1/16
        {1, 16, 8, 3},    // 1/8: two bars a page
        {1, 16, 32, 1},   // 1/32: half a bar a page
        {2, 12, 24, 2},   // 1/16 triplet
        {15, 16, 16, 16}, // the last page of 16 bars on 1/16
        {0, 12, 12, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(pageStartBar(c.page, c.perPage, c.stepsPerBar), c.bar) << c.page;
}

}  // namespace
}  // namespace vk::test
