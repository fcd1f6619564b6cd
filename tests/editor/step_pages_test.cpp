// Pages of the step bank over every grid and song length, the page keys at both ends, and
// the LOCK THESE, CLEAR THESE and UNLOCK ALL actions.
#include "editor/ui/key.h"
#include "engine/theory/scales.h"
#include "step_bank_fixture.h"

namespace vk::test {

using StepPages = StepBankFixture;

TEST_F(StepPages, PageSizeAndCountFollowGridAndBars) {
    const int32_t perPage[kGridCount] = {16, 12, 16, 12, 16};
    for (int g = 0; g < kGridCount; ++g)
        for (int32_t bars : {8, 16, 24, 32, 64, 1, 3}) {
            show(kBass, g, bars);
            const int total = gridStepsPerBar[g] * bars;
            SCOPED_TRACE(testing::Message() << "grid " << g << " bars " << bars);
            EXPECT_EQ(impl().stepsPerPage(), perPage[g]);
            EXPECT_EQ(impl().pageCount(), (total + perPage[g] - 1) / perPage[g]);
        }
    show(kMelody, 2, 16);
    EXPECT_EQ(impl().pageCount(), 16);
    show(kMelody, 4, 16);
    EXPECT_EQ(impl().pageCount(), 32);
    show(kMelody, 0, 8);
    EXPECT_EQ(impl().pageCount(), 4) << "a page of 1/8 holds two bars";
}

TEST_F(StepPages, ColumnsShowThePagesSteps) {
    struct Row {
        int32_t grid, bars, page;
        int firstStep;  // step of column 0
        int lastColumn;  // last column with a step
    };
    const Row rows[] = {
        {2, 16, 0, 0, 15},   {2, 16, 15, 240, 15}, {1, 16, 0, 0, 11},  {3, 16, 5, 60, 11},
        {4, 16, 31, 496, 15}, {0, 8, 3, 48, 15},   {0, 3, 1, 16, 7},   {3, 1, 1, 12, 11},
        {2, 16, 99, 240, 15},  // a page that no longer exists shows the last one
        {2, 16, -4, 0, 15},
    };
    for (const Row& r : rows) {
        show(kMelody, r.grid, r.bars, r.page);
        SCOPED_TRACE(testing::Message() << "grid " << r.grid << " bars " << r.bars << " page " << r.page);
        for (int c = 0; c < steps::kColumns; ++c)
            EXPECT_EQ(bank().stepAt(c), c <= r.lastColumn ? r.firstStep + c : -1) << "column " << c;
        EXPECT_EQ(bank().stepAt(-1), -1);
        EXPECT_EQ(bank().stepAt(16), -1);
    }
}

// Grid 3 at 8 bars gives 16 pages of 12 steps, 192 steps in all, so the valid page indices are 0
// to 15.
TEST_F(StepPages, PageKeysStopAtBothEndsAndStillMarkDirty) {
    show(kPad, 3, 8);  // 16 pages
    auto* next = find<ui::Key>("pageNext");
    auto* prev = find<ui::Key>("pagePrev");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(prev, nullptr);
    const int32_t before = version();

    // Pressing PREV on page 0 leaves the page at 0 but still sets dirty, so the display repaints
    // even when the page does not move.
    prev->onClick();
    EXPECT_EQ(proc->knobPage[kPad], 0);
    EXPECT_TRUE(impl().dirty);
    // Fifteen NEXT presses from page 0 reach page 15, the last page.
    for (int i = 1; i < 16; ++i) next->onClick();
    EXPECT_EQ(proc->knobPage[kPad], 15);
    // Dirty is cleared here, so the next assertion shows that a NEXT press on the last page sets
    // it by itself.
    impl().dirty = false;
    next->onClick();
    EXPECT_EQ(proc->knobPage[kPad], 15);
    EXPECT_TRUE(impl().dirty);
    prev->onClick();
    EXPECT_EQ(proc->knobPage[kPad], 14);
    EXPECT_EQ(proc->knobPage[kMelody], 0) << "only the selected part pages";
    // Paging only changes knobPage, so the song version must stay where it was before the first
    // press.
    EXPECT_EQ(version(), before) << "paging is not a song edit";

    // The stale page 40 is clamped to the last page, 15, before PREV steps back. That is why the
    // result is 14; stepping first and clamping after would give 15.
    proc->knobPage[kPad] = 40;  // stale after a shorter song
    prev->onClick();
    EXPECT_EQ(proc->knobPage[kPad], 14);
}

// Page 2 of grid 2 holds steps 32 to 47, and only step 40 starts unlocked. The first press locks
// the whole page because not every step is locked. The second press finds them all locked and
// unlocks them. The third press locks the page again, and the steps just outside it stay as they
// were.
TEST_F(StepPages, LockTheseLocksThePageThenUnlocksIt) {
    show(kMelody, 2, 16, 2);  // steps 32..47
    edit([](Song& s) {
        for (int i = 32; i < 48; ++i) s.parts[kMelody].steps[i].lock = i == 40 ? 0 : 1;
    });
    auto* key = find<ui::Key>("lockBar");
    ASSERT_NE(key, nullptr);
    const int32_t before = version();
    key->onClick();
    // A rise in version shows that locking is a song edit, unlike paging.
    EXPECT_GT(version(), before);
    EXPECT_TRUE(impl().dirty);
    for (int i = 32; i < 48; ++i) EXPECT_EQ(step(kMelody, i).lock, 1) << i;
    key->onClick();
    for (int i = 32; i < 48; ++i) EXPECT_EQ(step(kMelody, i).lock, 0) << i;
    for (int i : {31, 48}) EXPECT_EQ(step(kMelody, i).lock, 0) << "outside the page";
    key->onClick();
    EXPECT_EQ(step(kMelody, 31).lock, 0);
    EXPECT_EQ(step(kMelody, 48).lock, 0);
    EXPECT_EQ(step(kBass, 40).lock, 0) << "only the selected part";
}

// Grid 1 has 12 steps a page, so page 1 is steps 12 to 23. Every step from 0 to 39 is on, and each
// multiple of 3 is locked. Clearing switches off only the unlocked steps on the page: step 13 goes
// off, while step 15 (locked) and step 25 (off the page) stay on. Lock flags are never changed.
TEST_F(StepPages, ClearTheseSparesLockedSteps) {
    show(kBass, 1, 8, 1);  // steps 12..23
    edit([](Song& s) {
        for (int i = 0; i < 40; ++i) {
            s.parts[kBass].steps[i].on = 1;
            s.parts[kBass].steps[i].lock = i % 3 == 0 ? 1 : 0;
        }
    });
    find<ui::Key>("clearBar")->onClick();
    EXPECT_TRUE(impl().dirty);
    for (int i = 0; i < 40; ++i) {
        const bool onPage = i >= 12 && i < 24;
        EXPECT_EQ(step(kBass, i).on, onPage && i % 3 != 0 ? 0 : 1) << i;
        EXPECT_EQ(step(kBass, i).lock, i % 3 == 0 ? 1 : 0) << i;
    }
}

// Grid 4 holds 32 steps a bar, so 8 bars use 256 steps over 16 pages. UNLOCK ALL is pressed on
// page 0 yet must clear the locks on every in-use step of the selected part. The locks at 256 and
// kMaxSteps - 1, and the MELODY lock, must stay.
TEST_F(StepPages, UnlockAllReachesEveryPage) {
    show(kPad, 4, 8, 0);  // 256 steps in use, 16 pages
    edit([](Song& s) {
        for (int i : {0, 17, 100, 255, 256, kMaxSteps - 1}) s.parts[kPad].steps[i].lock = 1;
        s.parts[kMelody].steps[100].lock = 1;
    });
    find<ui::Key>("unlockAll")->onClick();
    EXPECT_TRUE(impl().dirty);
    // ASSERT stops the loop at the first failure instead of reporting up to 256 times.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(step(kPad, i).lock, 0) << i;
    EXPECT_EQ(step(kPad, 256).lock, 1) << "steps past the song's end are not in use";
    EXPECT_EQ(step(kMelody, 100).lock, 1) << "only the selected part";
}

}  // namespace vk::test
