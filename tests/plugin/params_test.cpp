// The host parameters: what the host lists, and the snapshot the player reads.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>
#include <memory>

#include "plugin/params.h"
#include "plugin/processor.h"

namespace {

// Checks the processor's host parameters against a written-out table, and checks how
// updatePlayParams turns raw parameter values into a vk::PlayParams snapshot. ExpectedParam rows
// give each parameter's id, name, range, default and step count in host order, and
// HostListsTheParametersInOrder walks getParameters() against them by index. ProcessorFixture
// gives each test its own processor: setRaw writes a parameter's raw atomic and snapshot() reads
// every value back through updatePlayParams. The remaining tests cover defaults, conversion by
// kind, non-finite and out-of-range values, and partParamId.
struct ExpectedParam {
    const char* id;
    const char* name;
    float minValue;
    float maxValue;
    float defaultValue;
    // Step counts follow the range for whole-number parameters: transpose spans -24..24, which is
    // 49 values, and the octave parameters span -2..2, which is 5.
    int numSteps;  // as the framework reports it; 0 = continuous
};

// A numSteps of kContinuous tells the loop in HostListsTheParametersInOrder to skip the step check
// for that row.
constexpr int kContinuous = 0;

// The host's list, written out: ids and ranges are what projects and automation keep.
const ExpectedParam expectedParams[] = {
    {"transpose", "Transpose", -24, 24, 0, 49},   {"shift", "Scale shift", -7, 7, 0, 15},
    {"swing", "Swing", 0, 1, 0, kContinuous},             {"out", "Out", 0, 3, 0, 4},
    {"link", "Link", 0, 1, 0, 2},                 {"m_on", "Melody on", 0, 1, 1, 2},
    {"m_oct", "Melody octave", -2, 2, 0, 5},      {"m_gate", "Melody gate", 0.1f, 2, 1, kContinuous},
    {"m_vel", "Melody velocity", 0, 1, 0.667f, kContinuous}, {"m_chance", "Melody chance", 0, 1, 1, kContinuous},
    {"m_accent", "Melody accent", 0, 1, 0.5f, kContinuous}, {"b_on", "Bass on", 0, 1, 1, 2},
    {"b_oct", "Bass octave", -2, 2, 0, 5},        {"b_gate", "Bass gate", 0.1f, 2, 1, kContinuous},
    {"b_vel", "Bass velocity", 0, 1, 0.667f, kContinuous}, {"b_chance", "Bass chance", 0, 1, 1, kContinuous},
    {"b_accent", "Bass accent", 0, 1, 0.5f, kContinuous}, {"p_on", "Pad on", 0, 1, 1, 2},
    {"p_oct", "Pad octave", -2, 2, 0, 5},         {"p_gate", "Pad gate", 0.1f, 2, 1, kContinuous},
    {"p_vel", "Pad velocity", 0, 1, 0.667f, kContinuous}, {"p_chance", "Pad chance", 0, 1, 1, kContinuous},
    {"p_accent", "Pad accent", 0, 1, 0.5f, kContinuous},
};

// Each test gets a new processor, so raw values stored by one test never reach another.
struct ProcessorFixture : ::testing::Test {
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();

    // Stores straight into the atomic that updatePlayParams reads, without going through the
    // normalised 0..1 host value.
    void setRaw(const char* id, float value) { proc->apvts.getRawParameterValue(id)->store(value); }
    vk::PlayParams snapshot() const {
        vk::PlayParams p;
        // 99 is outside transpose's -24..24 range, so a field that updatePlayParams leaves
        // unwritten shows up as a wrong value in the test.
        p.transpose = 99;  // every field must be written
        proc->updatePlayParams(p);
        return p;
    }
};

}  // namespace

TEST_F(ProcessorFixture, HostListsTheParametersInOrder) {
    const auto& params = proc->getParameters();
    // The table's order is checked as well as its contents, because the loop below compares by
    // index.
    ASSERT_EQ(params.size(), static_cast<int>(std::size(expectedParams)));
    for (int i = 0; i < params.size(); ++i) {
        const ExpectedParam& e = expectedParams[i];
        SCOPED_TRACE(e.id);
        // Each parameter must be a RangedAudioParameter; otherwise range, step count and default
        // cannot be read.
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), juce::String(e.id));
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_EQ(p->getName(64), juce::String(e.name));
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isMetaParameter());
        EXPECT_TRUE(p->getLabel().isEmpty());
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, e.minValue);
        EXPECT_FLOAT_EQ(range.end, e.maxValue);
        // The default is mapped back from 0..1 into the parameter's range. The 0.005 tolerance
        // covers velocity's 0.667 being snapped to 0.67.
        EXPECT_NEAR(p->convertFrom0to1(p->getDefaultValue()), e.defaultValue, 0.005f);
        if (e.numSteps != kContinuous) EXPECT_EQ(p->getNumSteps(), e.numSteps);
    }
    auto* out = dynamic_cast<juce::AudioParameterChoice*>(proc->apvts.getParameter("out"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->choices, juce::StringArray({"All", "Melody", "Bass", "Pad"}));
    auto* gate = dynamic_cast<juce::AudioParameterFloat*>(proc->apvts.getParameter("b_gate"));
    ASSERT_NE(gate, nullptr);
    // b_gate stands in for all three gate parameters: continuous, with an asymmetric skew of 0.63.
    EXPECT_FLOAT_EQ(gate->range.interval, 0.0f);
    EXPECT_FLOAT_EQ(gate->range.skew, 0.63f);
    EXPECT_FALSE(gate->range.symmetricSkew);
    auto* vel = dynamic_cast<juce::AudioParameterFloat*>(proc->apvts.getParameter("p_vel"));
    ASSERT_NE(vel, nullptr);
    EXPECT_FLOAT_EQ(vel->range.interval, 0.01f);
    EXPECT_EQ(proc->apvts.state.getType().toString(), juce::String("PARAMS"));
    // A null bypass parameter means none is declared here.
    EXPECT_EQ(proc->getBypassParameter(), nullptr);  // the framework's client adds its own
}

