// The plug-in's audio processor: host parameters, the two copies of the song with
// their lock and versions, the MIDI player, the reference clip and the editor's selection.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/song.h"
#include "engine/theory/pitch.h"
#include "plugin/params.h"
#include "plugin/player.h"

namespace vk {
class LinkHub;
}

class VelkoraProcessor : public juce::AudioProcessor, public juce::Timer {
public:
    VelkoraProcessor();
    ~VelkoraProcessor() override;

    const juce::String getName() const override { return "Velkora"; }
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // Ends the notes that sound when the host bypasses the plug-in, then passes
    // the host's MIDI through as the framework's bypass does.
    void processBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Velkora"; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override;
    void setStateInformation(const void*, int) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void timerCallback() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    // Reads all 23 parameters once into a snapshot (the block's, or the export's own).
    void updatePlayParams(vk::PlayParams& out) const;

    const vk::Song& song() const { return *liveSong; }

    // Song edits, all on the message thread. Each commits under songLock and, while
    // "link" is on, publishes to the link hub after releasing it.
    void editSong(const std::function<void(vk::Song&)>& edit);
    void regeneratePart(int part, bool renewSeed, bool renewVarySeed);  // DICE, VARY, CHARACTER
    void regenerateSong();                                              // DICE ALL
    void setBars(int32_t bars);
    void setGrid(int part, int32_t grid);
    void clearClip();
    // A MIDI file as the reference clip; false, with nothing changed, when it holds no
    // note this system can read. Moves the song to the clip's key when it lies outside.
    bool loadClip(const juce::File& file);
    // One part (0..2) or all (-1) as a MIDI file in the temporary folder, for dragging
    // out; the file's full path, or an empty string when it could not be written.
    juce::String exportMidiClip(int part);
    // The length a saved state accepts nearest to `bars` (8, 16, 24, 32 or 64).
    static int32_t snapBars(int32_t bars);

    void publishToLink();

    // Tells the host that its project changed in a way no host parameter shows: an edit of
    // the song or the clip made here, or a linked instance's song adopted. Never for a state
    // the host loads. The host hears it once the message loop comes round, with no lock of
    // ours held, and several changes in one turn of the loop as one.
    struct ProjectChange : juce::AsyncUpdater {
        explicit ProjectChange(juce::AudioProcessor& p) : processor(p) {}
        void handleAsyncUpdate() override;
        juce::AudioProcessor& processor;
    };
    ProjectChange projectChange{*this};

    juce::ValueTree buildStateTree();
    void applyStateTree(const juce::ValueTree& tree);

    juce::AudioProcessorValueTreeState apvts;
    vk::Player player;
    std::atomic<int32_t> songChangeCounter{0};
    juce::String clipName;
    int32_t selPart = 0;
    int32_t lane = 0;
    int32_t flagMode = 0;
    int32_t knobPage[vk::kPartCount] = {0, 0, 0};
    std::unique_ptr<vk::Song> liveSong;   // every edit writes it; message thread, under songLock
    std::unique_ptr<vk::Song> audioSong;  // the audio thread's private copy
    juce::SpinLock songLock;
    std::atomic<int32_t> songVersion{1};  // incremented inside songLock after every write of liveSong
    int32_t audioSongVersion = 0;         // songVersion of the audio thread's last copy
    std::vector<vk::TimedNote> clip;
    double clipBeats = 0.0;
    int64_t linkSeenGeneration = 0;
    uint32_t seedCounter = 0;
    // Guards the song, the clip fields and the link fields against each other's writers off
    // the audio thread: the host may save or load from its own thread while the link poll
    // runs on the message thread. Every writer of liveSong or the clip fields holds it (it
    // is re-entrant). Taken before the hub's lock and before songLock, never while holding
    // either.
    juce::CriticalSection stateLock;
    bool linkMember = false;  // counted among the hub's members

    std::atomic<float>* transposeParam = nullptr;
    std::atomic<float>* shiftParam = nullptr;
    std::atomic<float>* swingParam = nullptr;
    std::atomic<float>* outParam = nullptr;
    std::atomic<float>* linkParam = nullptr;
    std::atomic<float>* onParam[vk::kPartCount] = {};
    std::atomic<float>* octParam[vk::kPartCount] = {};
    std::atomic<float>* gateParam[vk::kPartCount] = {};
    std::atomic<float>* velParam[vk::kPartCount] = {};
    std::atomic<float>* chanceParam[vk::kPartCount] = {};
    std::atomic<float>* accentParam[vk::kPartCount] = {};

    vk::PlayParams playParams;

private:
    void copySongIfChanged();
    void commitSong(const vk::Song& song);
    // Ends every edit of the song or the clip: linked instances get it, the host learns of it.
    void afterEdit();
    bool linkOn() const;
    void joinLink(vk::LinkHub& hub);
    void leaveLink();
    void adoptLink(vk::LinkHub& hub);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelkoraProcessor)
};
