// What a VST3 host sees of the built module: its exports and factory, the plug-in's
// identity, buses and parameters, and the MIDI it plays over a running transport.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

// Only the VST3 interface declarations are needed, so the module's factory and component can be
// queried directly.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#if JUCE_WINDOWS
#define NOMINMAX
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gen/generate.h"
#include "plugin/player.h"

namespace {

using Steinberg::IPluginFactory;
using Steinberg::IPluginFactory2;
using Steinberg::PClassInfo;
using Steinberg::PClassInfo2;
using Steinberg::PFactoryInfo;

// Shared by the fixture and the reference player. At 120 bpm and 48 kHz one beat is 24000 samples,
// the divisor used for ppq below.
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// A class id as the framework builds it from four 32-bit words: most significant byte
// first, except on Windows, where the SDK lays out the first eight bytes as a COM GUID
// (a little-endian 32-bit word, then two little-endian 16-bit halves).
std::array<uint8_t, 16> classId(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Worked example: a = 0xABCDEF01 gives bytes AB CD EF 01, and b = 0x9182FAEB gives 91 82 FA
    // EB. On Windows these become 01 EF CD AB and 82 91 EB FA.
    std::array<uint8_t, 16> id{};
    const uint32_t words[4] = {a, b, c, d};
    for (int w = 0; w < 4; ++w)
        for (int k = 0; k < 4; ++k) id[static_cast<size_t>(w * 4 + k)] = static_cast<uint8_t>(words[w] >> (24 - 8 * k));
#if JUCE_WINDOWS
    std::reverse(id.begin(), id.begin() + 4);
    std::reverse(id.begin() + 4, id.begin() + 6);
    std::reverse(id.begin() + 6, id.begin() + 8);
#endif
    return id;
}

constexpr uint32_t kManufacturer = 0x4F727674;  // "Orvt"
constexpr uint32_t kPluginCode = 0x566C6B72;    // "Vlkr"

// Compares the 16 raw bytes of an interface id with the expected layout.
bool sameId(const Steinberg::TUID cid, const std::array<uint8_t, 16>& expected) {
    return std::memcmp(cid, expected.data(), 16) == 0;
}

#if JUCE_WINDOWS
// Loads the module on construction and unloads it on destruction. A failed load leaves handle
// null, and symbol then returns null for every name.
struct Module {
    HMODULE handle = LoadLibraryW(juce::File(VK_PLUGIN_MODULE).getFullPathName().toWideCharPointer());
    ~Module() {
        if (handle != nullptr) FreeLibrary(handle);
    }
    void* symbol(const char* name) const {
        return handle != nullptr ? reinterpret_cast<void*>(GetProcAddress(handle, name)) : nullptr;
    }
    // The code read from GetLastError at the time of the call.
    static juce::String error() { return "error " + juce::String(static_cast<int>(GetLastError())); }
};
// The entry points a host calls on each platform, and those of the other.
const char* const kEntryPoints[] = {"InitDll", "ExitDll"};
// The test requires the first pair and forbids the second, so a module exporting both platforms'
// pairs fails.
const char* const kForeignEntryPoints[] = {"ModuleEntry", "ModuleExit"};
#else
struct Module {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // first call. RTLD_LOCAL keeps the module's symbols out of global lookup.
    void* handle = dlopen(VK_PLUGIN_MODULE, RTLD_NOW | RTLD_LOCAL);
    ~Module() {
        if (handle != nullptr) dlclose(handle);
    }
    void* symbol(const char* name) const { return handle != nullptr ? dlsym(handle, name) : nullptr; }
    static juce::String error() { return dlerror(); }
};
const char* const kEntryPoints[] = {"ModuleEntry", "ModuleExit"};
const char* const kForeignEntryPoints[] = {"InitDll", "ExitDll"};
#endif

}  // namespace

// Lookup finds only exported names, so this checks both what a host must find and what must stay
// hidden.
TEST(HostModule, ExportsThePlatformsEntryPoints) {
    Module module;
    ASSERT_NE(module.handle, nullptr) << Module::error();
    EXPECT_NE(module.symbol("GetPluginFactory"), nullptr);
    for (const char* name : kEntryPoints) EXPECT_NE(module.symbol(name), nullptr) << name;
    for (const char* name : kForeignEntryPoints) EXPECT_EQ(module.symbol(name), nullptr) << name;
    EXPECT_EQ(module.symbol("_ZN2vk10deriveSeedEjj"), nullptr) << "engine symbols leak out of the module";
}

