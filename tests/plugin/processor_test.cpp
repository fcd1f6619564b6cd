// The processor as a host drives it: lifecycle, buses, the audio block with a
// play head, bypass, and the song copy under the lock.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "engine/theory/pitch.h"
#include "player_fixture.h"
#include "plugin/processor.h"

using namespace vk;
using namespace vk::test;

namespace {

// A play head whose report the test sets directly; an empty optional stands for a host that gives
// no position at all.
struct TestHead : juce::AudioPlayHead {
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    // Fills ppq, tempo and the play flag in one step; bpm defaults to the fixture's kBpm, so most
    // tests state only where the host is and whether it plays.
    void set(double ppq, bool playing, double bpm = kBpm) {
        PositionInfo info;
        info.setPpqPosition(ppq);
        info.setBpm(bpm);
        info.setIsPlaying(playing);
        position = info;
    }
};

// Acts as the host: one processor wired to the test head and prepared at kRate for blocks of up to
// 4096 samples, with every MIDI event it sends gathered at absolute sample positions.
struct HostFixture : ::testing::Test {
    // Declared before proc, so the framework is up before the processor is built and, since
    // members are destroyed in reverse order, still up when it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();
    TestHead head;
    juce::AudioBuffer<float> audio{2, 4096};
    juce::MidiBuffer midi;
    // Absolute count of samples rendered so far; block() stamps events from it and exactBeat()
    // derives the true beat from it.
    int64_t samples = 0;
    // Every event of every block since the fixture or a table case started, in order.
    std::vector<Ev> events;

    HostFixture() {
        // The head stays attached for the processor's life; tests change only its report between
        // blocks.
        proc->setPlayHead(&head);
        proc->prepareToPlay(kRate, 4096);
    }

    // Gives the processor a song of its own, committed the way edits commit.
    void commit(const Song& song) {
        // The lock the processor's own edits take, so the audio side never copies a half-written
        // song; raising songVersion afterwards makes the next processBlock copy liveSong into
        // audioSong.
        const juce::SpinLock::ScopedLockType lock(proc->songLock);
        std::memcpy(static_cast<void*>(proc->liveSong.get()), &song, sizeof(Song));
        ++proc->songVersion;
    }

    // Renders n samples at the head's current report and returns this block's events, also adding
    // them to events.
    std::vector<Ev> block(int n) {
        // avoidReallocating keeps the 4096-sample allocation, so smaller blocks, including one of
        // 0 samples, only shrink the view.
        audio.setSize(2, n, false, false, true);
        proc->processBlock(audio, midi);
        std::vector<Ev> got;
        // appendMidi takes samples as the block's start, so a block event at offset 10 after 960
        // rendered samples lands at 970.
        appendMidi(midi, samples, got);
        events.insert(events.end(), got.begin(), got.end());
        samples += n;
        return got;
    }

