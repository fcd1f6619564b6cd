// The audio path allocates nothing once its MIDI buffer has grown: a counting
// global operator new, armed only on the testing thread while it renders.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "player_fixture.h"
#include "plugin/processor.h"

namespace {

// Thread-local, so allocations made by other threads, such as the framework's, are never counted;
// only the armed thread counts.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

void* countedAlloc(std::size_t size) {
    if (tCounting) ++tAllocations;
    // malloc may return null for a size of 0, so such a request asks for one byte; a null result
    // then throws, as plain operator new must.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// Arms counting on this thread from construction to destruction and resets the tally, so each
// scope counts only its own allocations.
struct Counting {
    Counting() {
        tAllocations = 0;
        tCounting = true;
    }
    ~Counting() { tCounting = false; }
    long count() const { return tAllocations; }
};

}  // namespace

// Replacing the global operators sends every plain and array new in the program through the
// counter.
void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
// The nothrow forms count too, but return null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (tCounting) ++tAllocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (tCounting) ++tAllocations;
    return std::malloc(size == 0 ? 1 : size);
}
// Every replaced new takes memory from malloc, so every delete form gives it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace vk;
using namespace vk::test;

// Every rule at its busiest: all parts on 1/32, ratchets, five-tone pad chords, slides.
static std::unique_ptr<Song> denseSong() {
    auto song = emptySong();
    for (int p = 0; p < kPartCount; ++p) {
        song->parts[p].grid = 4;
        for (int i = 0; i < 32 * song->bars; ++i) {
            Step& s = onStep(*song, p, i);
            // Offsets cycle -5 to 5 and ratchets 1 to 4; every fifth step slides, every third
            // plays at chance 0.6 and odd steps are shifted in time.
            s.note = static_cast<int8_t>(i % 11 - 5);
            s.ratchet = static_cast<uint8_t>(1 + i % 4);
            s.voicing = 6;
            s.slide = i % 5 == 0;
            s.chance = i % 3 == 0 ? 0.6f : 1.0f;
            s.timing = i % 2 ? 0.2f : 0.0f;
        }
    }
    return song;
}

TEST(RealtimeAlloc, CountingWorks) {
    // The volatile static pointer keeps the allocation from being optimised away, so a count of 1
    // proves the replacement operator is the one in use.
    static int* volatile sink = nullptr;
    Counting counting;
    sink = new int(3);
    EXPECT_EQ(counting.count(), 1);
    delete sink;
}

TEST(RealtimeAlloc, RenderAllocatesNothingAfterTheFirstBlock) {
    auto song = denseSong();
    Player player;
    player.setSampleRate(kRate);
    juce::MidiBuffer midi;
    PlayParams params;
    params.swing = 0.5f;
    Transport t;
    t.isPlaying = 1;
    player.render(64, t, params, *song, midi);  // may grow the buffer once
    int64_t samples = 64;
    long allocations = 0;
    int events = 0;
    // Odd and large block sizes, 300 blocks each, with a ppq that follows the sample count
    // exactly.
    for (int n : {32, 64, 512, 4096, 7, 64}) {
        for (int i = 0; i < 300; ++i) {
            t.ppq = static_cast<double>(samples) / kSamplesPerBeat;
            {
                Counting counting;
                player.render(n, t, params, *song, midi);
                allocations += counting.count();
            }
            events += midi.getNumEvents();
            samples += n;
        }
    }
    EXPECT_EQ(allocations, 0);
    // More than 10000 events shows the dense song was really rendered.
    EXPECT_GT(events, 10000);
    // A stop with notes sounding, a jump, and the start again.
    t.isPlaying = 0;
    // One counter spans both the stop with notes sounding and the jump to beat 100.
    Counting counting;
    player.render(64, t, params, *song, midi);
    t.isPlaying = 1;
    t.ppq = 100.0;
    player.render(64, t, params, *song, midi);
    EXPECT_EQ(counting.count(), 0);
}

namespace {

// Always reports its info, so the test changes fields in place between blocks.
struct Head : juce::AudioPlayHead {
    PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

}  // namespace

TEST(RealtimeAlloc, ProcessBlockAllocatesNothingEvenWhenItCopiesANewSong) {
    juce::ScopedJuceInitialiser_GUI juce;
    auto proc = std::make_unique<VelkoraProcessor>();
    auto song = denseSong();
    Head head;
    head.info.setIsPlaying(true);
    head.info.setBpm(kBpm);
    head.info.setPpqPosition(0.0);
    proc->setPlayHead(&head);
    proc->prepareToPlay(kRate, 512);
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    // The first block is not counted: it takes the initial song and may grow buffers.
    proc->processBlock(audio, midi);
    int64_t samples = 512;
    long allocations = 0;
    for (int i = 0; i < 200; ++i) {
        // Every 20th block commits a song; changing step i after the copy makes each later commit
        // differ from the one before.
        if (i % 20 == 0) {  // an edit committed between blocks
            const juce::SpinLock::ScopedLockType lock(proc->songLock);
            std::memcpy(static_cast<void*>(proc->liveSong.get()), song.get(), sizeof(Song));
            song->parts[kMelody].steps[i].note = static_cast<int8_t>(i % 7);
            ++proc->songVersion;
        }
        head.info.setPpqPosition(static_cast<double>(samples) / kSamplesPerBeat);
        Counting counting;
        proc->processBlock(audio, midi);
        allocations += counting.count();
        samples += 512;
    }
    EXPECT_EQ(allocations, 0);
    // The audio copy caught up with the last commit, so counted blocks did copy.
    EXPECT_EQ(proc->audioSongVersion, proc->songVersion.load());
}
