// What tells the host that its project changed: every edit of the song or the clip and a
// linked adoption do, on the message thread; a state the host loads, a host parameter, an
// edit that changes nothing and an adoption of the song already held do not.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

#include "common/host_ear.h"
#include "common/midi_clip.h"
#include "common/temp_folder.h"
#include "plugin/state_fixture.h"

namespace vk::test {
namespace {

struct ProjectChange : StateFixture {
    TempFolder folder{"vk-project-change"};

    struct Heard {
        std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();
        HostEar ear{*proc};
        int changes() { return ear.heard(); }
    };

    static void setParam(VelkoraProcessor& p, const char* id, float normalised) {
        p.apvts.getParameter(id)->setValueNotifyingHost(normalised);
    }
    juce::File clipIn(const char* name, std::initializer_list<int> pitches) const {
        return writeQuarterNotes(folder.dir.getChildFile(name), pitches);
    }
};

// A minor, the initial song's key, and a clip that moves the song to another key.
const std::initializer_list<int> kInKey = {57, 60, 64, 62, 65, 67};
const std::initializer_list<int> kSharp = {66, 68, 70, 71, 73, 75, 77, 66, 73};

TEST_F(ProjectChange, EveryEditMarksAndWhatTheHostDidDoesNot) {
    using Act = std::function<void(VelkoraProcessor&)>;
    struct Case {
        const char* name;
        Act before;  // brings the processor where the case starts, heard or not
        Act act;
        bool marks;
    };
    const juce::File inKey = clipIn("in key.mid", kInKey);
    const juce::File sharp = clipIn("sharp.mid", kSharp);
    juce::File text = folder.dir.getChildFile("text.mid");
    text.replaceWithText("not a MIDI file");
    // A saved state with a song of its own, as a host hands one back when a project opens.
    juce::MemoryBlock otherState;
    {
        VelkoraProcessor other;
        other.regenerateSong();
        other.loadClip(inKey);
        otherState = save(other);
    }
    const Case cases[] = {
        {"a field edit", {}, [](auto& p) { p.editSong([](Song& s) { s.key = 2; }); }, true},
        {"DICE", {}, [](auto& p) { p.regeneratePart(kBass, true, true); }, true},
        {"VARY", {}, [](auto& p) { p.regeneratePart(kPad, false, true); }, true},
        {"a CHARACTER change",
         {},
         [](auto& p) {
             p.editSong([](Song& s) { s.parts[kMelody].traits[kDensity] = 0.9f; });
             p.regeneratePart(kMelody, false, false);
         },
         true},
        {"DICE ALL", {}, [](auto& p) { p.regenerateSong(); }, true},
        {"a longer song", {}, [](auto& p) { p.setBars(32); }, true},
        {"a shorter song", {}, [](auto& p) { p.setBars(8); }, true},
        {"another grid", {}, [](auto& p) { p.setGrid(kBass, 0); }, true},
        {"a clip in the song's key", {}, [&](auto& p) { p.loadClip(inKey); }, true},
        {"a clip in another key", {}, [&](auto& p) { p.loadClip(sharp); }, true},
        {"removing the clip", [&](auto& p) { p.loadClip(inKey); }, [](auto& p) { p.clearClip(); }, true},
        {"a state the host loads",
         {},
         [&](auto& p) { p.setStateInformation(otherState.getData(), static_cast<int>(otherState.getSize())); },
         false},
        {"host parameters", {}, [](auto& p) {
             setParam(p, "transpose", 0.75f);
             setParam(p, "b_vel", 0.2f);
             setParam(p, "out", 1.0f);
         },
         false},
        {"the length it has", {}, [](auto& p) { p.setBars(16); }, false},
        {"the grid it has", {}, [](auto& p) { p.setGrid(kMelody, p.song().parts[kMelody].grid); }, false},
        {"a file that is no MIDI file", {}, [&](auto& p) { p.loadClip(text); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard;
        if (c.before) c.before(*heard.proc);
        heard.changes();
        const auto record = this->record(save(*heard.proc));
        c.act(*heard.proc);
        if (c.marks) {
            EXPECT_GE(heard.changes(), 1);
            EXPECT_NE(this->record(save(*heard.proc)), record) << "the case edits nothing the host saves";
        } else {
            EXPECT_EQ(heard.changes(), 0);
        }
    }
}

TEST_F(ProjectChange, AnAdoptionMarksWhenItChangesTheSongOrTheClip) {
    Heard a, b;
    setParam(*a.proc, "link", 1.0f);
    setParam(*b.proc, "link", 1.0f);
    // The first poll fills the empty hub: the publisher's project is as it was.
    a.proc->timerCallback();
    EXPECT_EQ(a.changes(), 0);
    // Both hold the initial song: adopting it again is no change, as when the instances of
    // a reopened project restore the same song.
    b.proc->timerCallback();
    EXPECT_EQ(b.changes(), 0);

    a.proc->regeneratePart(kBass, true, true);
    EXPECT_GE(a.changes(), 1);
    b.proc->timerCallback();
    EXPECT_EQ(b.changes(), 1);
    EXPECT_EQ(record(save(*b.proc)), record(save(*a.proc)));
    b.proc->timerCallback();  // nothing new
    EXPECT_EQ(b.changes(), 0);

    // The clip alone travels too.
    a.proc->loadClip(clipIn("riff.mid", kInKey));
    EXPECT_GE(a.changes(), 1);
    b.proc->timerCallback();
    EXPECT_EQ(b.changes(), 1);
    EXPECT_EQ(b.proc->clipName, "riff");
}

}  // namespace
}  // namespace vk::test
