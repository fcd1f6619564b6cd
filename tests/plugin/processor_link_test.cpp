// Linked instances in one process: publication, adoption at the poll, isolation when the
// link is off, the last publication winning, and the hub forgetting with its last member.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "plugin/link_hub.h"
#include "plugin/processor.h"

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace {

struct Linked : ::testing::Test {
    juce::ScopedJuceInitialiser_GUI juce;

    void SetUp() override { hubForget(); }
    void TearDown() override { hubForget(); }
    static void hubForget() {
        const juce::ScopedLock sl(vk::LinkHub::instance().lock);
        vk::LinkHub::instance().forget();
    }
    static std::unique_ptr<VelkoraProcessor> make(bool link) {
        auto p = std::make_unique<VelkoraProcessor>();
        setLink(*p, link);
        return p;
    }
    static void setLink(VelkoraProcessor& p, bool on) { p.apvts.getParameter("link")->setValueNotifyingHost(on ? 1.0f : 0.0f); }
    static bool same(const VelkoraProcessor& a, const VelkoraProcessor& b) {
        return std::memcmp(a.liveSong.get(), b.liveSong.get(), sizeof(vk::Song)) == 0;
    }
    static vk::LinkHub& hub() { return vk::LinkHub::instance(); }
};

TEST_F(Linked, TheFirstPollFillsAnEmptyHubAndAPublisherNeverAdoptsItself) {
    auto a = make(true);
    a->timerCallback();
    EXPECT_TRUE(hub().holdsPublication());
    EXPECT_EQ(a->linkSeenGeneration, hub().generation);
    EXPECT_EQ(0, std::memcmp(hub().song.get(), a->liveSong.get(), sizeof(vk::Song)));
    const int32_t v = a->songVersion.load();
    const int32_t c = a->songChangeCounter.load();
    a->regeneratePart(vk::kMelody, true, true);
    a->timerCallback();
    EXPECT_EQ(a->linkSeenGeneration, hub().generation);
    EXPECT_EQ(a->songVersion.load(), v + 1);
    EXPECT_EQ(a->songChangeCounter.load(), c);
}

TEST_F(Linked, DiceInOneReachesTheOthersAtTheirPoll) {
    auto a = make(true), b = make(true), c = make(true);
    a->clip = {{0.0, 2.0, 57, 0.5f}};
    a->clipBeats = 4.0;
    a->clipName = "riff";
    a->regeneratePart(vk::kBass, true, true);
    ASSERT_FALSE(same(*a, *b));
    for (VelkoraProcessor* other : {b.get(), c.get()}) {
        const int32_t v = other->songVersion.load();
        const int32_t n = other->songChangeCounter.load();
        other->timerCallback();
        EXPECT_TRUE(same(*a, *other));
        EXPECT_EQ(other->songVersion.load(), v + 1);
        EXPECT_EQ(other->songChangeCounter.load(), n + 1);
        EXPECT_EQ(other->clip.size(), 1u);
        EXPECT_EQ(other->clipBeats, 4.0);
        EXPECT_EQ(other->clipName, "riff");
        other->timerCallback();  // nothing new: no second adoption
        EXPECT_EQ(other->songChangeCounter.load(), n + 1);
    }
    // Removing the clip in one removes it in the others; the song stays.
    const int32_t v = b->songVersion.load();
    a->clearClip();
    b->timerCallback();
    EXPECT_TRUE(b->clip.empty());
    EXPECT_EQ(b->clipBeats, 0.0);
    EXPECT_TRUE(b->clipName.isEmpty());
    EXPECT_TRUE(same(*a, *b));
    EXPECT_EQ(b->songVersion.load(), v + 1);
}

TEST_F(Linked, LinkOffIsolatesAndSwitchingOnAdopts) {
    auto a = make(true), b = make(false);
    b->regeneratePart(vk::kPad, true, true);
    EXPECT_FALSE(hub().holdsPublication()) << "an unlinked instance published";
    a->regeneratePart(vk::kMelody, true, true);
    const auto before = std::make_unique<vk::Song>(*b->liveSong);
    b->timerCallback();
    EXPECT_EQ(0, std::memcmp(before.get(), b->liveSong.get(), sizeof(vk::Song)));
    EXPECT_EQ(b->linkSeenGeneration, 0);
    setLink(*b, true);
    b->timerCallback();
    EXPECT_TRUE(same(*a, *b));
}

TEST_F(Linked, TheLastPublicationWins) {
    auto a = make(true), b = make(true), c = make(true);
    a->regeneratePart(vk::kMelody, true, true);
    b->regenerateSong();
    for (VelkoraProcessor* p : {a.get(), b.get(), c.get()}) p->timerCallback();
    EXPECT_TRUE(same(*a, *b));
    EXPECT_TRUE(same(*c, *b));
    EXPECT_EQ(0, std::memcmp(hub().song.get(), b->liveSong.get(), sizeof(vk::Song)));
}

TEST_F(Linked, ARestoredStateGivesWayToTheHubsPublication) {
    auto a = make(true), b = make(true);
    b->regenerateSong();
    juce::MemoryBlock saved;
    b->getStateInformation(saved);
    a->regeneratePart(vk::kBass, true, true);  // the hub now holds a's song
    b->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    EXPECT_EQ(b->linkSeenGeneration, 0);
    EXPECT_FALSE(same(*a, *b));
    b->timerCallback();
    EXPECT_TRUE(same(*a, *b));
}

TEST_F(Linked, TheHubForgetsWhenItsLastMemberIsGone) {
    auto saved = std::make_unique<VelkoraProcessor>();
    saved->regenerateSong();
    juce::MemoryBlock state;
    saved->getStateInformation(state);
    {
        auto a = make(true), b = make(true);
        a->regeneratePart(vk::kMelody, true, true);
        b->timerCallback();
        a.reset();
        EXPECT_TRUE(hub().holdsPublication()) << "one member is still there";
    }
    EXPECT_FALSE(hub().holdsPublication());

    // A project opened later keeps its own restored song and shares it.
    auto c = make(true), d = make(true);
    c->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    d->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    c->timerCallback();
    d->timerCallback();
    EXPECT_TRUE(same(*c, *saved));
    EXPECT_TRUE(same(*d, *saved));

    // Switching the link off leaves the hub too.
    setLink(*c, false);
    setLink(*d, false);
    c->timerCallback();
    d->timerCallback();
    EXPECT_FALSE(hub().holdsPublication());
}

// Publishing, adopting, saving and the audio thread's copy all at once: an inverted lock
// order anywhere would deadlock here.
TEST_F(Linked, LockOrderHoldsUnderContention) {
    auto a = make(true), b = make(true);
    const auto run = [](auto body) {
        return std::async(std::launch::async, [body] {
            for (int i = 0; i < 150; ++i) body(i);
        });
    };
    std::future<void> jobs[] = {
        run([&a](int i) { a->editSong([i](vk::Song& s) { s.key = i % 12; }); }),
        run([&b](int) { b->timerCallback(); }),
        run([&b](int) {
            juce::MemoryBlock saved;
            b->getStateInformation(saved);
        }),
        run([&b](int) {
            juce::AudioBuffer<float> audio(2, 32);
            juce::MidiBuffer midi;
            b->processBlock(audio, midi);
        }),
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (auto& job : jobs) {
        if (job.wait_until(deadline) != std::future_status::ready) {
            ADD_FAILURE() << "the locks deadlocked";
            std::abort();
        }
    }
    b->timerCallback();
    EXPECT_TRUE(same(*a, *b));
}

// A host may destroy an instance on its own thread while the message thread waits for that
// thread: destruction must not wait for the message thread in turn.
TEST_F(Linked, DestructionOffTheMessageThreadNeverWaitsForIt) {
    auto a = make(true);
    a->timerCallback();  // a member of the hub
    ASSERT_TRUE(hub().holdsPublication());
    auto gone = std::async(std::launch::async, [&a] { a.reset(); });
    // The message thread dispatches nothing while it waits; it answers again only when
    // the destruction is stuck, so that a failing run still ends.
    if (gone.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "destruction waited for the message thread";
        while (gone.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            juce::dispatchNextMessageOnSystemQueue(true);
    }
    gone.get();
    EXPECT_FALSE(hub().holdsPublication()) << "the instance did not leave the link";
    EXPECT_EQ(hub().members, 0);
}

// A poll under way when the host destroys the instance finishes before destruction goes on.
TEST_F(Linked, DestructionWaitsForAPollUnderWay) {
    auto a = make(true);
    a->timerCallback();
    std::future<void> gone;
    {
        const juce::ScopedLock poll(a->stateLock);  // as a poll on the message thread holds it
        VelkoraProcessor* raw = a.get();
        gone = std::async(std::launch::async, [&a] { a.reset(); });
        // Destruction has begun once the timer stops; the message thread answers meanwhile,
        // as it would while a poll of another instance runs.
        while (raw->isTimerRunning()) juce::dispatchNextMessageOnSystemQueue(true);
        EXPECT_EQ(gone.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
            << "destruction went on while a poll ran";
        const juce::ScopedLock sl(hub().lock);
        EXPECT_EQ(hub().members, 1) << "the instance left the link under the running poll";
    }
    gone.get();
    EXPECT_EQ(hub().members, 0);
}

TEST_F(Linked, ACompatibilityQueryLeavesNoTrace) {
    { auto probe = std::make_unique<VelkoraProcessor>(); }
    EXPECT_FALSE(hub().holdsPublication());
    EXPECT_EQ(hub().members, 0);
}

}  // namespace
