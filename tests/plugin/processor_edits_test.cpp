// Song edits on a processor: clamps, counters, no-op lengths and grids, growing and shrinking,
// grid changes and locks, knob pages, a throwing edit, and commits racing the audio thread.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/gen/generate.h"
#include "engine/theory/scales.h"
#include "plugin/link_hub.h"
#include "plugin/processor.h"

namespace {

// Each test gets a fresh processor. JUCE is initialised first because members are built in
// declaration order and torn down in reverse, so the processor is gone before JUCE shuts down. The
// hub is one process-wide instance, so SetUp makes it forget under its lock before each test
// counts generations.
struct Edits : ::testing::Test {
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();

    void SetUp() override {
        const juce::ScopedLock sl(vk::LinkHub::instance().lock);
        vk::LinkHub::instance().forget();
    }
    const vk::Song& song() const { return *proc->liveSong; }
    int32_t version() const { return proc->songVersion.load(); }
    void setLink(bool on) { proc->apvts.getParameter("link")->setValueNotifyingHost(on ? 1.0f : 0.0f); }
    int64_t hubGeneration() const {
        const juce::ScopedLock sl(vk::LinkHub::instance().lock);
        return vk::LinkHub::instance().generation;
    }
    // Byte comparison of the whole Song, so every field and every stored step slot must match,
    // including slots past the song's length.
    bool sameSong(const vk::Song& a, const vk::Song& b) const { return std::memcmp(&a, &b, sizeof(vk::Song)) == 0; }
};

TEST_F(Edits, CommitsClampKeyAndScale) {
    struct Row {
        int32_t key, scale, wantKey, wantScale;
    };
    // Out-of-range values clamp: {14, -3} gives key 11 and scale 0, {-1, 12} gives key 0 and scale
    // 9, and {5, 4} passes unchanged. Each commit adds exactly one to the version, even when
    // clamping rewrote the edit.
    const Row rows[] = {{14, -3, 11, 0}, {-1, 12, 0, 9}, {5, 4, 5, 4}};
    for (const Row& r : rows) {
        const int32_t before = version();
        proc->editSong([&r](vk::Song& s) {
            s.key = r.key;
            s.scale = r.scale;
        });
        EXPECT_EQ(song().key, r.wantKey);
        EXPECT_EQ(song().scale, r.wantScale);
        EXPECT_EQ(version(), before + 1);
    }
}

TEST_F(Edits, RegenerationAdvancesTheCounterAndChangesTheSong) {
    const uint32_t counter = proc->seedCounter;
    const int32_t v = version();
    proc->regeneratePart(vk::kMelody, true, true);
    // Copy of the song after the first DICE, to compare with the song after the second.
    const auto first = std::make_unique<vk::Song>(song());
    proc->regeneratePart(vk::kMelody, true, true);
    EXPECT_FALSE(sameSong(*first, song())) << "two DICE gave the same part";
    EXPECT_EQ(proc->seedCounter, counter + 2);
    EXPECT_EQ(version(), v + 2);

    // CHARACTER: one edit of the trait, then a regeneration without renewal: two commits.
    setLink(true);
    const int64_t g = hubGeneration();
    proc->editSong([](vk::Song& s) { s.parts[vk::kBass].traits[vk::kDensity] = 0.9f; });
    // With the link on, the trait edit and this regeneration are two commits and two publications.
    // The version goes from v + 2 to v + 4 and the hub generation rises by two. The seed counter
    // still advances by one, although no seed is renewed.
    proc->regeneratePart(vk::kBass, false, false);
    EXPECT_EQ(version(), v + 4);
    EXPECT_EQ(hubGeneration(), g + 2);
    EXPECT_EQ(proc->seedCounter, counter + 3);

    proc->regenerateSong();
    const auto dice = std::make_unique<vk::Song>(song());
    proc->regenerateSong();
    EXPECT_FALSE(sameSong(*dice, song())) << "two DICE ALL gave the same song";
}

TEST_F(Edits, LengthsSnapToTheOnesASavedStateAccepts) {
    struct Row {
        int32_t asked, bars;
    };
    // Lengths snap to 8, 16, 24, 32 or 64. Values under 8 give 8 and values over 64 give 64.
    // Others go to the nearest length, with a tie going up: 12 gives 16, 20 gives 24, 28 gives 32
    // and 48 gives 64, while 40 and 47 give 32.
    const Row rows[] = {{-5, 8}, {4, 8}, {11, 8}, {12, 16}, {13, 16}, {20, 24}, {28, 32},
                        {40, 32}, {47, 32}, {48, 64}, {50, 64}, {64, 64}, {100, 64}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.asked);
        proc->setBars(r.asked);
        EXPECT_EQ(song().bars, r.bars);
    }
}

