// The saved state through the built module: what one instance saves, a fresh instance
// restores to the same song, parameters and selection, and then plays the same MIDI; and
// the module telling its host when the state it would save has changed.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

#include "engine/gen/generate.h"
#include "plugin/state.h"
#include "tests/host/message_loop.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Head : juce::AudioPlayHead {
    PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

struct HostedState : ::testing::Test {
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;

    std::unique_ptr<juce::AudioPluginInstance> create() {
        if (types.isEmpty()) format.findAllTypesForFile(types, juce::File(VK_PLUGIN_BUNDLE).getFullPathName());
        if (types.size() != 1) return {};
        juce::String error;
        return format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
    }
};

// The host keeps the module's own state as base-64 text under "IComponent".
juce::MemoryBlock componentState(const juce::MemoryBlock& hostState) {
    juce::MemoryBlock out;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize())))
        if (auto* c = xml->getChildByName("IComponent")) out.fromBase64Encoding(c->getAllSubText());
    return out;
}

juce::MemoryBlock hostStateFor(const juce::MemoryBlock& component) {
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(state, out);
    return out;
}

juce::MemoryBlock recordOf(const juce::MemoryBlock& component) {
    return vk::songRecordOfBlock(component.getData(), static_cast<int>(component.getSize()));
}

// A hosted instance's saved state with a song of its own, as a host hands it back.
juce::MemoryBlock stateWithSong(uint32_t seed, int32_t key) {
    auto song = std::make_unique<vk::Song>();
    vk::generateSong(*song, seed, nullptr, 0.0);
    song->key = key;
    juce::MemoryBlock crafted;
    vk::writeStateBlock(vk::buildStateTree(*song, {}, {}, juce::ValueTree("PARAMS")), crafted);
    return hostStateFor(crafted);
}

juce::MemoryBlock savedRecord(juce::AudioPluginInstance& plugin) {
    juce::MemoryBlock saved;
    plugin.getStateInformation(saved);
    return recordOf(componentState(saved));
}

// Counts what the host side hears of changes no parameter shows; the module may tell it
// from a thread of its own.
struct HostEar : juce::AudioProcessorListener {
    explicit HostEar(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~HostEar() override { processor.removeListener(this); }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override {
        if (details.nonParameterStateChanged) ++changes;
    }
    juce::AudioProcessor& processor;
    std::atomic<int> changes{0};
};

using vk::test::pump;
using vk::test::pumpUntil;

// Whether the framework's timers run in this process. Under Wine without a display they
// never fire, the module's link poll among them, though messages posted on the message
// thread itself arrive.
bool timersRun() {
    struct Tick : juce::Timer {
        int ticks = 0;
        void timerCallback() override { ++ticks; }
    } tick;
    tick.startTimer(20);
    pumpUntil([&tick] { return tick.ticks > 0; }, 2000);
    tick.stopTimer();
    return tick.ticks > 0;
}

std::vector<juce::String> midiOf(juce::AudioPluginInstance& plugin, int blocks) {
    Head head;
    head.info.setBpm(128.0);
    head.info.setIsPlaying(true);
    plugin.setPlayHead(&head);
    plugin.prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> audio(2, kBlock);
    juce::MidiBuffer midi;
    std::vector<juce::String> events;
    for (int b = 0; b < blocks; ++b) {
        const auto at = static_cast<juce::int64>(b) * kBlock;
        head.info.setTimeInSamples(at);
        head.info.setPpqPosition(static_cast<double>(at) / kRate * 128.0 / 60.0);
        audio.clear();
        midi.clear();
        plugin.processBlock(audio, midi);
        for (const auto meta : midi)
            events.push_back(juce::String(at + meta.samplePosition) + " " + meta.getMessage().getDescription());
    }
    plugin.releaseResources();
    plugin.setPlayHead(nullptr);
    return events;
}

TEST_F(HostedState, AStateSavedByOneInstanceRestoresIntoAFreshOne) {
    auto first = create();
    ASSERT_NE(first, nullptr);

    // A song, clip, selection and parameters of its own, handed over as a host would.
    auto song = std::make_unique<vk::Song>();
    vk::generateSong(*song, 777u, nullptr, 0.0);
    song->key = 2;
    const vk::ClipData clip{{{0.0, 1.0, 62, 0.5f}, {4.0, 2.0, 69, 0.8f}}, 8.0, "riff"};
    juce::ValueTree params("PARAMS");
    const std::pair<const char*, double> values[] = {{"transpose", 3.0}, {"swing", 0.4}, {"m_oct", 1.0},
                                                     {"b_gate", 0.5}, {"p_vel", 0.3}};
    for (const auto& [id, value] : values) {
        juce::ValueTree p("PARAM");
        p.setProperty("id", id, nullptr);
        p.setProperty("value", value, nullptr);
        params.appendChild(p, nullptr);
    }
    juce::MemoryBlock crafted;
    vk::writeStateBlock(vk::buildStateTree(*song, clip, {2, 5, 1}, params), crafted);
    const juce::MemoryBlock handed = hostStateFor(crafted);
    first->setStateInformation(handed.getData(), static_cast<int>(handed.getSize()));

    juce::MemoryBlock saved;
    first->getStateInformation(saved);
    const juce::MemoryBlock firstComponent = componentState(saved);
    ASSERT_GT(firstComponent.getSize(), 8u);
    juce::MemoryBlock expected;
    vk::writeSongRecord(*song, clip.notes, clip.beats, expected);
    EXPECT_EQ(recordOf(firstComponent), expected);

    auto fresh = create();
    ASSERT_NE(fresh, nullptr);
    fresh->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    juce::MemoryBlock again;
    fresh->getStateInformation(again);
    const juce::MemoryBlock freshComponent = componentState(again);
    EXPECT_EQ(recordOf(freshComponent), expected);

    const auto tree = vk::readStateBlock(freshComponent.getData(), static_cast<int>(freshComponent.getSize()));
    const vk::RestoredState restored = vk::readStateTree(tree, "PARAMS");
    EXPECT_EQ(restored.selection.part, 2);
    EXPECT_EQ(restored.selection.lane, 5);
    EXPECT_EQ(restored.selection.flagMode, 1);
    EXPECT_EQ(restored.clip.name, "riff");
    ASSERT_TRUE(restored.params.isValid());
    EXPECT_EQ(static_cast<double>(restored.params.getChildWithProperty("id", "transpose").getProperty("value")), 3.0);

    const auto& a = first->getParameters();
    const auto& b = fresh->getParameters();
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]->getValue(), b[i]->getValue()) << a[i]->getName(64);

    const auto firstMidi = midiOf(*first, 400);
    const auto freshMidi = midiOf(*fresh, 400);
    EXPECT_FALSE(firstMidi.empty());
    EXPECT_EQ(firstMidi, freshMidi);
    auto untouched = create();
    ASSERT_NE(untouched, nullptr);
    EXPECT_NE(midiOf(*untouched, 400), firstMidi) << "the restored song plays like the initial one";
}

