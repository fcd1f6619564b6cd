// What the panel's edits tell the host: an edit of the song or the clip marks the project,
// a change of what the panel shows does not.
#include "common/host_ear.h"
#include "common/midi_clip.h"
#include "common/temp_folder.h"
#include "editor/layout.h"
#include "editor/ui/key.h"
#include "editor/ui/knob.h"
#include "step_bank_fixture.h"

namespace vk::test {
namespace {

// The fixture hears the host's notices through a HostEar built on the processor. It also provides
// a temporary folder for the dropped MIDI clip.
class PanelMarks : public StepBankFixture {
protected:
    void SetUp() override {
        StepBankFixture::SetUp();
        ear = std::make_unique<HostEar>(*proc);
        // Draining the ear once after set-up keeps notices raised while building the editor out of
        // the first case's count.
        ear->heard();
    }
    void TearDown() override {
        // The ear is released before the base tear-down, the reverse of the set-up order.
        ear.reset();
        StepBankFixture::TearDown();
    }

    template <typename Control>
    void pressAndRelease(const char* id, std::initializer_list<juce::Point<float>> path = {}) {
        auto* c = find<Control>(id);
        ASSERT_NE(c, nullptr) << id;
        const auto centre = c->getLocalBounds().getCentre().toFloat();
        pressDragRelease(*c, centre, path);
    }

    std::unique_ptr<HostEar> ear;
    TempFolder folder{"vk-panel-marks"};
};

TEST_F(PanelMarks, EditsMarkTheProjectAndViewChangesDoNot) {
    // The clip holds four quarter notes and feeds the file-drop case.
    const juce::File clip = writeQuarterNotes(folder.dir.getChildFile("Riff.mid"), {57, 60, 64, 62});
    struct Case {
        const char* name;
        std::function<void()> act;
        bool marks;
    };
    const Case cases[] = {
        {"DICE ALL", [this] { pressAndRelease<ui::Key>("diceAll"); }, true},
        {"VARY", [this] { pressAndRelease<ui::Key>("vary"); }, true},
        {"a CHARACTER drag", [this] { pressAndRelease<ui::Knob>("trait0", {{33, 20}, {33, 5}}); }, true},
        {"a step key",
         [this] {
             press(keyPoint(3));
             release(keyPoint(3), keyPoint(3));
         },
         true},
        {"LOCK THESE", [this] { pressAndRelease<ui::Key>("lockBar"); }, true},
        {"a file drop", [&] { editor->filesDropped({clip.getFullPathName()}, 700, 450); }, true},
        {"a part key", [this] { pressAndRelease<ui::Key>("partBass"); }, false},
        {"a lane key", [this] { pressAndRelease<ui::Key>("lane2"); }, false},
        {"a flag key", [this] { pressAndRelease<ui::Key>("flag1"); }, false},
        {"the next page", [this] { pressAndRelease<ui::Key>("pageNext"); }, false},
        {"hovering the clip zone", [this] { editor->mouseMove(mouseEvent(*editor, {1100, 250}, {1100, 250})); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first drains the ear. An edit must then be heard at least once and must change
        // songVersion, while a view change must be heard zero times. The cases run in turn on the
        // same song.
        ear->heard();
        const int32_t version = proc->songVersion.load();
        c.act();
        if (c.marks) {
            EXPECT_GE(ear->heard(), 1);
            EXPECT_NE(proc->songVersion.load(), version) << "the case edits nothing";
        } else {
            EXPECT_EQ(ear->heard(), 0);
        }
    }
}

}  // namespace
}  // namespace vk::test
