// Export files on Windows: the folder under the temporary folder, whole replacement through
// a temporary file, what stands in the way, refused names, and the processor's own export.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include <windows.h>

#include "midi_export_fixture.h"
#include "plugin/export_folder.h"
#include "plugin/midi_export.h"
#include "plugin/processor.h"

using vk::test::bytesOf;

namespace {

// A parent folder of our own standing in for the temporary folder.
struct ExportParent {
    // Each fixture gets its own directory, named with a fresh Uuid under the real temporary
    // folder, so the per-case fixtures in the loop below never see what an earlier case planted or
    // wrote.
    juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("vk-export-test-" + juce::Uuid().toString());
    // Only a path: nothing here creates it, so writeFileWhole makes it unless a case plants
    // something at this name first.
    juce::File folder = dir.getChildFile("Velkora");
    ExportParent() { dir.createDirectory(); }
    // The recursive delete takes the folder and everything planted or written under it, whatever a
    // case left behind.
    ~ExportParent() { dir.deleteRecursively(); }

    // Counts directories as well as files, so a leftover temporary file or folder from a
    // replacement would raise the count.
    int entriesInFolder() const { return folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"); }
};

juce::MemoryBlock bytes(size_t size, char fill) {
    juce::MemoryBlock b(size);
    b.fillWith(static_cast<juce::uint8>(fill));
    return b;
}

juce::MemoryBlock contentOf(const juce::File& f) {
    juce::MemoryBlock b;
    f.loadFileAsData(b);
    return b;
}

TEST(ExportFolderWindows, WritesAndReplacesWholeLeavingNoTemporaryFile) {
    ExportParent parent;
    const juce::String path = vk::writeFileWhole(parent.dir, "Velkora", "a.mid", bytes(100000, 'x'));
    ASSERT_TRUE(path.isNotEmpty());
    EXPECT_EQ(juce::File(path), parent.folder.getChildFile("a.mid"));
    EXPECT_EQ(contentOf(juce::File(path)), bytes(100000, 'x'));

    // A shorter file replaces the longer one: nothing of the old one is left at its end.
    EXPECT_EQ(vk::writeFileWhole(parent.dir, "Velkora", "a.mid", bytes(10, 'y')), path);
    EXPECT_EQ(contentOf(juce::File(path)), bytes(10, 'y'));
    // One entry after two writes: replacing through a temporary file left nothing beside a.mid.
    EXPECT_EQ(parent.entriesInFolder(), 1);

    // An empty folder of that name gives way to the file.
    const juce::File b = parent.folder.getChildFile("b.mid");
    ASSERT_TRUE(b.createDirectory());
    // The returned path is b's own, so the empty directory was removed and the file written in its
    // place.
    EXPECT_EQ(vk::writeFileWhole(parent.dir, "Velkora", "b.mid", bytes(5, 'z')), b.getFullPathName());
    EXPECT_TRUE(b.existsAsFile());
    // Two entries: a.mid from before and the new b.mid.
    EXPECT_EQ(parent.entriesInFolder(), 2);
}

TEST(ExportFolderWindows, WhatCannotBeWrittenReturnsNoPathAndKeepsWhatStands) {
    struct Case {
        const char* what;
        const char* fileName;
        // Captureless lambdas convert to this pointer; each sets up what stands at the target
        // before the write.
        void (*plant)(const ExportParent&);
    };
    const Case cases[] = {
        {"the folder's name is a file", "a.mid", [](const ExportParent& p) { p.folder.replaceWithText("keep me"); }},
        {"a folder full of things stands at the name", "a.mid",
         [](const ExportParent& p) { p.folder.getChildFile("a.mid").getChildFile("inner").createDirectory(); }},
        {"an empty name", "", [](const ExportParent&) {}},
        {"the folder itself", ".", [](const ExportParent& p) { p.folder.createDirectory(); }},
        {"the parent", "..", [](const ExportParent&) {}},
        {"a name that climbs out", "..\\escaped.mid", [](const ExportParent&) {}},
        {"a name with a slash", "sub/escaped.mid", [](const ExportParent& p) { p.folder.getChildFile("sub").createDirectory(); }},
        {"a stream of another file", "a.mid:stream", [](const ExportParent& p) {
             p.folder.createDirectory();
             p.folder.getChildFile("a.mid").replaceWithText("keep me");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportParent parent;
        c.plant(parent);
        EXPECT_TRUE(vk::writeFileWhole(parent.dir, "Velkora", c.fileName, bytes(8, 'n')).isEmpty());
        // No name may land outside the folder, either in the parent or inside the planted sub
        // folder.
        EXPECT_FALSE(parent.dir.getChildFile("escaped.mid").exists());
        EXPECT_FALSE(parent.folder.getChildFile("sub").getChildFile("escaped.mid").exists());
        // When the folder's own name is a planted file, that file is what must survive; otherwise
        // a.mid inside the folder, checked only in the cases that planted it.
        const juce::File kept = parent.folder.existsAsFile() ? parent.folder : parent.folder.getChildFile("a.mid");
        if (kept.existsAsFile()) EXPECT_EQ(kept.loadFileAsString(), juce::String("keep me"));
    }
}

// The processor's export: its own song and the host parameters, into the user's
// temporary folder (TMP).
TEST(ProcessorExportWindows, WritesTheSongWithTheHostParametersIntoTheTemporaryFolder) {
    juce::ScopedJuceInitialiser_GUI juce;
    auto proc = std::make_unique<VelkoraProcessor>();
    ExportParent parent;
    wchar_t oldTemp[MAX_PATH + 1] = {};
    // Returns 0 when TMP is unset, and a length above MAX_PATH when the value did not fit in the
    // buffer.
    const DWORD oldLength = GetEnvironmentVariableW(L"TMP", oldTemp, MAX_PATH + 1);
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", parent.dir.getFullPathName().toWideCharPointer()));
    // Fails early unless the framework takes its temporary folder from TMP; otherwise the export
    // would land elsewhere.
    ASSERT_EQ(juce::File::getSpecialLocation(juce::File::tempDirectory), parent.dir);

    auto* oct = proc->apvts.getParameter("m_oct");
    // convertTo0to1 turns the plain octave of -2 into the normalised value the parameter expects.
    oct->setValueNotifyingHost(oct->convertTo0to1(-2.0f));
    vk::PlayParams params;
    // Params are read after the octave change, so bytesOf below sees the same values the export
    // used.
    proc->updatePlayParams(params);

    const juce::String path = proc->exportMidiClip(vk::kMelody);
    // Restored before any assertion can return early, so TMP never outlives the fixture's deleted
    // directory; a missing or oversized old value deletes the variable instead.
    SetEnvironmentVariableW(L"TMP", oldLength > 0 && oldLength <= MAX_PATH ? oldTemp : nullptr);

    ASSERT_TRUE(path.isNotEmpty());
    EXPECT_EQ(juce::File(path), parent.folder.getChildFile(vk::midiClipFileName(proc->song(), vk::kMelody)));
    const juce::MemoryBlock written = contentOf(juce::File(path));
    EXPECT_EQ(written, bytesOf(proc->song(), params, vk::kMelody));
    // Differs from a file built with default parameters, showing the host parameters really shaped
    // the export.
    EXPECT_NE(written, bytesOf(proc->song(), vk::PlayParams{}, vk::kMelody));
}

}  // namespace