    // The beat a perfectly accurate host would report: a sample count of 2 x kSamplesPerBeat gives
    // beat 2.0.
    double exactBeat() const { return static_cast<double>(samples) / kSamplesPerBeat; }
};

// Held notes of different pitches on all three parts, crossing many block edges.
std::unique_ptr<Song> heldSong() {
    // Lengths of 1.7, 3.3 and 7.9 are not whole steps, so note-offs fall inside blocks and notes
    // overlap block edges.
    auto song = emptySong();
    song->bars = 2;
    for (int i = 0; i < 32; i += 2) {
        Step& m = onStep(*song, kMelody, i);
        // Offsets cycle 0 to 6, so neighbouring melody notes differ and a swapped or doubled note
        // fails the pitch check.
        m.note = static_cast<int8_t>(i % 7);
        m.length = 1.7f;
    }
    for (int i = 0; i < 32; i += 4) onStep(*song, kBass, i).length = 3.3f;
    for (int i = 0; i < 32; i += 8) onStep(*song, kPad, i).length = 7.9f;
    return song;
}

// Compares notes that start before the horizon; near it a host's rounding may
// move a note into the block after the last one rendered.
void expectSameNotes(const std::vector<Ev>& reference, const std::vector<Ev>& got, int64_t tolerance,
                     int64_t horizon) {
    // Drops notes starting at or after the horizon from each list before they are compared.
    const auto before = [horizon](std::vector<Note> notes) {
        notes.erase(std::remove_if(notes.begin(), notes.end(), [horizon](const Note& n) { return n.on >= horizon; }),
                    notes.end());
        return notes;
    };
    const auto ref = before(pairNotes(reference));
    const auto notes = before(pairNotes(got));
    // Both lists come from pairNotes in the same order, so index i must be the same note in each.
    ASSERT_EQ(notes.size(), ref.size()) << "doubled or missing notes";
    for (size_t i = 0; i < ref.size(); ++i) {
        EXPECT_EQ(notes[i].note, ref[i].note) << i;
        EXPECT_EQ(notes[i].channel, ref[i].channel) << i;
        EXPECT_LE(std::abs(notes[i].on - ref[i].on), tolerance) << i;
        // An off below 0 marks a note never ended, whose length is not checked; since both ends
        // may move by the tolerance, the length may differ by twice it.
        if (ref[i].off >= 0)
            EXPECT_LE(std::abs((notes[i].off - notes[i].on) - (ref[i].off - ref[i].on)), 2 * tolerance)
                << "note " << i << " cut short or held";
    }
}

}  // namespace

TEST_F(HostFixture, FreshProcessorCopiesTheSongOnceInItsFirstBlock) {
    // A fresh processor has a live version of 1 and an audio version of 0, so its first real block
    // must copy.
    EXPECT_EQ(proc->songVersion.load(), 1);
    EXPECT_EQ(proc->audioSongVersion, 0);
    EXPECT_EQ(std::memcmp(proc->liveSong.get(), proc->audioSong.get(), sizeof(Song)), 0);
    auto other = std::make_unique<VelkoraProcessor>();
    // Two fresh processors hold byte-identical songs, so the initial song does not vary by
    // instance.
    EXPECT_EQ(std::memcmp(proc->liveSong.get(), other->liveSong.get(), sizeof(Song)), 0);
    head.set(0.0, true);
    block(0);
    EXPECT_EQ(proc->audioSongVersion, 0);  // an empty block does nothing
    block(64);
    EXPECT_EQ(proc->audioSongVersion, 1);
    EXPECT_EQ(proc->selPart, 0);
    EXPECT_EQ(proc->clipBeats, 0.0);
    // After the copy, every part's play step reads 0 at beat 0.
    for (auto& s : proc->player.playStep) EXPECT_EQ(s.load(), 0);
}