#if JUCE_WINDOWS
// What Windows shows in the module file's properties.
TEST(HostModule, CarriesTheVersionResource) {
    const juce::String path = juce::File(VK_PLUGIN_MODULE).getFullPathName();
    DWORD ignored = 0;
    // A size of 0 means the file has no version resource at all.
    const DWORD size = GetFileVersionInfoSizeW(path.toWideCharPointer(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.toWideCharPointer(), 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query returns the fixed, numeric part of the resource.
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);           // .0.0

    // A missing key yields an empty string, so the expectation fails showing a value instead of
    // dereferencing null.
    const auto text = [&data](const wchar_t* key) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + key;
        wchar_t* value = nullptr;
        UINT chars = 0;
        if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) || value == nullptr)
            return juce::String();
        return juce::String(value);
    };
    EXPECT_EQ(text(L"CompanyName"), juce::String("Orvintide"));
    EXPECT_EQ(text(L"ProductName"), juce::String("Velkora"));
    EXPECT_EQ(text(L"FileVersion"), juce::String("1.0.0"));
}
#endif

TEST(HostModule, FactoryDescribesTwoClassesWithTheirIds) {
    Module module;
    ASSERT_NE(module.handle, nullptr);
    using GetFactory = IPluginFactory* (*)();
    // The factory comes from the exported function and is released at the end of the test.
    auto* factory = reinterpret_cast<GetFactory>(module.symbol("GetPluginFactory"))();
    ASSERT_NE(factory, nullptr);

    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), Steinberg::kResultOk);
    EXPECT_STREQ(info.vendor, "Orvintide");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 2);

    IPluginFactory2* factory2 = nullptr;
    // A successful queryInterface adds a reference, which is dropped by factory2->release below.
    ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)), Steinberg::kResultOk);
    struct Expected {
        const char* category;
        std::array<uint8_t, 16> id;
    };
    // In index order, the processor class and then the controller. Their ids share the first,
    // third and fourth words and differ only in the second.
    const Expected classes[] = {
        {"Audio Module Class", classId(0xABCDEF01, 0x9182FAEB, kManufacturer, kPluginCode)},
        {"Component Controller Class", classId(0xABCDEF01, 0x1234ABCD, kManufacturer, kPluginCode)},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(classes[i].category);
        PClassInfo2 c;
        ASSERT_EQ(factory2->getClassInfo2(i, &c), Steinberg::kResultOk);
        EXPECT_STREQ(c.category, classes[i].category);
        EXPECT_STREQ(c.name, "Velkora");
        EXPECT_TRUE(sameId(c.cid, classes[i].id));
        EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ(c.classFlags, 2u);  // simple mode supported
        EXPECT_STREQ(c.subCategories, "Instrument|Generator");
        EXPECT_STREQ(c.vendor, "Orvintide");
        EXPECT_STREQ(c.version, "1.0.0");
        EXPECT_STREQ(c.sdkVersion, "VST 3.7.2");
    }
    factory2->release();
    factory->release();
}