TEST_F(HostedState, ADamagedStateLeavesTheInstanceWorking) {
    auto plugin = create();
    ASSERT_NE(plugin, nullptr);
    juce::MemoryBlock before;
    plugin->getStateInformation(before);
    const juce::MemoryBlock song = recordOf(componentState(before));
    juce::MemoryBlock junk;
    junk.append("\x56\x43\x32\x21\xff\xff\xff\x7f<VELKORA song=\"4000000000.AAAA\"", 40);
    const juce::MemoryBlock handed = hostStateFor(junk);
    plugin->setStateInformation(handed.getData(), static_cast<int>(handed.getSize()));
    juce::MemoryBlock after;
    plugin->getStateInformation(after);
    EXPECT_EQ(recordOf(componentState(after)), song);
}

// Two linked instances: the one whose song the link replaces tells its host, so that the
// project asks to be saved; a state the host loads and the instance that kept its song say
// nothing.
TEST_F(HostedState, TheInstanceThatAdoptsALinkedSongTellsItsHost) {
    if (!timersRun()) GTEST_SKIP() << "the framework's timers do not run in this process: no link poll";
    auto a = create();
    auto b = create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    HostEar earA(*a), earB(*b);
    const juce::MemoryBlock own = stateWithSong(777u, 2);
    a->setStateInformation(own.getData(), static_cast<int>(own.getSize()));
    pump(300);
    EXPECT_EQ(earA.changes.load(), 0) << "a state the host loaded counted as a change";
    const juce::MemoryBlock beforeA = savedRecord(*a);
    const juce::MemoryBlock beforeB = savedRecord(*b);
    ASSERT_NE(beforeA, beforeB);

    // "link" on in both; a block hands the value to each processor.
    for (auto* plugin : {a.get(), b.get()}) {
        for (auto* p : plugin->getParameters())
            if (p->getName(64) == "Link") p->setValue(1.0f);
        midiOf(*plugin, 1);
    }
    // The first instance polled publishes its song, the other adopts it.
    pumpUntil([&] { return earA.changes.load() + earB.changes.load() > 0; }, 10000);
    pump(500);
    const juce::MemoryBlock afterA = savedRecord(*a);
    const juce::MemoryBlock afterB = savedRecord(*b);
    EXPECT_EQ(afterA, afterB) << "the link did not share the song";
    const bool aAdopted = afterA != beforeA;
    const bool bAdopted = afterB != beforeB;
    EXPECT_NE(aAdopted, bAdopted);
    EXPECT_EQ(earA.changes.load() > 0, aAdopted) << earA.changes.load();
    EXPECT_EQ(earB.changes.load() > 0, bAdopted) << earB.changes.load();
}

}  // namespace
