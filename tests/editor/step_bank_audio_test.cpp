// Step bank edits while the audio thread plays: heard from the next block on, and never
// seen half written.
#include <atomic>
#include <thread>

#include "common/playing_head.h"
#include "step_bank_fixture.h"

namespace vk::test {

namespace {

constexpr int kBlock = 256;
constexpr double kBeatsPerBlock = kBlock / 24000.0;  // 120 bpm at 48 kHz

}  // namespace

class StepBankAudio : public StepBankFixture {
protected:
    void SetUp() override {
        StepBankFixture::SetUp();
        proc->setPlayHead(&head);
        proc->prepareToPlay(48000.0, kBlock);
        show(kMelody, 2, 16);
    }
    void TearDown() override {
        proc->setPlayHead(nullptr);
        StepBankFixture::TearDown();
    }

    // One block at the play head; the melody's note-ons in it.
    int renderBlock() {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        proc->processBlock(buffer, midi);
        head.advance(kBlock);
        int ons = 0;
        for (const auto meta : midi)
            if (meta.getMessage().isNoteOn() && meta.getMessage().getChannel() == 1) {
                ++ons;
                lastPitch = meta.getMessage().getNoteNumber();
            }
        return ons;
    }

    PlayingHead head;
    int lastPitch = -1;
};

TEST_F(StepBankAudio, AKeyPressIsHeardFromTheNextBlockOn) {
    // Step 4 starts on beat 1; play up to just before it with the step off.
    while (head.ppq.load() + kBeatsPerBlock < 1.0) EXPECT_EQ(renderBlock(), 0);
    press(keyPoint(4));
    release(keyPoint(4), keyPoint(4));
    ASSERT_EQ(step(kMelody, 4).on, 1);
    EXPECT_EQ(renderBlock(), 1) << "the block that holds beat 1 plays the new step";
    EXPECT_EQ(lastPitch, 57) << "note 0 of A minor";
    while (head.ppq.load() < 1.5) EXPECT_EQ(renderBlock(), 0);

    // A note dragged higher on step 8 (beat 2) sounds at its new pitch.
    press(knobPoint(8));
    dragTo(knobPoint(8).translated(0.0f, -40.0f), knobPoint(8));
    release(knobPoint(8), knobPoint(8));
    ASSERT_EQ(step(kMelody, 8).on, 1);
    ASSERT_EQ(step(kMelody, 8).note, 4);  // 40 of 198 pixels up from note 0
    int ons = 0;
    while (head.ppq.load() < 2.5) ons += renderBlock();
    EXPECT_EQ(ons, 1);
    EXPECT_EQ(lastPitch, 64) << "degree 4 of A minor, a fifth above A";
}

// LOCK THESE writes sixteen steps in one edit; a block that copied the song in the middle of
// it would find the page's locks disagreeing.
TEST_F(StepBankAudio, BlocksNeverSeeHalfAnEdit) {
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, blocks{0};
    std::thread audio([&] {
        while (!done.load()) {
            renderBlock();
            ++blocks;
            const Part& part = proc->audioSong->parts[kMelody];
            int locked = 0;
            for (int i = 0; i < 16; ++i) locked += part.steps[i].lock;
            if (locked != 0 && locked != 16) ++torn;
        }
    });
    for (int i = 0; i < 3000; ++i) {
        bank().lockPage();
        if (i % 10 == 0) {
            press(knobPoint(i % 16));
            dragTo(knobPoint(i % 16).translated(0.0f, -static_cast<float>(i % 50)), knobPoint(i % 16));
            release(knobPoint(i % 16), knobPoint(i % 16));
        }
    }
    const int after = blocks.load();
    while (blocks.load() < after + 3) std::this_thread::yield();
    done = true;
    audio.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(blocks.load(), 3);
    EXPECT_EQ(proc->audioSongVersion, proc->songVersion.load()) << "the last edit was picked up";
    EXPECT_EQ(std::memcmp(proc->audioSong.get(), proc->liveSong.get(), sizeof(Song)), 0);
}

}  // namespace vk::test
