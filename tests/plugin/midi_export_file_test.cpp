// Export files on disk: the private folder, whole replacement, refused links and
// owners, and the processor's own export with its host parameters.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "midi_export_fixture.h"
#include "plugin/midi_export.h"
#include "plugin/processor.h"

using vk::test::bytesOf;
using vk::test::on;
using vk::test::silentSong;

namespace {

// A parent folder of our own standing in for the shared temporary folder.
// Tests run in parallel processes: each folder is named after its process.
int folderCount = 0;

// Each instance makes its own folder under the system temporary folder, named from the process id
// and a counter that rises on every construction, so parallel test processes and several instances
// within one test never share a path. `folder` is the "Velkora" child that the export is expected
// to create inside `dir`. The destructor removes the whole tree even when an assertion has already
// ended the test.
struct ExportParent {
    juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("vk-export-test-" + juce::String(::getpid()) + "-" + juce::String(++folderCount));
    juce::File folder = dir.getChildFile("Velkora");
    ExportParent() { dir.createDirectory(); }
    ~ExportParent() { dir.deleteRecursively(); }
};

// One MELODY note at step 0 and one BASS note at step 4, so both single-part and all-parts exports
// have something to write.
std::unique_ptr<vk::Song> smallSong() {
    auto song = silentSong();
    on(*song, vk::kMelody, 0);
    on(*song, vk::kBass, 4);
    return song;
}

TEST(MidiExportFile, WritesTheRenderedBytesIntoAPrivateFolder) {
    ExportParent parent;
    auto song = smallSong();
    const vk::PlayParams params;
    // writeMidiClip is given only the parent folder and must create the Velkora folder itself. It
    // returns the full path of the file it wrote, and the later tests show it returns an empty
    // string on any refusal.
    const juce::String path = vk::writeMidiClip(*song, params, vk::kAllParts, parent.dir);
    ASSERT_TRUE(path.isNotEmpty());
    EXPECT_EQ(juce::File(path), parent.folder.getChildFile(vk::midiClipFileName(*song, vk::kAllParts)));
    juce::MemoryBlock written;
    ASSERT_TRUE(juce::File(path).loadFileAsData(written));
    // bytesOf renders the same clip and writes it as a type 1 file in memory, so this requires the
    // file on disk to hold exactly the rendered bytes.
    EXPECT_EQ(written, bytesOf(*song, params, vk::kAllParts));

    struct stat st {};
    // lstat rather than stat, so the mode checked is that of the folder entry itself; 0700 means
    // only the owner may read, write or enter it.
    ASSERT_EQ(::lstat(parent.folder.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Twice: the same name and the same bytes, and no temporary file left behind.
    EXPECT_EQ(vk::writeMidiClip(*song, params, vk::kAllParts, parent.dir), path);
    juce::MemoryBlock again;
    ASSERT_TRUE(juce::File(path).loadFileAsData(again));
    EXPECT_EQ(again, written);
    // The first count skips hidden entries and the second counts only names starting with a dot,
    // so a leftover dot-named temporary file would push the total above 1.
    EXPECT_EQ(parent.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*") +
                  parent.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, ".*"),
              1);
}

TEST(MidiExportFile, ReplacesAnOldFileWhole) {
    ExportParent parent;
    auto song = smallSong();
    const juce::File target = parent.folder.getChildFile(vk::midiClipFileName(*song, vk::kMelody));
    parent.folder.createDirectory();
    // 100000 zero bytes is far longer than the rendered clip, so a write that only overwrote the
    // start of the old file would leave it too large and fail the size check below.
    juce::MemoryBlock junk(100000, true);
    target.replaceWithData(junk.getData(), junk.getSize());
    ASSERT_EQ(vk::writeMidiClip(*song, vk::PlayParams{}, vk::kMelody, parent.dir), target.getFullPathName());
    EXPECT_EQ(target.getSize(), static_cast<juce::int64>(bytesOf(*song, vk::PlayParams{}, vk::kMelody).getSize()));

    // An empty folder of that name gives way too.
    target.deleteFile();
    // An empty directory now stands at the file's name; the export must still put a regular file
    // there.
    target.createDirectory();
    EXPECT_EQ(vk::writeMidiClip(*song, vk::PlayParams{}, vk::kMelody, parent.dir), target.getFullPathName());
    EXPECT_TRUE(target.existsAsFile());
}

TEST(MidiExportFile, RefusesLinksAndFailuresReturnNoPath) {
    auto song = smallSong();
    const juce::String name = vk::midiClipFileName(*song, vk::kPad);
    // Each case plants one hostile state in a fresh parent before the export runs, and the export
    // must then return no path.
    struct Case {
        const char* name;
        void (*plant)(const ExportParent&, const juce::String& fileName);
    };
    const Case cases[] = {
        {"folder is a link", [](const ExportParent& p, const juce::String&) {
             p.dir.getChildFile("elsewhere").createDirectory();
             p.dir.getChildFile("elsewhere").createSymbolicLink(p.folder, true);
         }},
        {"file is a link", [](const ExportParent& p, const juce::String& fileName) {
             p.folder.createDirectory();
             p.dir.getChildFile("victim").replaceWithText("keep me");
             p.dir.getChildFile("victim").createSymbolicLink(p.folder.getChildFile(fileName), true);
         }},
        {"file is a dangling link", [](const ExportParent& p, const juce::String& fileName) {
             p.folder.createDirectory();
             p.dir.getChildFile("nowhere").createSymbolicLink(p.folder.getChildFile(fileName), true);
         }},
        {"folder is a file", [](const ExportParent& p, const juce::String&) { p.folder.replaceWithText("x"); }},
        {"a folder full of things stands at the name", [](const ExportParent& p, const juce::String& fileName) {
             p.folder.getChildFile(fileName).getChildFile("inner").createDirectory();
         }},
        {"parent missing", [](const ExportParent& p, const juce::String&) { p.dir.deleteRecursively(); }},
    };
    // A new ExportParent for every case, so what one case planted cannot affect the next.
    for (const Case& c : cases) {
        ExportParent parent;
        c.plant(parent, name);
        EXPECT_TRUE(vk::writeMidiClip(*song, vk::PlayParams{}, vk::kPad, parent.dir).isEmpty()) << c.name;
        // "elsewhere" is the target of the folder link in the first case; nothing written there
        // shows the export did not follow that link.
        EXPECT_FALSE(parent.dir.getChildFile("elsewhere").getChildFile(name).exists()) << c.name;
        // "victim" exists only in the file-link case, and its text must come through unchanged.
        if (parent.dir.getChildFile("victim").exists())
            EXPECT_EQ(parent.dir.getChildFile("victim").loadFileAsString(), juce::String("keep me")) << c.name;
        // The dangling link points at "nowhere"; if the export followed it, a file would appear
        // there.
        EXPECT_FALSE(parent.dir.getChildFile("nowhere").exists()) << c.name;
    }
    ExportParent parent;
    // Part indices 3 and -2 lie outside the valid parts, and both must give an empty path without
    // any planting.
    EXPECT_TRUE(vk::writeMidiClip(*song, vk::PlayParams{}, 3, parent.dir).isEmpty());
    EXPECT_TRUE(vk::writeMidiClip(*song, vk::PlayParams{}, -2, parent.dir).isEmpty());
}

TEST(MidiExportFile, RefusesWhatAnotherUserOwns) {
    // Only root can give files to another user with chown, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "needs to hand files to another user";
    auto song = smallSong();
    const juce::String name = vk::midiClipFileName(*song, vk::kBass);
    const uid_t other = 65534;  // nobody
    {
        ExportParent parent;
        parent.folder.createDirectory();
        // A Velkora folder owned by someone else must be refused, with no file created inside it.
        ASSERT_EQ(::chown(parent.folder.getFullPathName().toRawUTF8(), other, other), 0);
        EXPECT_TRUE(vk::writeMidiClip(*song, vk::PlayParams{}, vk::kBass, parent.dir).isEmpty());
        EXPECT_FALSE(parent.folder.getChildFile(name).exists());
    }
    {
        ExportParent parent;
        parent.folder.createDirectory();
        const juce::File planted = parent.folder.getChildFile(name);
        planted.replaceWithText("theirs");
        // An existing target file owned by someone else must be refused, and its contents left as
        // they were.
        ASSERT_EQ(::chown(planted.getFullPathName().toRawUTF8(), other, other), 0);
        EXPECT_TRUE(vk::writeMidiClip(*song, vk::PlayParams{}, vk::kBass, parent.dir).isEmpty());
        EXPECT_EQ(planted.loadFileAsString(), juce::String("theirs"));
    }
}

// The processor's export: its own song and the host parameters as they stand.
TEST(ProcessorExport, WritesTheSongWithTheHostParameters) {
    juce::ScopedJuceInitialiser_GUI juce;
    auto proc = std::make_unique<VelkoraProcessor>();
    ExportParent parent;
    // exportMidiClip takes no folder, so TMPDIR is pointed at parent.dir to make the file land
    // where the path check below looks. The old value is copied into a std::string first, because
    // the pointer returned by getenv may no longer be valid after setenv.
    const char* oldTemp = std::getenv("TMPDIR");
    const std::string keep = oldTemp ? oldTemp : "";
    ::setenv("TMPDIR", parent.dir.getFullPathName().toRawUTF8(), 1);

    // The host parameter works in a 0..1 range, so each plain value is converted with the
    // parameter's own mapping before being set.
    auto set = [&](const char* id, float value) {
        auto* p = proc->apvts.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    };
    set("b_oct", 2.0f);
    set("b_on", 0.0f);  // muted, still written
    set("transpose", -3.0f);
    vk::PlayParams params;
    // updatePlayParams copies the current parameters into params; the octave check confirms the
    // settings reached it before the export runs.
    proc->updatePlayParams(params);
    ASSERT_EQ(params.part[vk::kBass].octave, 2);

    const juce::String path = proc->exportMidiClip(vk::kBass);
    // Part 7 is out of range, so this export must return an empty path.
    const juce::String none = proc->exportMidiClip(7);
    // TMPDIR is restored before any ASSERT, since a failing ASSERT returns from the test early and
    // would otherwise leave it changed.
    if (oldTemp) ::setenv("TMPDIR", keep.c_str(), 1); else ::unsetenv("TMPDIR");

    ASSERT_TRUE(path.isNotEmpty());
    EXPECT_EQ(juce::File(path), parent.folder.getChildFile(vk::midiClipFileName(proc->song(), vk::kBass)));
    juce::MemoryBlock written;
    ASSERT_TRUE(juce::File(path).loadFileAsData(written));
    EXPECT_EQ(written, bytesOf(proc->song(), params, vk::kBass));
    // The bytes must differ from a render with default parameters, showing the export used the
    // host parameters and not defaults.
    EXPECT_NE(written, bytesOf(proc->song(), vk::PlayParams{}, vk::kBass));
    EXPECT_TRUE(none.isEmpty());
}

}  // namespace