TEST_F(HostFixture, IdentityProgramsAndBuses) {
    EXPECT_EQ(proc->getName(), juce::String("Velkora"));
    EXPECT_EQ(proc->getNumPrograms(), 1);
    // Any index, valid or not, gets the same name, and asking for program 5 leaves program 0
    // current.
    for (int i : {-1, 0, 3}) EXPECT_EQ(proc->getProgramName(i), juce::String("Velkora"));
    proc->setCurrentProgram(5);
    EXPECT_EQ(proc->getCurrentProgram(), 0);
    EXPECT_TRUE(proc->acceptsMidi());
    EXPECT_TRUE(proc->producesMidi());
    EXPECT_FALSE(proc->isMidiEffect());
    EXPECT_EQ(proc->getTailLengthSeconds(), 0.0);
    EXPECT_EQ(proc->getBusCount(true), 0);
    ASSERT_EQ(proc->getBusCount(false), 1);
    EXPECT_EQ(proc->getBus(false, 0)->getName(), juce::String("Output"));
    EXPECT_EQ(proc->getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    // Only mono and stereo outputs are accepted; a disabled bus and every layout with more than
    // two channels are refused.
    const std::pair<juce::AudioChannelSet, bool> layouts[] = {
        {juce::AudioChannelSet::stereo(), true},         {juce::AudioChannelSet::mono(), true},
        {juce::AudioChannelSet::disabled(), false},      {juce::AudioChannelSet::quadraphonic(), false},
        {juce::AudioChannelSet::create5point1(), false}, {juce::AudioChannelSet::discreteChannels(3), false},
    };
    for (const auto& [set, ok] : layouts) {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(set);
        EXPECT_EQ(proc->checkBusesLayoutSupported(layout), ok) << set.getDescription();
    }
}

TEST_F(HostFixture, AudioIsSilentAndIncomingMidiDiscarded) {
    head.set(0.0, true);
    audio.setSize(2, 256);
    audio.setSample(0, 3, 0.5f);
    midi.addEvent(juce::MidiMessage::noteOn(5, 60, 0.5f), 10);
    proc->processBlock(audio, midi);
    // The output is cleared even where a sample was set before the block.
    EXPECT_EQ(audio.getMagnitude(0, 256), 0.0f);
    // The channel-5 note-on must be gone: every event left is on channel 3 or below.
    for (const auto meta : midi) EXPECT_LE(meta.getMessage().getChannel(), 3);
}

TEST_F(HostFixture, TransportDefaultsAndBadValues) {
    commit(*heldSong());
    proc->prepareToPlay(0.0, 512);  // a sample rate of 0 counts as 48000
    EXPECT_EQ(proc->player.sampleRate, 48000.0);

    // With no position the processor acts as stopped: no events, and part 0's play step is -1.
    head.position = {};  // no position: stopped
    EXPECT_TRUE(block(512).empty());
    EXPECT_EQ(proc->player.playStep[0].load(), -1);

    juce::AudioPlayHead::PositionInfo noPpq;  // playing but no position: stopped
    noPpq.setIsPlaying(true);
    head.position = noPpq;
    EXPECT_TRUE(block(512).empty());

    // From the fallback beat 0, the player's end beat after 512 samples must equal 512 samples in
    // the fixture's beats.
    head.set(std::nan(""), true, std::nan(""));  // 0 and 120 bpm
    const auto first = block(512);
    EXPECT_FALSE(first.empty());
    EXPECT_DOUBLE_EQ(proc->player.lastEndBeat, 512.0 / kSamplesPerBeat);
}

TEST_F(HostFixture, HostTransportsAsTable) {
    auto song = heldSong();
    struct Case {
        const char* name;
        // Maps a block index and the exact beat to the beat the host claims; tolerance is the
        // note-on shift allowed, in samples.
        std::function<double(int, double)> report;  // block index, exact beat -> reported beat
        int64_t tolerance;
    };
    // One sample in beats, so the jitter case moves each report four samples either way.
    const double h = 1.0 / kSamplesPerBeat;
    // Floor rounding can be off by up to a whole 1/1920 beat and nearest rounding by half of one,
    // so the first tolerance is about twice the second; four-sample jitter allows five.
    const Case cases[] = {
        {"rounded down to 1/1920 beat", [](int, double b) { return std::floor(b * 1920.0) / 1920.0; }, 13},
        {"rounded to nearest 1/1920 beat", [](int, double b) { return std::round(b * 1920.0) / 1920.0; }, 7},
        {"jitter of four samples", [h](int i, double b) { return b + ((i % 2) ? 4 : -4) * h; }, 5},
        {"jitter within the tolerance", [](int i, double b) { return b + ((i % 2) ? 1 : -1) * (1.0 / 1000); }, 25},
    };
    std::vector<Ev> reference;
    commit(*song);
    // Reference run: exact positions in 480-sample blocks up to beat 12.
    while (samples < beatSample(12.0)) {
        head.set(exactBeat(), true);
        block(480);
    }
    reference = events;
    // More than 60 events shows the song really played, so the comparison has notes to compare.
    ASSERT_GT(reference.size(), 60u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new processor per case, so no voice or copied song carries over; the old one is
        // destroyed here and the same head attached again.
        proc = std::make_unique<VelkoraProcessor>();
        proc->setPlayHead(&head);
        proc->prepareToPlay(kRate, 480);
        samples = 0;
        events.clear();
        commit(*song);
        for (int i = 0; samples < beatSample(12.0); ++i) {
            head.set(c.report(i, exactBeat()), true);
            block(480);
        }
        // Notes starting in the last quarter beat are left out, because a distorted report near
        // the end can push one past the final block.
        expectSameNotes(reference, events, c.tolerance, beatSample(11.75));
    }
}

TEST_F(HostFixture, PreRollBlockDoesNotDoubleTheFirstNote) {
    auto song = emptySong();
    onStep(*song, kMelody, 0);
    commit(*song);
    // One block before beat 0 with the play flag set: nothing may sound yet.
    head.set(-480.0 / kSamplesPerBeat, true);  // the host's pre-roll, play flag set
    EXPECT_TRUE(block(480).empty());
    for (int i = 0; i < 20; ++i) {
        // From here the report lags samples by 480, so the block starting at sample 480 is
        // reported as beat 0.
        head.set(static_cast<double>(samples - 480) / kSamplesPerBeat, true);
        block(480);
    }
    const auto notes = pairNotes(events);
    ASSERT_EQ(notes.size(), 1u);
    // The only note starts at sample 480, where the report reaches beat 0, and lasts 0.25 beat;
    // rendering it in the pre-roll block too would make two notes.
    EXPECT_EQ(notes[0].on, 480);
    EXPECT_EQ(notes[0].off, 480 + beatSample(0.25));
}

TEST_F(HostFixture, JumpsAndLoopWrapsRestartAtSampleZero) {
    commit(*heldSong());
    while (samples < beatSample(3.9)) {
        head.set(exactBeat(), true);
        block(480);
    }
    // The held song's long notes leave several voices sounding at 3.9 beats.
    const int sounding = proc->player.activeVoiceCount();
    ASSERT_GT(sounding, 1);
    head.set(0.0, true);  // the host's loop wraps back to the start
    const auto wrap = block(480);
    ASSERT_GE(static_cast<int>(wrap.size()), sounding);
    // The wrap block must first end every sounding voice, all at its first sample, before any new
    // note starts.
    for (int i = 0; i < sounding; ++i) {
        EXPECT_FALSE(wrap[static_cast<size_t>(i)].on);
        EXPECT_EQ(wrap[static_cast<size_t>(i)].sample, samples - 480);
    }
    int onsAtStart = 0;
    for (const Ev& e : wrap) onsAtStart += (e.on && e.sample == samples - 480) ? 1 : 0;
    EXPECT_EQ(onsAtStart, 1 + 1 + 3);  // melody, bass and a pad triad at beat 0
}

TEST_F(HostFixture, PrepareWhileNotesSoundSendsNothing) {
    commit(*heldSong());
    head.set(0.0, true);
    block(4096);
    ASSERT_GT(proc->player.activeVoiceCount(), 0);
    // prepareToPlay drops sounding voices without queueing note-offs and takes the new rate.
    proc->prepareToPlay(44100.0, 256);
    EXPECT_EQ(proc->player.activeVoiceCount(), 0);
    EXPECT_EQ(proc->player.sampleRate, 44100.0);
    // A stopped report at beat 10 then yields no events, so nothing is left over from the dropped
    // voices.
    head.set(10.0, false);
    EXPECT_TRUE(block(256).empty());
}

TEST_F(HostFixture, FirstBypassedBlockEndsSoundingNotesAndPassesMidiThrough) {
    commit(*heldSong());
    head.set(0.0, true);
    block(4096);
    const int sounding = proc->player.activeVoiceCount();
    ASSERT_GT(sounding, 0);

    const auto incoming = juce::MidiMessage::noteOn(9, 40, 0.5f);
    // Runs one 512-sample bypassed block holding a nonzero sample and the host's note-on at sample
    // 100, checks the audio was cleared, and returns the outgoing messages stamped with their
    // sample positions.
    const auto bypassed = [&] {
        audio.setSize(2, 512);
        audio.setSample(1, 7, 0.25f);
        midi.clear();
        midi.addEvent(incoming, 100);
        proc->processBlockBypassed(audio, midi);
        EXPECT_EQ(audio.getMagnitude(0, 512), 0.0f);
        std::vector<juce::MidiMessage> out;
        for (const auto meta : midi) {
            out.push_back(meta.getMessage());
            out.back().setTimeStamp(meta.samplePosition);
        }
        return out;
    };
    const auto first = bypassed();
    // Exactly one note-off per sounding voice, plus the host's note passed through.
    ASSERT_EQ(static_cast<int>(first.size()), sounding + 1);
    // The offs come first, all at sample 0, ahead of the host note at sample 100.
    for (int i = 0; i < sounding; ++i) {
        EXPECT_TRUE(first[static_cast<size_t>(i)].isNoteOff());
        EXPECT_EQ(first[static_cast<size_t>(i)].getTimeStamp(), 0.0);
    }
    EXPECT_TRUE(first.back().isNoteOn());
    EXPECT_EQ(first.back().getChannel(), 9);
    EXPECT_EQ(proc->player.activeVoiceCount(), 0);

    // With no voice left, a second bypassed block only passes the host's note through.
    const auto second = bypassed();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].getChannel(), 9);

    // Back from bypass a little later: playing resumes at the host's position.
    head.set(4096.0 / kSamplesPerBeat + 1024.0 / kSamplesPerBeat, true);
    const auto resumed = block(512);
    // Voices were already ended during bypass, so resuming at a new position has no note-off to
    // send.
    for (const Ev& e : resumed) EXPECT_TRUE(e.on);
}