TEST_F(Edits, NoOpLengthsAndGrids) {
    setLink(true);
    // Nonzero knob pages, so a no-op that reset them would show.
    proc->knobPage[0] = 2;
    proc->knobPage[1] = 3;
    proc->knobPage[2] = 1;
    const int32_t v = version();
    const int64_t g = hubGeneration();
    // Each of these must commit nothing: 16 is the current length, 15 snaps to it, the bass grid
    // is already 2, and 9 clamps to the pad's grid 4 set just below.
    const std::function<void()> noOps[] = {
        [this] { proc->setBars(16); },
        [this] { proc->setBars(15); },  // snaps to the current 16
        [this] { proc->setGrid(vk::kBass, 2); },
        [this] { proc->setGrid(vk::kPad, 9); },
    };
    // The one real change: a single commit and a single publication, so v2 is v + 1 and the
    // generation is g + 1.
    proc->setGrid(vk::kPad, 4);
    // Set again after the grid change, so the page checks below see only what the no-ops did.
    proc->knobPage[2] = 1;
    const int32_t v2 = version();
    for (const auto& op : noOps) op();
    EXPECT_EQ(version(), v2);
    EXPECT_EQ(v2, v + 1);
    EXPECT_EQ(hubGeneration(), g + 1);
    EXPECT_EQ(proc->knobPage[0], 2);
    EXPECT_EQ(proc->knobPage[1], 3);
    EXPECT_EQ(proc->knobPage[2], 1);
}

