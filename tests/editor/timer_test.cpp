// The 33 ms poll: what it repaints, and when.
#include "editor/ui/key.h"
#include "editor_fixture.h"

namespace vk::test {

// Each test observes the repaint counters from a poll tick and the dirty flag, while it changes
// the processor state that the poll reads.
class Poll : public EditorFixture {
protected:
    using Counts = VelkoraEditor::Impl::RepaintCounts;
    // Runs one tick and returns what it repainted.
    Counts tickCounts() {
        // The counters are cumulative, so the snapshots taken before and after one tick give that
        // tick's own repaints.
        const Counts before = impl().repaints;
        tick();
        const Counts after = impl().repaints;
        return {after.editor - before.editor, after.display - before.display, after.stepBank - before.stepBank};
    }
    // Writes the per-part playing step the way the audio side would, as a relaxed atomic store.
    void setPlayStep(int part, int step) { proc->player.playStep[part].store(step, std::memory_order_relaxed); }
};

// One tick checks every case, so the order matters: each check depends on what the tick before it
// last saw.
TEST_F(Poll, RepaintsOnlyWhatChanged) {
    struct Expect {
        int editor, display, stepBank;
    };
    auto check = [this](const char* what, Expect e) {
        const Counts c = tickCounts();
        EXPECT_EQ(c.editor, e.editor) << what;
        EXPECT_EQ(c.display, e.display) << what;
        EXPECT_EQ(c.stepBank, e.stepBank) << what;
        // Every tick, whatever it repaints, must leave dirty cleared.
        EXPECT_FALSE(impl().dirty) << what;
    };
    check("first tick", {1, 1, 1});
    check("idle", {0, 0, 0});
    check("idle again", {0, 0, 0});
    setPlayStep(0, 5);
    // Part 0 is the selected part. Its new playing step repaints the display and the step bank but
    // not the whole editor.
    check("playing step of the selected part", {0, 1, 1});
    setPlayStep(0, 5);
    check("same step", {0, 0, 0});
    setPlayStep(1, 9);
    // A playing step on an unselected part repaints nothing.
    check("another part's step", {0, 0, 0});
    ++proc->songChangeCounter;
    check("state load or adopted link song", {1, 1, 1});
    impl().setHelp("key", "KEY", {});
    check("help change", {1, 1, 1});
    proc->selPart = 1;  // BASS plays step 9: no edit, but its step differs from the last seen
    // Part 1 is still at step 9 from earlier, while the last step seen was 5 from part 0, so the
    // selection change alone counts as a step change.
    check("selection moved to a playing part", {0, 1, 1});
    setPlayStep(1, -1);
    // Stopping stores -1 as the step, which differs from 9, so the display and the step bank
    // repaint once; the next idle tick repaints nothing.
    check("transport stopped", {0, 1, 1});
    check("stopped and idle", {0, 0, 0});
}

// With part 0 selected, lanes 6 to 8 are drawn at alpha 0.3 and the other controls at full alpha.
// Selecting part 2 brings those lanes back to 1.0 after the next tick.
TEST_F(Poll, PadLanesDimForTheOtherParts) {
    tick();
    auto alpha = [this](const char* id) { return find<vk::ui::Key>(id)->getAlpha(); };
    for (const char* id : {"lane6", "lane7", "lane8"}) EXPECT_NEAR(alpha(id), 0.3f, 0.01f) << id;
    for (const char* id : {"lane0", "lane5", "flag3", "dice"}) EXPECT_NEAR(alpha(id), 1.0f, 0.01f) << id;
    proc->selPart = 2;
    tick();
    for (const char* id : {"lane6", "lane7", "lane8"}) EXPECT_NEAR(alpha(id), 1.0f, 0.01f) << id;
}

// The asserted isLit only has to be set. The stored lit values are what flip between the two part
// keys once a tick sees the new selection.
TEST_F(Poll, LitStatesAreStoredWhenTheyFlip) {
    tick();
    auto* bass = find<vk::ui::Key>("partBass");
    auto* mel = find<vk::ui::Key>("partMel");
    ASSERT_TRUE(bass->isLit);
    EXPECT_TRUE(mel->lit);
    EXPECT_FALSE(bass->lit);
    proc->selPart = 1;
    tick();
    EXPECT_TRUE(bass->lit);
    EXPECT_FALSE(mel->lit);
}

}  // namespace vk::test