TEST_F(ProcessorFixture, DefaultsGiveTheInitialSnapshot) {
    // Before the first update, the processor's own playParams still equal a default-constructed
    // PlayParams.
    EXPECT_TRUE(proc->playParams == vk::PlayParams{});
    // The framework snaps a default to its parameter's 0.01 steps: velocity 0.667
    // is held, and reported to the host, as 0.67. Everything else is exact.
    const auto got = snapshot();
    vk::PlayParams expected;
    for (int p = 0; p < vk::kPartCount; ++p) {
        // 0.667 snapped to the 0.01 interval is 0.67, and this holds for every part.
        EXPECT_NEAR(got.part[p].velocity, 0.67f, 1e-6f);
        // Copies the snapped velocity into the expected snapshot, so the full comparison below
        // checks every other field exactly.
        expected.part[p].velocity = got.part[p].velocity;
    }
    EXPECT_TRUE(got == expected);
    EXPECT_NEAR(proc->apvts.getRawParameterValue("m_vel")->load(), 0.67f, 1e-6f);
}

TEST_F(ProcessorFixture, RawValuesConvertAsTheirKind) {
    setRaw("out", 2.0f);
    setRaw("m_oct", 2.0f);
    setRaw("transpose", -7.4f);
    // Exactly 0.5 reads as off while 0.5001 reads as on, so a switch turns on only when its raw
    // value is strictly above 0.5.
    setRaw("b_on", 0.5f);
    setRaw("p_on", 0.5001f);
    setRaw("m_on", 0.0f);
    setRaw("swing", 0.37f);
    setRaw("p_gate", 1.7f);
    const auto p = snapshot();
    EXPECT_EQ(p.out, 2);
    EXPECT_EQ(p.part[vk::kMelody].octave, 2);
    EXPECT_EQ(p.transpose, -7);
    EXPECT_FALSE(p.part[vk::kBass].on);
    EXPECT_TRUE(p.part[vk::kPad].on);
    EXPECT_FALSE(p.part[vk::kMelody].on);
    EXPECT_FLOAT_EQ(p.swing, 0.37f);
    EXPECT_FLOAT_EQ(p.part[vk::kPad].gate, 1.7f);
}

TEST_F(ProcessorFixture, ValuesThatAreNotFiniteOrOutOfRangeAreMadeSafe) {
    struct Case {
        const char* id;
        float raw;
        float expected;  // the field as the snapshot holds it
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A NaN or infinite value falls back to the parameter's default: shift -inf gives 0, b_oct inf
    // gives 0 and p_accent inf gives 0.5. A finite value is clamped into range: 99 gives 24, -100
    // gives -7 and 0 on a gate gives 0.1. A NaN velocity gives the unsnapped 0.667.
    const Case cases[] = {
        {"transpose", nan, 0},  {"transpose", 99, 24},   {"shift", -inf, 0},  {"shift", -100, -7},
        {"swing", nan, 0},      {"swing", 5, 1},         {"out", nan, 0},     {"out", 7, 3},
        {"m_on", nan, 1},       {"b_oct", inf, 0},       {"b_oct", -3, -2},   {"p_gate", nan, 1},
        {"p_gate", 0, 0.1f},    {"m_vel", nan, 0.667f}, {"m_vel", 0.25f, 0.25f},  {"b_chance", -1, 0}, {"p_accent", inf, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.id) + " " + juce::String(c.raw));
        // Each case needs a new processor, so that only the one stored value differs from the
        // defaults.
        auto fresh = std::make_unique<VelkoraProcessor>();
        fresh->apvts.getRawParameterValue(c.id)->store(c.raw);
        vk::PlayParams p;
        fresh->updatePlayParams(p);
        const juce::String id(c.id);
        // Ids without a part prefix land on index 2. That is harmless, because their fields come
        // from the top-level branches below.
        const int part = id.startsWith("m_") ? 0 : id.startsWith("b_") ? 1 : 2;
        const vk::PartPlayParams& pp = p.part[part];
        float got = 0;
        if (id == "transpose") got = static_cast<float>(p.transpose);
        else if (id == "shift") got = static_cast<float>(p.shift);
        else if (id == "swing") got = p.swing;
        else if (id == "out") got = static_cast<float>(p.out);
        else if (id.endsWith("_on")) got = pp.on;
        else if (id.endsWith("_oct")) got = static_cast<float>(pp.octave);
        else if (id.endsWith("_gate")) got = pp.gate;
        else if (id.endsWith("_vel")) got = pp.velocity;
        else if (id.endsWith("_chance")) got = pp.chance;
        else if (id.endsWith("_accent")) got = pp.accent;
        EXPECT_FLOAT_EQ(got, c.expected);
    }
}

TEST(PartParamId, BuildsFromPrefixAndClampsThePart) {
    EXPECT_EQ(vk::partParamId(0, "gate"), juce::String("m_gate"));
    EXPECT_EQ(vk::partParamId(2, "on"), juce::String("p_on"));
    // The part index is clamped into 0..2, so -5 gives the melody prefix and 9 gives the pad
    // prefix.
    EXPECT_EQ(vk::partParamId(-5, "vel"), juce::String("m_vel"));
    EXPECT_EQ(vk::partParamId(9, "vel"), juce::String("p_vel"));
}
