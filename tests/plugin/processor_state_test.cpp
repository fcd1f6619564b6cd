// Saving and restoring through the processor: everything saved comes back, a damaged song
// leaves the song alone while the rest applies, and state calls from the host's thread never
// race the link poll on the message thread.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "plugin/link_hub.h"
#include "plugin/processor.h"
#include "plugin/state.h"
#include "plugin/state_fixture.h"

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace {

// Helpers over the state fixture: load feeds a block to setStateInformation, set moves a parameter
// as the host would, and withSong swaps one property.
struct Restore : vk::test::StateFixture {
    static void load(VelkoraProcessor& p, const juce::MemoryBlock& b) {
        p.setStateInformation(b.getData(), static_cast<int>(b.getSize()));
    }
    static void set(VelkoraProcessor& p, const char* id, float normalised) {
        p.apvts.getParameter(id)->setValueNotifyingHost(normalised);
    }
    // Decodes a saved block, replaces its song property and encodes it again, so only the song
    // record differs from a state that restores cleanly.
    static juce::MemoryBlock withSong(const juce::MemoryBlock& block, const juce::String& song) {
        auto tree = vk::readStateBlock(block.getData(), static_cast<int>(block.getSize()));
        tree.setProperty("song", song, nullptr);
        juce::MemoryBlock out;
        vk::writeStateBlock(tree, out);
        return out;
    }
};

TEST_F(Restore, EverythingSavedComesBack) {
    auto a = std::make_unique<VelkoraProcessor>();
    a->regenerateSong();
    a->setGrid(vk::kMelody, 4);
    a->editSong([](vk::Song& s) { s.parts[vk::kPad].steps[17].lock = 1; });
    a->clip = {{0.0, 1.0, 60, 0.5f}, {5.5, 0.25, 72, 1.0f}};
    a->clipBeats = 8.0;
    a->clipName = "groove.take2";
    // Non-default view state, so the restore visibly carries selPart, lane and flagMode.
    a->selPart = 1;
    a->lane = 6;
    a->flagMode = 2;
    set(*a, "transpose", 0.25f);
    set(*a, "swing", 0.4f);
    set(*a, "out", 1.0f);
    set(*a, "b_gate", 0.8f);
    set(*a, "p_on", 0.0f);
    const juce::MemoryBlock block = save(*a);

    auto b = std::make_unique<VelkoraProcessor>();
    // Nonzero knob pages, which the restore must reset to 0.
    b->knobPage[0] = 3;
    b->knobPage[2] = 1;
    const int32_t v = b->songVersion.load();
    const int32_t c = b->songChangeCounter.load();
    load(*b, block);
    // Saving b again must give the same song record that a saved.
    EXPECT_EQ(record(save(*b)), record(block));
    // Only the melody steps in use are compared: gridSteps of grid 4 times the song's bar count.
    const int used = vk::gridSteps(a->liveSong->parts[vk::kMelody].grid) * a->liveSong->bars;
    EXPECT_EQ(0, std::memcmp(a->liveSong->parts[vk::kMelody].steps, b->liveSong->parts[vk::kMelody].steps,
                             sizeof(vk::Step) * static_cast<size_t>(used)));
    EXPECT_EQ(b->clip.size(), 2u);
    EXPECT_EQ(b->clipBeats, 8.0);
    EXPECT_EQ(b->clipName, "groove.take2");
    EXPECT_EQ(b->selPart, 1);
    EXPECT_EQ(b->lane, 6);
    EXPECT_EQ(b->flagMode, 2);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(b->knobPage[p], 0);
    for (int i = 0; i < a->getParameters().size(); ++i)
        EXPECT_EQ(a->getParameters()[i]->getValue(), b->getParameters()[i]->getValue()) << i;
    vk::PlayParams pa, pb;
    a->updatePlayParams(pa);
    b->updatePlayParams(pb);
    EXPECT_TRUE(pa == pb);
    // A restore is one commit: version and change counter each rise by one.
    EXPECT_EQ(b->songVersion.load(), v + 1);
    EXPECT_EQ(b->songChangeCounter.load(), c + 1);
}

TEST_F(Restore, ADamagedSongLeavesTheSongAndClipWhileTheRestApplies) {
    auto a = std::make_unique<VelkoraProcessor>();
    a->selPart = 2;
    set(*a, "swing", 0.5f);
    const juce::MemoryBlock good = save(*a);
    juce::MemoryBlock bars12;
    // A valid record of a's song, with one byte overwritten to give it the 12-bar length the row
    // is named after. 12 is not one of the lengths setBars snaps to.
    vk::writeSongRecord(*a->liveSong, {}, 0.0, bars12);
    static_cast<uint8_t*>(bars12.getData())[20] = 12;
    struct Row {
        const char* name;
        juce::String song;
    };
    const Row rows[] = {
        {"bars 12", vk::packSongRecord(bars12)},
        {"under sixteen bytes", "4.AAAAAA"},
        {"impossible byte count", "4000000000.AAAA"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto b = std::make_unique<VelkoraProcessor>();
        // b's song is made to differ from the default, so any overwrite would show.
        b->regeneratePart(vk::kPad, true, true);
        b->clip = {{0.0, 1.0, 60, 0.5f}};
        b->clipBeats = 4.0;
        const auto before = std::make_unique<vk::Song>(*b->liveSong);
        const int32_t c = b->songChangeCounter.load();
        load(*b, withSong(good, row.song));
        // The song, the clip and the change counter stay untouched, while the good state's selPart
        // and swing still apply.
        EXPECT_EQ(0, std::memcmp(before.get(), b->liveSong.get(), sizeof(vk::Song)));
        EXPECT_EQ(b->clip.size(), 1u);
        EXPECT_EQ(b->songChangeCounter.load(), c);
        EXPECT_EQ(b->selPart, 2);
        EXPECT_NEAR(b->apvts.getRawParameterValue("swing")->load(), 0.5f, 1e-6f);
    }
}

TEST_F(Restore, OtherRootsAndBrokenBlocksChangeNothing) {
    auto b = std::make_unique<VelkoraProcessor>();
    set(*b, "swing", 0.3f);
    // A root other than the processor's, holding a parameter tree with swing at 0.9. It must be
    // ignored, and so must a null pointer and a zero size.
    juce::ValueTree other("SOMETHING");
    juce::ValueTree params = b->apvts.copyState();
    params.getChildWithProperty("id", "swing").setProperty("value", 0.9, nullptr);
    other.appendChild(params, nullptr);
    juce::MemoryBlock block;
    vk::writeStateBlock(other, block);
    load(*b, block);
    b->setStateInformation(nullptr, 100);
    b->setStateInformation(block.getData(), 0);
    EXPECT_NEAR(b->apvts.getRawParameterValue("swing")->load(), 0.3f, 1e-6f);
    // None of the three calls made a commit.
    EXPECT_EQ(b->songChangeCounter.load(), 0);
}

TEST_F(Restore, AnAcceptedSongWithoutNotesEmptiesTheClip) {
    auto a = std::make_unique<VelkoraProcessor>();
    // a has a clip name but no notes, so restoring its state empties b's clip, clip length and
    // clip name.
    a->clipName = "kept only with notes";
    const juce::MemoryBlock block = save(*a);
    auto b = std::make_unique<VelkoraProcessor>();
    b->clip = {{0.0, 1.0, 60, 0.5f}};
    b->clipBeats = 4.0;
    b->clipName = "riff";
    load(*b, block);
    EXPECT_TRUE(b->clip.empty());
    EXPECT_EQ(b->clipBeats, 0.0);
    EXPECT_TRUE(b->clipName.isEmpty());
}

// The host saves and loads from its own thread while the message thread polls the link and
// commits edits; every saved record must be one whole song, never a mixture.
TEST_F(Restore, StateCallsFromAnotherThreadNeverRaceThePoll) {
    auto a = std::make_unique<VelkoraProcessor>();
    auto b = std::make_unique<VelkoraProcessor>();
    for (VelkoraProcessor* p : {a.get(), b.get()}) p->apvts.getParameter("link")->setValueNotifyingHost(1.0f);
    std::unique_ptr<vk::Song> songs[2];
    juce::MemoryBlock records[3];
    // a commits two different songs in turn. Besides restoredState's record, these are the only
    // records a save of b may hold.
    for (int i = 0; i < 2; ++i) {
        a->regenerateSong();
        songs[i] = std::make_unique<vk::Song>(*a->liveSong);
        vk::writeSongRecord(*songs[i], {}, 0.0, records[i]);
    }
    auto restored = std::make_unique<VelkoraProcessor>();
    restored->regeneratePart(vk::kMelody, true, true);
    restored->apvts.getParameter("link")->setValueNotifyingHost(1.0f);  // b stays linked after a load
    const juce::MemoryBlock restoredState = save(*restored);
    // The third acceptable record: the one b holds after loading restoredState.
    records[2] = record(restoredState);

    std::atomic<bool> done{false}, finished{false};
    std::atomic<int> mixed{0}, rounds{0};
    std::thread host([&] {
        while (!done.load()) {
            // Every eighth round the host thread loads restoredState, racing b's poll and a's
            // commits.
            if (rounds % 8 == 0) load(*b, restoredState);
            juce::MemoryBlock saved;
            b->getStateInformation(saved);
            const juce::MemoryBlock r = record(saved);
            // Any record matching none of the three whole songs counts as mixed.
            if (r != records[0] && r != records[1] && r != records[2]) ++mixed;
            // Now and then a short-lived instance made and dropped on this thread, as a
            // host's scan does, while its timer runs on the message thread.
            if (rounds++ % 16 == 0) {
                auto probe = std::make_unique<VelkoraProcessor>();
                probe->apvts.getParameter("link")->setValueNotifyingHost(1.0f);
                load(*probe, restoredState);
            }
        }
        finished = true;
    });
    // At least 400 commits, and more until the host thread has made 300 rounds.
    for (int i = 0; i < 400 || rounds.load() < 300; ++i) {
        const vk::Song& next = *songs[i % 2];
        // a commits one whole song and b adopts it at its poll. Dispatching lets the message
        // thread run its queued work, including the probes' timers.
        a->editSong([&next](vk::Song& s) { s = next; });
        b->timerCallback();
        juce::dispatchNextMessageOnSystemQueue(true);
    }
    done = true;
    // Keep the message thread answering until the host thread is done.
    while (!finished.load()) juce::dispatchNextMessageOnSystemQueue(true);
    host.join();
    EXPECT_EQ(mixed.load(), 0);
}

}  // namespace