namespace {

// Returns whatever the test last stored, so position and transport state can change between
// blocks.
struct HostHead : juce::AudioPlayHead {
    PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// Each test gets a fresh instance of the bundle's single type at kRate and kBlock. A failed
// assertion in SetUp ends the test before its body runs.
struct Hosted : ::testing::Test {
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    void SetUp() override {
        format.findAllTypesForFile(types, juce::File(VK_PLUGIN_BUNDLE).getFullPathName());
        ASSERT_EQ(types.size(), 1);
        juce::String error;
        plugin = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
        ASSERT_NE(plugin, nullptr) << error;
    }
};

struct ExpectedParam {
    const char* id;
    const char* name;
    int steps;  // as listed by the host; 0 = continuous (the framework lists integers so)
    const char* textAt0;
    const char* textAt1;
    // A negative value means the default is checked through its text instead; the gate entries use
    // this.
    float defaultNormalised;
};

// transpose .. p_accent as the plug-in creates them, then the client's own bypass.
const ExpectedParam expectedParams[] = {
    {"transpose", "Transpose", 0, "-24", "24", 0.5f},
    {"shift", "Scale shift", 0, "-7", "7", 0.5f},
    {"swing", "Swing", 0, "0.00", "1.00", 0.0f},
    {"out", "Out", 4, "All", "Pad", 0.0f},
    {"link", "Link", 2, "Off", "On", 0.0f},
    {"m_on", "Melody on", 2, "Off", "On", 1.0f},
    {"m_oct", "Melody octave", 0, "-2", "2", 0.5f},
    {"m_gate", "Melody gate", 0, "0.1", "2", -1.0f},
    {"m_vel", "Melody velocity", 0, "0.00", "1.00", 0.67f},
    {"m_chance", "Melody chance", 0, "0.00", "1.00", 1.0f},
    {"m_accent", "Melody accent", 0, "0.00", "1.00", 0.5f},
    {"b_on", "Bass on", 2, "Off", "On", 1.0f},
    {"b_oct", "Bass octave", 0, "-2", "2", 0.5f},
    {"b_gate", "Bass gate", 0, "0.1", "2", -1.0f},
    {"b_vel", "Bass velocity", 0, "0.00", "1.00", 0.67f},
    {"b_chance", "Bass chance", 0, "0.00", "1.00", 1.0f},
    {"b_accent", "Bass accent", 0, "0.00", "1.00", 0.5f},
    {"p_on", "Pad on", 2, "Off", "On", 1.0f},
    {"p_oct", "Pad octave", 0, "-2", "2", 0.5f},
    {"p_gate", "Pad gate", 0, "0.1", "2", -1.0f},
    {"p_vel", "Pad velocity", 0, "0.00", "1.00", 0.67f},
    {"p_chance", "Pad chance", 0, "0.00", "1.00", 1.0f},
    {"p_accent", "Pad accent", 0, "0.00", "1.00", 0.5f},
};

// The framework's id for a parameter: the hash of its id text, top bit cleared.
juce::String vstParamId(const char* id) {
    // hashCode is signed; it is cast to unsigned, the top bit is masked off and the result is
    // written as decimal text. A hash of -1 becomes 0xFFFFFFFF, is masked to 0x7FFFFFFF and reads
    // "2147483647".
    return juce::String(static_cast<juce::uint32>(juce::String(id).hashCode()) & 0x7FFFFFFFu);
}

}  // namespace

TEST_F(Hosted, IdentityAsTheHostListsIt) {
    const juce::PluginDescription& d = *types[0];
    EXPECT_EQ(d.name, juce::String("Velkora"));
    EXPECT_EQ(d.descriptiveName, juce::String("Velkora"));
    EXPECT_EQ(d.manufacturerName, juce::String("Orvintide"));
    EXPECT_EQ(d.version, juce::String("1.0.0"));
    EXPECT_EQ(d.category, juce::String("Instrument|Generator"));
    EXPECT_EQ(d.pluginFormatName, juce::String("VST3"));
    EXPECT_TRUE(d.isInstrument);
    // An instrument with no audio input and a stereo output.
    EXPECT_EQ(d.numInputChannels, 0);
    EXPECT_EQ(d.numOutputChannels, 2);
    EXPECT_EQ(plugin->getName(), juce::String("Velkora"));
    EXPECT_TRUE(plugin->acceptsMidi());
    EXPECT_TRUE(plugin->producesMidi());
    EXPECT_DOUBLE_EQ(plugin->getTailLengthSeconds(), 0.0);
}

TEST_F(Hosted, BusesAudioOutAndMidiInOut) {
    EXPECT_EQ(plugin->getBusCount(true), 0);
    ASSERT_EQ(plugin->getBusCount(false), 1);
    EXPECT_EQ(plugin->getBus(false, 0)->getName(), juce::String("Output"));
    EXPECT_EQ(plugin->getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    // Reaches the raw component interface behind the hosted instance. Only the VST3 visit is
    // overridden, so any other client leaves it null.
    struct ComponentOf : juce::ExtensionsVisitor {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
    } visitor;
    plugin->getExtensions(visitor);
    auto* component = visitor.component;
    ASSERT_NE(component, nullptr);
    // Each event direction must have exactly one bus. The name arrives as UTF-16 and is converted
    // for comparison.
    const auto busName = [component](Steinberg::Vst::BusDirection dir) {
        EXPECT_EQ(component->getBusCount(Steinberg::Vst::kEvent, dir), 1);
        Steinberg::Vst::BusInfo info{};
        component->getBusInfo(Steinberg::Vst::kEvent, dir, 0, info);
        return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(info.name)));
    };
    EXPECT_EQ(busName(Steinberg::Vst::kInput), juce::String("MIDI Input"));
    EXPECT_EQ(busName(Steinberg::Vst::kOutput), juce::String("MIDI Output"));
    EXPECT_EQ(component->getBusCount(Steinberg::Vst::kAudio, Steinberg::Vst::kInput), 0);

