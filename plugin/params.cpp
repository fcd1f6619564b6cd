// The host parameters: layout from the table, and the per-block snapshot.
#include "plugin/params.h"

#include <cmath>
#include <iterator>
#include <memory>

#include "engine/theory/scales.h"
#include "plugin/processor.h"

namespace vk {

// The part number is clamped before indexing the prefix table. For example, part 1 with suffix
// "oct" gives "b_oct", and an out-of-range part 7 is treated as 2 and gives "p_oct".
juce::String partParamId(int part, const char* suffix) {
    return juce::String(paramPartPrefixes[clampInt(part, 0, kPartCount - 1)]) + suffix;
}

namespace {

// Int parameters take the spec's float bounds and default cast to int. A Choice always lists
// outChoiceNames, whatever its min and max, and its default is an index into them. A Bool defaults
// to true only when the spec default is above 0.5.
std::unique_ptr<juce::RangedAudioParameter> makeParameter(const ParamSpec& def, const juce::String& id,
                                                          const juce::String& name) {
    const juce::ParameterID pid(id, kParamIdVersion);
    switch (def.kind) {
        case ParamKind::Int:
            return std::make_unique<juce::AudioParameterInt>(pid, name, static_cast<int>(def.minValue),
                                                             static_cast<int>(def.maxValue),
                                                             static_cast<int>(def.defaultValue));
        case ParamKind::Choice:
            return std::make_unique<juce::AudioParameterChoice>(
                pid, name, juce::StringArray(outChoiceNames, static_cast<int>(std::size(outChoiceNames))),
                static_cast<int>(def.defaultValue));
        case ParamKind::Bool:
            return std::make_unique<juce::AudioParameterBool>(pid, name, def.defaultValue > 0.5f);
        case ParamKind::Float:
            break;
    }
    // A float with skew 1 and interval 0.01 gets the framework's plain range. Any other float gets
    // an explicit range with its interval and one-sided skew. For example, gate (interval 0, skew
    // 0.63) becomes a continuous 0.1..2 range.
    if (def.skew == 1.0f && def.interval == 0.01f)
        return std::make_unique<juce::AudioParameterFloat>(pid, name, def.minValue, def.maxValue, def.defaultValue);
    return std::make_unique<juce::AudioParameterFloat>(
        pid, name, juce::NormalisableRange<float>(def.minValue, def.maxValue, def.interval, def.skew, false),
        def.defaultValue);
}

}  // namespace

// The globals come first, then the per-part table once for each part. That makes 5 + 3 × 6 = 23
// parameters, with ids like "m_on" and names like "Melody on", since each part name suffix starts
// with a space.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout() {
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const ParamSpec& def : globalParamTable) layout.add(makeParameter(def, def.id, def.name));
    for (int p = 0; p < kPartCount; ++p)
        for (const ParamSpec& def : partParamTable)
            layout.add(makeParameter(def, partParamId(p, def.id), juce::String(paramPartNames[p]) + def.name));
    return layout;
}

// A non-finite value is replaced before the clamp, so NaN never reaches jlimit. For example, gate
// at NaN becomes 1.0, and gate at 3.5 becomes 2.0.
float readParam(const ParamSpec& def, const std::atomic<float>* raw) {
    float v = raw->load(std::memory_order_relaxed);
    if (!std::isfinite(v)) v = def.defaultValue;
    return juce::jlimit(def.minValue, def.maxValue, v);
}

bool operator==(const PartPlayParams& a, const PartPlayParams& b) {
    return a.on == b.on && a.octave == b.octave && a.gate == b.gate && a.velocity == b.velocity &&
           a.chance == b.chance && a.accent == b.accent;
}

// The link parameter plays no part in this comparison, because PlayParams holds no field for it.
bool operator==(const PlayParams& a, const PlayParams& b) {
    for (int p = 0; p < kPartCount; ++p)
        if (!(a.part[p] == b.part[p])) return false;
    return a.transpose == b.transpose && a.shift == b.shift && a.swing == b.swing && a.out == b.out;
}

}  // namespace vk

// Being static, it can be called while apvts is still being constructed in the member initializer
// list.
juce::AudioProcessorValueTreeState::ParameterLayout VelkoraProcessor::createParameterLayout() {
    return vk::makeParameterLayout();
}

void VelkoraProcessor::updatePlayParams(vk::PlayParams& out) const {
    using namespace vk;
    // lroundf rounds halves away from zero, so a transpose of 2.5 becomes 3 and -2.5 becomes -3.
    out.transpose = static_cast<int32_t>(std::lroundf(readParam(globalParamTable[kParamTranspose], transposeParam)));
    out.shift = static_cast<int32_t>(std::lroundf(readParam(globalParamTable[kParamShift], shiftParam)));
    out.swing = readParam(globalParamTable[kParamSwing], swingParam);
    out.out = static_cast<int32_t>(std::lroundf(readParam(globalParamTable[kParamOut], outParam)));
    for (int p = 0; p < kPartCount; ++p) {
        PartPlayParams& pp = out.part[p];
        // A part counts as on only above 0.5, which matches how the Bool parameter's default was
        // decided.
        pp.on = readParam(partParamTable[kParamOn], onParam[p]) > 0.5f ? 1 : 0;
        pp.octave = static_cast<int32_t>(std::lroundf(readParam(partParamTable[kParamOct], octParam[p])));
        pp.gate = readParam(partParamTable[kParamGate], gateParam[p]);
        pp.velocity = readParam(partParamTable[kParamVel], velParam[p]);
        pp.chance = readParam(partParamTable[kParamChance], chanceParam[p]);
        pp.accent = readParam(partParamTable[kParamAccent], accentParam[p]);
    }
}
