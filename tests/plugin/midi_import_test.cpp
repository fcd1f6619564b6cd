// Reading reference clips from MIDI files built here with the framework's writer.
#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "plugin/midi_import.h"
#include "common/midi_clip.h"
#include "common/temp_folder.h"
#include "plugin/processor.h"

namespace {

// A folder of fixtures that goes with the test.
struct FixtureFolder : vk::test::TempFolder {
    // The folder comes from TempFolder; write puts fixtures straight into its `dir`.
    FixtureFolder() : TempFolder("vk-import-test") {}

    // Replaces any file of that name and returns its handle; whether the write succeeded is not
    // checked.
    juce::File write(const juce::String& name, const juce::MemoryBlock& bytes) const {
        juce::File f = dir.getChildFile(name);
        f.replaceWithData(bytes.getData(), bytes.getSize());
        return f;
    }
};

// An event in ticks: a note-on (velocity above 0), a note-off (velocity -1) or a
// note-on of velocity 0.
struct Ev {
    double tick;
    int pitch;
    int velocity;
    // Channels are 1-based, as JUCE's message constructors take them.
    int channel = 1;
};

// A velocity below 0 makes a true note-off. Anything else, 0 included, makes a note-on, so
// velocity 0 reaches the reader as a note-on of velocity 0.
juce::MidiMessageSequence trackOf(std::initializer_list<Ev> events) {
    juce::MidiMessageSequence seq;
    for (const Ev& e : events) {
        juce::MidiMessage m = e.velocity < 0 ? juce::MidiMessage::noteOff(e.channel, e.pitch)
                                             : juce::MidiMessage::noteOn(e.channel, e.pitch, static_cast<juce::uint8>(e.velocity));
        m.setTimeStamp(e.tick);
        seq.addEvent(m);
    }
    return seq;
}

// Tracks are added in list order and written as a type 1 file at the given resolution.
juce::MemoryBlock fileBytes(std::initializer_list<juce::MidiMessageSequence> tracks, int ticksPerQuarter = 480) {
    juce::MidiFile file;
    file.setTicksPerQuarterNote(ticksPerQuarter);
    for (const auto& t : tracks) file.addTrack(t);
    juce::MemoryOutputStream out;
    file.writeTo(out, 1);
    return out.getMemoryBlock();
}

bool readBytes(const juce::MemoryBlock& bytes, vk::ClipData& clip) {
    juce::MemoryInputStream in(bytes, false);
    return vk::readMidiClip(in, clip);
}

TEST(MidiImport, ClipLengthIsRoundedUpToWholeBars) {
    struct Case {
        const char* name;
        double endTick;  // at 480 ticks per quarter
        double beats;
    };
    const Case cases[] = {
        {"ends at beat 7.5", 7.5 * 480, 8.0},
        {"ends exactly at beat 8", 8.0 * 480, 8.0},
        {"passes the bar line by under 0.01 beat", 8.0 * 480 + 4, 8.0},
        {"ends at beat 8.02", 8.02 * 480 + 0.4, 12.0},
        {"ends by beat 1", 1.0 * 480, 4.0},
    };
    for (const Case& c : cases) {
        vk::ClipData clip;
        ASSERT_TRUE(readBytes(fileBytes({trackOf({{0, 60, 100}, {c.endTick, 60, -1}})}), clip)) << c.name;
        EXPECT_EQ(clip.beats, c.beats) << c.name;
    }
}

TEST(MidiImport, TrackEndCountsTowardsTheLength) {
    auto seq = trackOf({{0, 60, 100}, {480, 60, -1}});
    auto end = juce::MidiMessage::endOfTrack();
    // The notes end at beat 1, but end-of-track at beat 16 sets the length to 16.
    end.setTimeStamp(16 * 480);
    seq.addEvent(end);
    vk::ClipData clip;
    ASSERT_TRUE(readBytes(fileBytes({seq}), clip));
    EXPECT_EQ(clip.beats, 16.0);
}

TEST(MidiImport, NoteLengthsFollowThePairing) {
    struct Case {
        const char* name;
        std::vector<vk::TimedNote> expected;  // start, length, pitch, velocity
        juce::MidiMessageSequence track;
        int ticksPerQuarter;
    };
    // Velocities map to v/127. A lone note-on at tick 480 gets a sixteenth, 0.25 beat. Ten ticks
    // at 960 per quarter is about 0.01 beat but reads as 0.05, the shortest length. In the channel
    // case, the channel 2 off at 480 ends only channel 2's note, which lasts 0.5 beat.
    const Case cases[] = {
        {"no note-off: a sixteenth", {{1.0, 0.25, 60, 100 / 127.0f}}, trackOf({{480, 60, 100}}), 480},
        {"10 ticks at 960: the shortest note", {{0.0, 0.05, 62, 1 / 127.0f}},
         trackOf({{0, 62, 1}, {10, 62, -1}}), 960},
        {"note-on of velocity 0 ends a note and is none", {{0.0, 2.0, 64, 127 / 127.0f}},
         trackOf({{0, 64, 127}, {960, 64, 0}}), 480},
        {"repeated note-on ends the first", {{0.0, 1.0, 67, 90 / 127.0f}, {1.0, 2.0, 67, 80 / 127.0f}},
         trackOf({{0, 67, 90}, {480, 67, 80}, {1440, 67, -1}}), 480},
        {"other channel does not end it", {{0.0, 2.0, 60, 90 / 127.0f}, {0.5, 0.5, 60, 80 / 127.0f}},
         trackOf({{0, 60, 90, 1}, {240, 60, 80, 2}, {480, 60, -1, 2}, {960, 60, -1, 1}}), 480},
    };
    for (const Case& c : cases) {
        vk::ClipData clip;
        ASSERT_TRUE(readBytes(fileBytes({c.track}, c.ticksPerQuarter), clip)) << c.name;
        ASSERT_EQ(clip.notes.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(clip.notes[i].start, c.expected[i].start) << c.name << " note " << i;
            EXPECT_DOUBLE_EQ(clip.notes[i].length, c.expected[i].length) << c.name << " note " << i;
            EXPECT_EQ(clip.notes[i].pitch, c.expected[i].pitch) << c.name << " note " << i;
            EXPECT_EQ(clip.notes[i].velocity, c.expected[i].velocity) << c.name << " note " << i;
        }
    }
}

TEST(MidiImport, TracksKeepFileOrderAndAreNotMerged) {
    const auto first = trackOf({{960, 72, 100}, {1200, 72, -1}});
    const auto second = trackOf({{0, 48, 100, 10}, {480, 48, -1, 10}});
    vk::ClipData clip;
    ASSERT_TRUE(readBytes(fileBytes({first, second}), clip));
    ASSERT_EQ(clip.notes.size(), 2u);
    // Notes are not sorted by start: the first track's note at beat 2 comes before the second
    // track's note at beat 0.
    EXPECT_EQ(clip.notes[0].pitch, 72);  // the later note of the first track comes first
    EXPECT_EQ(clip.notes[1].pitch, 48);  // channel 10 is read too
}

TEST(MidiImport, KeepsTheFirst8192NotesButCountsEveryOne) {
    juce::MidiMessageSequence seq;
    // Notes every 120 ticks, 0.25 beat at 480 per quarter, each 60 ticks long. Note 8191, the last
    // one kept, starts at beat 2047.75, while the length still counts note 9999, which ends at
    // 2499.875 and rounds up to 2500.
    for (int i = 0; i < 10000; ++i) {
        auto on = juce::MidiMessage::noteOn(1, 36 + i % 48, static_cast<juce::uint8>(100));
        on.setTimeStamp(i * 120.0);
        seq.addEvent(on);
        auto off = juce::MidiMessage::noteOff(1, 36 + i % 48);
        off.setTimeStamp(i * 120.0 + 60.0);
        seq.addEvent(off);
    }
    vk::ClipData clip;
    ASSERT_TRUE(readBytes(fileBytes({seq}), clip));
    ASSERT_EQ(clip.notes.size(), static_cast<size_t>(vk::kMaxClipNotes));
    EXPECT_DOUBLE_EQ(clip.notes.back().start, 8191 * 0.25);
    EXPECT_EQ(clip.notes.back().pitch, 36 + 8191 % 48);
    EXPECT_EQ(clip.beats, 2500.0);  // the last of 10000 ends at beat 2499.875
}

// A one-track file whose header and chunk are written here byte for byte.
juce::MemoryBlock rawFile(int division, const std::vector<juce::uint8>& trackData) {
    juce::MemoryOutputStream out;
    out.write("MThd", 4);
    out.writeIntBigEndian(6);
    out.writeShortBigEndian(0);
    out.writeShortBigEndian(1);
    out.writeShortBigEndian(static_cast<short>(division));
    out.write("MTrk", 4);
    out.writeIntBigEndian(static_cast<int>(trackData.size()));
    out.write(trackData.data(), trackData.size());
    return out.getMemoryBlock();
}

TEST(MidiImport, HugeTickValuesStayBounded) {
    // At one tick per quarter, 2000 maximal delta times lie some 5e11 beats out.
    std::vector<juce::uint8> data;
    for (int i = 0; i < 2000; ++i) {
        for (int b : {0xFF, 0xFF, 0xFF, 0x7F}) data.push_back(static_cast<juce::uint8>(b));
        for (int b : {0x90, 40 + i % 40, 0x64}) data.push_back(static_cast<juce::uint8>(b));
    }
    vk::ClipData clip;
    ASSERT_TRUE(readBytes(rawFile(1, data), clip));
    ASSERT_FALSE(clip.notes.empty());
    // Every note must come out finite and within kMaxClipBeats, and the clip length must stay a
    // whole number of 4-beat bars.
    for (const vk::TimedNote& n : clip.notes) {
        ASSERT_TRUE(std::isfinite(n.start) && std::isfinite(n.length));
        ASSERT_GE(n.start, 0.0);
        ASSERT_LE(n.start, vk::kMaxClipBeats);
        ASSERT_LE(n.length, vk::kMaxClipBeats);
    }
    EXPECT_LE(clip.beats, vk::kMaxClipBeats);
    EXPECT_EQ(std::fmod(clip.beats, 4.0), 0.0);
}

TEST(MidiImport, DataBytesAbove127AreBounded) {
    // The reader copies a message's data bytes as they stand, high bit and all.
    const std::vector<juce::uint8> data = {0x00, 0x90, 0x3C, 0x81, 0x00, 0x90, 0xC8, 0x40};
    vk::ClipData clip;
    ASSERT_TRUE(readBytes(rawFile(480, data), clip));
    ASSERT_EQ(clip.notes.size(), 2u);
    // The assertions require the first note's velocity at the top of the range and the second
    // pitch at 127, the highest MIDI note.
    EXPECT_EQ(clip.notes[0].pitch, 60);
    EXPECT_EQ(clip.notes[0].velocity, 1.0f);
    EXPECT_EQ(clip.notes[1].pitch, 127);
}

// Each bad input must return false and leave the pre-filled clip exactly as it was: notes, beats
// and name.
TEST(MidiImport, BadFilesChangeNothing) {
    FixtureFolder fx;
    const auto good = fileBytes({trackOf({{0, 60, 100}, {480, 60, -1}})});

    juce::MidiFile smpte;
    // 25 frames per second with 40 subdivisions, a timecode division rather than ticks per
    // quarter, which the reader must refuse.
    smpte.setSmpteTimeFormat(25, 40);
    smpte.addTrack(trackOf({{0, 60, 100}, {40, 60, -1}}));
    juce::MemoryOutputStream smpteBytes;
    smpte.writeTo(smpteBytes, 1);

    juce::MemoryBlock trailing = good;
    // A valid file followed by extra bytes must be refused as a whole.
    trailing.append("junk", 4);

    const juce::String text = "MIDI notes, honestly\n";
    juce::MemoryBlock controllersOnly;
    {
        juce::MidiMessageSequence seq;
        seq.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100));
        controllersOnly = fileBytes({seq});
    }

    struct Case {
        const char* name;
        juce::File file;
    };
    const Case cases[] = {
        {"SMPTE time", fx.write("smpte.mid", smpteBytes.getMemoryBlock())},
        {"text file named .mid", fx.write("notes.mid", juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()))},
        {"trailing bytes", fx.write("trailing.mid", trailing)},
        {"no note-on", fx.write("cc.mid", controllersOnly)},
        {"only velocity 0", fx.write("zero.mid", fileBytes({trackOf({{0, 60, 0}})}))},
        {"zero division", fx.write("zero-division.mid", rawFile(0, {0x00, 0x90, 0x3C, 0x64}))},
        {"empty file", fx.write("empty.mid", {})},
        {"missing file", fx.dir.getChildFile("missing.mid")},
        {"a folder", fx.dir},
    };
    for (const Case& c : cases) {
        vk::ClipData clip;
        clip.notes = {{1.0, 2.0, 50, 0.5f}};
        clip.beats = 12.0;
        clip.name = "old";
        EXPECT_FALSE(vk::readMidiClip(c.file, clip)) << c.name;
        ASSERT_EQ(clip.notes.size(), 1u) << c.name;
        EXPECT_EQ(clip.notes[0].pitch, 50) << c.name;
        EXPECT_EQ(clip.beats, 12.0) << c.name;
        EXPECT_EQ(clip.name, juce::String("old")) << c.name;
    }
}