TEST_F(Edits, KnobPagesResetByLengthAndGridOnly) {
    struct Row {
        const char* name;
        std::function<void(VelkoraProcessor&)> action;
        int32_t pages[3];
    };
    // Step edits and DICE keep every page. A grid change resets only the page of its part, index 1
    // for the bass. A length change resets all three.
    const Row rows[] = {
        {"step edit", [](VelkoraProcessor& p) { p.editSong([](vk::Song& s) { s.parts[0].steps[3].on = 1; }); }, {1, 2, 3}},
        {"DICE", [](VelkoraProcessor& p) { p.regeneratePart(1, true, true); }, {1, 2, 3}},
        {"grid of the bass", [](VelkoraProcessor& p) { p.setGrid(vk::kBass, 0); }, {1, 0, 3}},
        {"length", [](VelkoraProcessor& p) { p.setBars(24); }, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        proc->knobPage[0] = 1;
        proc->knobPage[1] = 2;
        proc->knobPage[2] = 3;
        r.action(*proc);
        for (int p = 0; p < 3; ++p) EXPECT_EQ(proc->knobPage[p], r.pages[p]);
    }
}

TEST_F(Edits, GrowingKeepsTheOldBarsAndRepeatsTheHarmony) {
    const auto before = std::make_unique<vk::Song>(song());
    ASSERT_EQ(before->bars, 16);
    proc->setBars(24);
    EXPECT_EQ(song().bars, 24);
    for (int p = 0; p < 3; ++p) {
        // Steps per bar on the old grid times the 16 old bars covers the whole old song, which
        // growing must leave byte-identical.
        const int kept = vk::gridSteps(before->parts[p].grid) * 16;
        EXPECT_EQ(0, std::memcmp(song().parts[p].steps, before->parts[p].steps, sizeof(vk::Step) * kept)) << p;
    }
    // The added bars 16 to 23 repeat the harmony of bars 0 to 7.
    for (int bar = 16; bar < 24; ++bar) {
        EXPECT_EQ(song().chordDegree[bar], before->chordDegree[bar - 16]);
        EXPECT_EQ(song().chordQuality[bar], before->chordQuality[bar - 16]);
    }
    // Shrinking changes only the length; growing back recomposes the bars past the old end.
    proc->setBars(32);
    const auto at32 = std::make_unique<vk::Song>(song());
    // Going from 32 bars back to 16 gives the 32-bar song with only its length changed, so the
    // steps past bar 16 stay stored.
    proc->setBars(16);
    auto shrunk = std::make_unique<vk::Song>(*at32);
    shrunk->bars = 16;
    EXPECT_TRUE(sameSong(song(), *shrunk));
    // Growing back keeps the first 16 bars and repeats their harmony in bars 16 to 31, instead of
    // restoring what the 32-bar song had stored there.
    proc->setBars(32);
    for (int p = 0; p < 3; ++p) {
        const int kept = vk::gridSteps(at32->parts[p].grid) * 16;
        EXPECT_EQ(0, std::memcmp(song().parts[p].steps, at32->parts[p].steps, sizeof(vk::Step) * kept)) << p;
    }
    for (int bar = 16; bar < 32; ++bar) EXPECT_EQ(song().chordDegree[bar], at32->chordDegree[bar - 16]);
    // The length changes have reset every knob page to 0.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(proc->knobPage[p], 0);
}

// A part that follows another must hear it as it will play: the parts are recomposed PAD,
// BASS, MELODY, each getting its old bars back before the next one is composed.
TEST_F(Edits, GrowingComposesEachPartAfterTheOneItFollowsIsRestored) {
    // A chain in which melody follows bass and bass follows pad, so the order of composing shows
    // in the result.
    proc->editSong([](vk::Song& s) {
        s.parts[vk::kMelody].follow = vk::kFollowBass;
        s.parts[vk::kBass].follow = vk::kFollowPad;
    });
    const auto before = std::make_unique<vk::Song>(song());
    const std::vector<vk::TimedNote> noClip;
    // Builds by hand what growing to 24 bars should give. The 16-bar harmony is repeated over
    // every bar. Then, in the given order, each part is composed and gets its old 16 bars copied
    // back before the next part is composed.
    const auto grownInOrder = [&](const std::vector<int>& order) {
        auto s = std::make_unique<vk::Song>(*before);
        s->bars = 24;
        for (int i = 0; i < vk::kMaxBars; ++i) {
            s->chordDegree[i] = before->chordDegree[i % 16];
            s->chordQuality[i] = before->chordQuality[i % 16];
        }
        vk::GenRequest rq;
        // Entropy 1 and an empty clip: the processor's own growth must come out byte for byte
        // equal to a song composed with this request.
        rq.entropy = 1;
        rq.clipNotes = &noClip;
        for (int p : order) {
            vk::generatePart(*s, p, rq);
            const int kept = vk::gridSteps(before->parts[p].grid) * 16;
            std::copy(before->parts[p].steps, before->parts[p].steps + kept, s->parts[p].steps);
        }
        return s;
    };
    const auto expected = grownInOrder({vk::kPad, vk::kBass, vk::kMelody});
    // Guard: if both orders gave the same song, the comparison below could not tell whether the
    // processor composes in order.
    ASSERT_FALSE(sameSong(*expected, *grownInOrder({vk::kMelody, vk::kBass, vk::kPad})))
        << "the order of composing does not show in this song";
    proc->setBars(24);
    EXPECT_TRUE(sameSong(song(), *expected));
}

TEST_F(Edits, GridChangeClearsEveryLockTheNewGridCanRead) {
    // A long 1/8 song with every step locked, shrunk to 16 bars: its steps past bar 16 stay stored.
    proc->editSong([](vk::Song& s) {
        s.parts[vk::kBass].grid = 0;
        s.bars = 64;
        for (vk::Step& st : s.parts[vk::kBass].steps) {
            st.lock = 1;
            st.note = 5;
        }
    });
    // Shrinking leaves the locked steps past bar 16 stored, so the new grid's wider reach over
    // them is tested too.
    proc->setBars(16);
    // Page 0 is expected to survive; page 1, the bass's page, to be reset.
    proc->knobPage[0] = 4;
    proc->knobPage[1] = 4;
    proc->setGrid(vk::kBass, 4);  // 1/32: 512 steps in use, of which the old grid covered 128
    const vk::Part& bass = song().parts[vk::kBass];
    EXPECT_EQ(bass.grid, 4);
    int locked = 0;
    // All 512 steps the new grid uses over 16 bars must be unlocked, not only the 128 the old grid
    // covered.
    for (int i = 0; i < 512; ++i) locked += bass.steps[i].lock;
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(proc->knobPage[1], 0);
    EXPECT_EQ(proc->knobPage[0], 4);

    // Grid 7 is out of range and clamps to 4.
    proc->setGrid(vk::kMelody, 7);
    EXPECT_EQ(song().parts[vk::kMelody].grid, 4);
}

// Going to a coarser grid the old grid's range is the wider one: every former step starts
// afresh, locks included, and the part is composed on the new grid from its own seeds.
TEST_F(Edits, ACoarserGridResetsEveryFormerStep) {
    proc->editSong([](vk::Song& s) {
        // Every pad step is locked, so the check below shows the coarser grid clears locks too.
        for (vk::Step& st : s.parts[vk::kPad].steps) st.lock = 1;
    });
    const auto before = std::make_unique<vk::Song>(song());
    // The default pad grid is 2, which gives 256 steps over the 16 bars.
    ASSERT_EQ(before->parts[vk::kPad].grid, 2);
    auto expected = std::make_unique<vk::Song>(*before);
    // Expected result: the 256 former steps emptied, grid 0 set, and the pad composed with the
    // same request growing uses.
    std::fill(expected->parts[vk::kPad].steps, expected->parts[vk::kPad].steps + 256, vk::Step{});
    expected->parts[vk::kPad].grid = 0;
    const std::vector<vk::TimedNote> noClip;
    vk::GenRequest rq;
    rq.entropy = 1;
    rq.clipNotes = &noClip;
    vk::generatePart(*expected, vk::kPad, rq);

    proc->setGrid(vk::kPad, 0);
    const vk::Part& pad = song().parts[vk::kPad];
    // The seeds carry over unchanged; only the steps are recomposed.
    EXPECT_EQ(pad.seed, before->parts[vk::kPad].seed);
    EXPECT_EQ(pad.varySeed, before->parts[vk::kPad].varySeed);
    int locked = 0;
    for (int i = 0; i < 256; ++i) locked += pad.steps[i].lock;
    EXPECT_EQ(locked, 0);
    EXPECT_TRUE(sameSong(song(), *expected));
}

TEST_F(Edits, AThrowingEditReleasesTheLockAndCommitsNothing) {
    setLink(true);
    // Publish first, so the hub holds a generation that a commit would raise.
    proc->publishToLink();
    const int32_t v = version();
    const int64_t g = hubGeneration();
    // The exception leaves editSong. Version and generation then show that nothing was committed
    // or published.
    EXPECT_THROW(proc->editSong([](vk::Song&) { throw std::runtime_error("edit failed"); }), std::runtime_error);
    EXPECT_EQ(version(), v);
    EXPECT_EQ(hubGeneration(), g);
    // tryEnter succeeds only if the song lock was released; exit balances it.
    ASSERT_TRUE(proc->songLock.tryEnter());
    proc->songLock.exit();
}

TEST_F(Edits, ClearingTheClipLeavesTheSongVersion) {
    proc->clip = {{0.0, 1.0, 60, 0.5f}};
    proc->clipBeats = 4.0;
    proc->clipName = "riff";
    const int32_t v = version();
    proc->clearClip();
    EXPECT_TRUE(proc->clip.empty());
    EXPECT_EQ(proc->clipBeats, 0.0);
    EXPECT_TRUE(proc->clipName.isEmpty());
    // Clearing the clip is not a song commit, so the version stays.
    EXPECT_EQ(version(), v);
}

// A host position fixed at 120 bpm and playing, at a ppq the audio thread advances after each
// block.
struct PlayingHead : juce::AudioPlayHead {
    double ppq = 0.0;
    juce::Optional<PositionInfo> getPosition() const override {
        PositionInfo info;
        info.setBpm(120.0);
        info.setIsPlaying(true);
        info.setPpqPosition(ppq);
        return info;
    }
};

// Every commit writes one value everywhere; a block that copied half of one commit and half
// of another would find two values in its song.
TEST_F(Edits, BlocksNeverSeeHalfACommit) {
    PlayingHead head;
    proc->setPlayHead(&head);
    proc->prepareToPlay(48000.0, 64);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, blocks{0}, checked{0};
    const auto commit = [this](int i) {
        // i % 57 - 28 runs from -28 to 28, and the key is (mark + 28) % 12; so i = 30 gives mark 2
        // and key 6. Each commit writes one mark into every step of every part, along with the key
        // derived from it.
        const auto mark = static_cast<int8_t>(i % 57 - 28);
        proc->editSong([mark](vk::Song& s) {
            s.key = (mark + 28) % 12;
            for (vk::Part& part : s.parts)
                for (vk::Step& st : part.steps) st.note = mark;
        });
    };
    commit(0);
    // Version of the first marked song; blocks that still hold an earlier song are skipped.
    const int32_t firstMarked = proc->songVersion.load();
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        while (!done.load()) {
            proc->processBlock(buffer, midi);
            // 64 samples at 48 kHz last 1/750 s. At 120 bpm, two beats a second, that is 64 /
            // 24000 beats.
            head.ppq += 64.0 / 24000.0;
            ++blocks;
            if (proc->audioSongVersion < firstMarked) continue;  // still the initial song
            const vk::Song& s = *proc->audioSong;
            // The first pad step's note is taken as the mark; the key and every step of the three
            // parts must agree with it.
            const int8_t mark = s.parts[vk::kPad].steps[0].note;
            bool whole = s.key == (mark + 28) % 12;
            for (int p = 0; p < 3 && whole; ++p)
                for (const vk::Step& st : s.parts[p].steps) whole = whole && st.note == mark;
            if (!whole) ++torn;
            ++checked;
        }
    });
    // The scheduler owes the audio thread no turn while the commits run: every few commits
    // wait for one more checked block, so commits and blocks interleave however it schedules.
    constexpr int kCommits = 4000, kCommitsPerBlock = 50;
    for (int i = 1; i <= kCommits; ++i) {
        commit(i);
        if (i % kCommitsPerBlock != 0) continue;
        const int seen = checked.load();
        while (checked.load() == seen) std::this_thread::yield();
    }
    // Three more blocks run after the last commit, so the final song has been picked up before the
    // thread stops.
    const int after = blocks.load();
    while (blocks.load() < after + 3) std::this_thread::yield();
    done = true;
    audio.join();
    // Detach the play head before it leaves scope.
    proc->setPlayHead(nullptr);
    EXPECT_EQ(torn.load(), 0);
    // At least one checked block per 50 commits, so 80 for 4000 commits.
    EXPECT_GE(checked.load(), kCommits / kCommitsPerBlock);
    EXPECT_EQ(proc->audioSongVersion, proc->songVersion.load()) << "the last commit was not picked up";
}

}  // namespace