    // The framework's private processor interface answers under its own id.
    const auto privateId = classId(0x0101ABAB, 0xABCDEF01, kManufacturer, kPluginCode);
    Steinberg::TUID tuid;
    std::memcpy(tuid, privateId.data(), 16);
    void* obj = nullptr;
    // A successful query adds a reference, which is released on the next line.
    EXPECT_EQ(component->queryInterface(tuid, &obj), Steinberg::kResultOk);
    if (obj != nullptr) static_cast<Steinberg::FUnknown*>(obj)->release();
}

// Twenty-three parameters come from the table in order, and the bypass is last.
TEST_F(Hosted, TwentyFourParametersWithIdsRangesAndDefaults) {
    const auto& params = plugin->getParameters();
    ASSERT_EQ(params.size(), 24);
    for (int i = 0; i < 23; ++i) {
        const ExpectedParam& e = expectedParams[i];
        SCOPED_TRACE(e.id);
        auto* p = params[i];
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*>(p);
        ASSERT_NE(withId, nullptr);
        EXPECT_EQ(withId->getParameterID(), vstParamId(e.id));
        EXPECT_EQ(p->getName(128), juce::String(e.name));
        EXPECT_TRUE(p->isAutomatable());
        if (e.steps != 0) EXPECT_EQ(p->getNumSteps(), e.steps);
        // The end texts are compared as numbers, so "1" and "1.00" agree. Only the stepped
        // parameters with 2 or 4 steps must also match as exact text.
        EXPECT_EQ(p->getText(0.0f, 128).getFloatValue(), juce::String(e.textAt0).getFloatValue());
        EXPECT_EQ(p->getText(1.0f, 128).getFloatValue(), juce::String(e.textAt1).getFloatValue());
        if (e.steps == 4 || e.steps == 2) {
            EXPECT_EQ(p->getText(0.0f, 128), juce::String(e.textAt0));
            EXPECT_EQ(p->getText(1.0f, 128), juce::String(e.textAt1));
        }
        if (e.defaultNormalised >= 0.0f) EXPECT_NEAR(p->getDefaultValue(), e.defaultNormalised, 1e-5f);
        else EXPECT_NEAR(p->getText(p->getDefaultValue(), 128).getFloatValue(), 1.0f, 1e-4f);  // gate 1.0
    }
    auto* bypass = params[23];
    EXPECT_EQ(bypass->getName(128), juce::String("Bypass"));
    EXPECT_EQ(plugin->getBypassParameter(), bypass);
    // The bypass id is a fixed number rather than a hash of an id text, unlike every parameter
    // above.
    EXPECT_EQ(dynamic_cast<juce::HostedAudioProcessorParameter*>(bypass)->getParameterID(),
              juce::String(0x62797073u));  // 'byps'
}

namespace {

// Note-offs are recorded with velocity 0, so off velocities never affect the comparison.
struct Event {
    int64_t sample;
    bool on;
    int note;
    int channel;
    int velocity;
    bool operator==(const Event& o) const {
        return sample == o.sample && on == o.on && note == o.note && channel == o.channel && velocity == o.velocity;
    }
};

// Sample positions become absolute by adding the block's offset. Anything other than a note-on or
// note-off is only counted in other.
void collect(const juce::MidiBuffer& midi, int64_t offset, std::vector<Event>& out, int& other) {
    for (const auto meta : midi) {
        const auto m = meta.getMessage();
        if (m.isNoteOn()) out.push_back({offset + meta.samplePosition, true, m.getNoteNumber(), m.getChannel(), m.getVelocity()});
        else if (m.isNoteOff()) out.push_back({offset + meta.samplePosition, false, m.getNoteNumber(), m.getChannel(), 0});
        else ++other;
    }
}

// The initial song played by the player itself, with the velocities as the
// plug-in holds them (the framework snaps the default 0.667 to its 0.01 steps).
std::vector<Event> referenceMidi(int blocks, const float velocity[3]) {
    // Rebuilds the initial song from its seed and plays it through the player directly, with the
    // same blocks, rate and ppq as the hosted run. This is the expected MIDI.
    auto song = std::make_unique<vk::Song>();
    vk::generateSong(*song, vk::kInitialSongSeed, nullptr, 0.0);
    vk::PlayParams params;
    for (int p = 0; p < 3; ++p) params.part[p].velocity = velocity[p];
    vk::Player player;
    player.setSampleRate(kRate);
    juce::MidiBuffer midi;
    std::vector<Event> out;
    int other = 0;
    for (int b = 0; b < blocks; ++b) {
        // A fresh transport each block, marked as playing and otherwise left at its defaults.
        vk::Transport t;
        t.isPlaying = 1;
        // Block 3 starts at 1536 samples, which is 0.064 beats at 120 bpm.
        t.ppq = static_cast<double>(b) * kBlock / 24000.0;
        player.render(kBlock, t, params, *song, midi);
        collect(midi, static_cast<int64_t>(b) * kBlock, out, other);
    }
    return out;
}

}  // namespace