TEST(MidiImport, ClipIsNamedAfterTheFile) {
    FixtureFolder fx;
    const auto bytes = fileBytes({trackOf({{0, 60, 100}, {480, 60, -1}})});
    const struct {
        const char* file;
        const char* name;
    } cases[] = {{"groove.take2.mid", "groove.take2"}, {"Bass Line.MIDI", "Bass Line"}, {"plain", "plain"}};
    for (const auto& c : cases) {
        vk::ClipData clip;
        ASSERT_TRUE(vk::readMidiClip(fx.write(c.file, bytes), clip)) << c.file;
        EXPECT_EQ(clip.name, juce::String(c.name));
        EXPECT_EQ(clip.notes.size(), 1u);
        EXPECT_EQ(clip.beats, 4.0);
    }
}

TEST(MidiImport, KeyChangesOnlyForAClipMostlyOutsideTheKey) {
    auto notesOf = [](std::initializer_list<int> pitches) {
        std::vector<vk::TimedNote> n;
        double t = 0.0;
        for (int p : pitches) n.push_back({t++, 1.0, p, 0.8f});
        return n;
    };
    struct Case {
        const char* name;
        std::vector<vk::TimedNote> notes;
        int32_t key, scale;          // the song's
        bool changes;
        int32_t newKey, newScale;
    };
    // Scale 0 is Major and 1 is Minor, as in the file name test. Nine of ten notes in key keeps
    // the key. Two out-of-key notes are too few to decide, so the key stays.
    const Case cases[] = {
        {"C major notes in A Minor fit", notesOf({60, 62, 64, 65, 67, 69, 71}), 9, 1, false, 9, 1},
        {"E major triad in C Major: E minor key out", notesOf({64, 68, 71, 64, 68, 71}), 0, 0, true, 4, 0},
        {"nine of ten in key is enough", notesOf({60, 62, 64, 65, 67, 69, 71, 60, 62, 61}), 0, 0, false, 0, 0},
        {"two notes out of key but too few to detect", notesOf({61, 63}), 0, 0, false, 0, 0},
        {"off-key clip in Dorian gets Minor", notesOf({57, 60, 64, 57, 60, 64}), 1, 2, true, 9, 1},
    };
    for (const Case& c : cases) {
        // key and scale are passed by reference and, in these cases, change only when the call
        // returns true.
        int32_t key = c.key, scale = c.scale;
        EXPECT_EQ(vk::clipChangesKey(c.notes, key, scale), c.changes) << c.name;
        EXPECT_EQ(key, c.newKey) << c.name;
        EXPECT_EQ(scale, c.newScale) << c.name;
    }
}

}  // namespace