TEST_F(HostFixture, CommittingWhileBlocksRunNeverTearsTheAudioCopy) {
    // Every commit fills the whole record with one byte; a torn copy would mix two.
    head.set(0.0, true);
    block(64);  // takes the initial song before the writer starts
    std::atomic<bool> done{false};
    std::atomic<int> commits{0};
    std::thread writer([&] {
        // b wraps past 255 back to 0, still one byte value per commit.
        for (uint8_t b = 1; !done.load(); ++b) {
            {
                // The writer takes the same lock as commit and bumps songVersion inside it.
                const juce::SpinLock::ScopedLockType lock(proc->songLock);
                std::memset(static_cast<void*>(proc->liveSong.get()), b, sizeof(Song));
                ++proc->songVersion;
            }
            commits.fetch_add(1);
            std::this_thread::yield();
        }
    });
    int copiesSeen = 0;
    // Starts from the version already copied, so only copies made while the writer runs are
    // checked.
    int lastVersion = proc->audioSongVersion;
    // Stops after 200 observed copies or 200000 blocks, whichever comes first.
    for (int i = 0; i < 200000 && copiesSeen < 200; ++i) {
        head.set(exactBeat(), true);
        audio.setSize(2, 64, false, false, true);
        proc->processBlock(audio, midi);
        samples += 64;
        if (i % 64 == 0) std::this_thread::yield();  // lets the writer in on a single core
        // Only blocks in which the processor took a new copy are checked.
        if (proc->audioSongVersion == lastVersion) continue;
        lastVersion = proc->audioSongVersion;
        ++copiesSeen;
        const auto* bytes = reinterpret_cast<const uint8_t*>(proc->audioSong.get());
        const uint8_t first = bytes[0];
        size_t torn = 0;
        // Counts bytes that differ from the first byte; any nonzero count means the copy mixed two
        // commits.
        for (size_t k = 0; k < sizeof(Song); ++k) torn += bytes[k] != first ? 1 : 0;
        ASSERT_EQ(torn, 0u) << "block " << i;
    }
    done = true;
    writer.join();
    // Both counts above 10 show that commits and copies really overlapped.
    EXPECT_GT(commits.load(), 10);
    EXPECT_GT(copiesSeen, 10);
}