TEST_F(Hosted, PlaysTheInitialSongAsMidiOverAPlayingTransport) {
    HostHead head;
    head.info.setBpm(120.0);
    head.info.setTimeSignature(juce::AudioPlayHead::TimeSignature{4, 4});
    head.info.setIsPlaying(true);
    plugin->setPlayHead(&head);
    plugin->prepareToPlay(kRate, kBlock);

    juce::AudioBuffer<float> audio(2, kBlock);
    juce::MidiBuffer midi;
    std::vector<Event> events;
    int other = 0;
    constexpr int kBlocks = 1500;  // 16 s, 32 beats
    float loudest = 0.0f;
    for (int b = 0; b < kBlocks; ++b) {
        const int64_t at = static_cast<int64_t>(b) * kBlock;
        head.info.setTimeInSamples(at);
        // Divided by 24000 samples per beat, so ppq advances at 120 bpm exactly as in
        // referenceMidi.
        head.info.setPpqPosition(static_cast<double>(at) / 24000.0);
        audio.clear();
        // A nonzero input sample; the plug-in must hand back a silent buffer, which is checked
        // below.
        audio.setSample(0, 0, 0.5f);
        midi.clear();
        if (b == 3) midi.addEvent(juce::MidiMessage::noteOn(7, 30, 0.8f), 5);  // incoming, discarded
        plugin->processBlock(audio, midi);
        loudest = std::max(loudest, audio.getMagnitude(0, kBlock));
        collect(midi, at, events, other);
    }
    // The output stays silent even though 0.5 was written into every block.
    EXPECT_EQ(loudest, 0.0f);
    EXPECT_EQ(other, 0);
    ASSERT_FALSE(events.empty()) << "the initial song plays nothing";
    for (const Event& e : events) {
        EXPECT_GE(e.channel, 1);
        EXPECT_LE(e.channel, 3);
        EXPECT_NE(e.channel, 7);
    }
    const auto& params = plugin->getParameters();
    // Table rows 8, 14 and 20 are m_vel, b_vel and p_vel, so the reference plays with the values
    // the plug-in actually holds.
    const float velocity[3] = {params[8]->getValue(), params[14]->getValue(), params[20]->getValue()};
    const auto reference = referenceMidi(kBlocks, velocity);
    EXPECT_EQ(events.size(), reference.size());
    // Only the first mismatch is reported, since one shifted event would make every later one
    // differ.
    for (size_t i = 0; i < std::min(events.size(), reference.size()); ++i) {
        if (events[i] == reference[i]) continue;
        ADD_FAILURE() << "event " << i << ": host " << events[i].sample << " " << events[i].on << " " << events[i].note
                      << "/" << events[i].channel << " v" << events[i].velocity << ", player " << reference[i].sample
                      << " " << reference[i].on << " " << reference[i].note << "/" << reference[i].channel << " v"
                      << reference[i].velocity;
        break;
    }

    // Sounding notes, then the host bypasses: their note-offs open the first bypassed block.
    std::map<std::pair<int, int>, int> sounding;
    // Each on adds one and each off subtracts one per channel and note. Two ons and one off of the
    // same note leave 1 still sounding.
    for (const Event& e : events) sounding[{e.channel, e.note}] += e.on ? 1 : -1;
    int open = 0;
    for (const auto& [key, count] : sounding) open += count;
    midi.clear();
    // The first bypassed block must close every sounding note, each note-off at sample 0.
    plugin->processBlockBypassed(audio, midi);
    std::vector<Event> bypassed;
    collect(midi, 0, bypassed, other);
    EXPECT_EQ(static_cast<int>(bypassed.size()), open);
    for (const Event& e : bypassed) {
        EXPECT_FALSE(e.on);
        EXPECT_EQ(e.sample, 0);
    }

    // Stopped: nothing more comes out.
    head.info.setIsPlaying(false);
    midi.clear();
    // Rendering with the transport stopped must emit nothing at all.
    plugin->processBlock(audio, midi);
    std::vector<Event> stopped;
    collect(midi, 0, stopped, other);
    EXPECT_TRUE(stopped.empty());
    plugin->releaseResources();
}

int main(int argc, char** argv) {
    // One GUI initialiser spans every test, since each fixture loads and runs the module.
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