// The processor's load: the clip fields, and the song's key through one commit.
namespace {

// Members are built in order, so JUCE is initialised before the processor exists. They are
// destroyed in reverse, so the folder goes first and JUCE is shut down last.
struct ProcessorLoad : ::testing::Test {
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();
    FixtureFolder fx;

    juce::File clipFile(const char* name, std::initializer_list<int> pitches) const {
        return fx.write(name, fileBytes({vk::test::quarterNotes(pitches)}));
    }

    // Key and scale are set through editSong, so each call goes through the processor's own edit
    // path.
    void setKey(int32_t key, int32_t scale) {
        proc->editSong([=](vk::Song& s) {
            s.key = key;
            s.scale = scale;
        });
    }
};

TEST_F(ProcessorLoad, OffKeyClipMovesKeyAndScaleInOneCommit) {
    setKey(9, 1);  // A Minor: an E major triad's G sharp lies outside
    const auto before = std::make_unique<vk::Song>(proc->song());
    const int32_t version = proc->songVersion.load();
    ASSERT_TRUE(proc->loadClip(clipFile("e major.mid", {64, 68, 71, 64, 68, 71})));
    // songVersion rises by exactly one, so key and scale changed together in a single commit.
    EXPECT_EQ(proc->songVersion.load(), version + 1);
    EXPECT_EQ(proc->song().key, 4);
    EXPECT_EQ(proc->song().scale, 0);
    EXPECT_EQ(proc->clip.size(), 6u);
    // Six notes fill less than two bars and round up to 8 beats; the clip name is the file name
    // without ".mid".
    EXPECT_EQ(proc->clipBeats, 8.0);
    EXPECT_EQ(proc->clipName, juce::String("e major"));
    // Nothing else of the song moves: the load composes nothing.
    auto expected = std::make_unique<vk::Song>(*before);
    expected->key = 4;
    expected->scale = 0;
    // The byte comparison over all of Song requires every field other than key and scale to stay
    // as it was.
    EXPECT_EQ(std::memcmp(expected.get(), &proc->song(), sizeof(vk::Song)), 0);
}

TEST_F(ProcessorLoad, ClipInKeyLeavesTheSong) {
    setKey(9, 1);
    const int32_t version = proc->songVersion.load();
    ASSERT_TRUE(proc->loadClip(clipFile("c major.mid", {60, 62, 64, 65, 67, 69, 71})));
    // An in-key clip commits nothing, so the version stays the same.
    EXPECT_EQ(proc->songVersion.load(), version);
    EXPECT_EQ(proc->song().key, 9);
    EXPECT_EQ(proc->song().scale, 1);
    EXPECT_EQ(proc->clip.size(), 7u);
}

TEST_F(ProcessorLoad, FailedLoadLeavesClipKeyAndScale) {
    setKey(2, 2);
    // A first good load sets a known clip: three notes rounded up to one 4-beat bar, named "keep".
    ASSERT_TRUE(proc->loadClip(clipFile("keep.mid", {62, 64, 65})));
    const auto song = std::make_unique<vk::Song>(proc->song());
    const std::vector<vk::TimedNote> clip = proc->clip;
    const int32_t version = proc->songVersion.load();
    const juce::String text = "not a MIDI file at all, though far off the key";
    const juce::File bad = fx.write("bad.mid", juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    // A text file, a missing path and a folder must each fail, leaving the version, the song's
    // bytes and all clip fields as they were.
    for (const juce::File& f : {bad, fx.dir.getChildFile("missing.mid"), fx.dir}) {
        EXPECT_FALSE(proc->loadClip(f));
        EXPECT_EQ(proc->songVersion.load(), version);
        EXPECT_EQ(std::memcmp(song.get(), &proc->song(), sizeof(vk::Song)), 0);
        ASSERT_EQ(proc->clip.size(), clip.size());
        EXPECT_EQ(proc->clip[2].pitch, 65);
        EXPECT_EQ(proc->clipBeats, 4.0);
        EXPECT_EQ(proc->clipName, juce::String("keep"));
    }
}

}  // namespace
