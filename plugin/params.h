// The 23 host parameters as one table, and the per-block snapshot the player reads.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

#include "engine/song.h"

namespace vk {

enum class ParamKind : uint8_t { Int, Float, Choice, Bool };

// One host parameter. Values are in the parameter's own units: an integer its
// value, a boolean 0 or 1, a choice its index. interval 0.01 and skew 1 is the
// framework's plain float range.
struct ParamSpec {
    const char* id;       // global id, or the suffix after the part prefix
    const char* name;     // global name, or the suffix after the part name
    ParamKind kind;
    float minValue;
    float maxValue;
    float defaultValue;
    float interval;
    float skew;
};

enum GlobalParam : int { kParamTranspose = 0, kParamShift, kParamSwing, kParamOut, kParamLink, kGlobalParamCount };
enum PartParam : int { kParamOn = 0, kParamOct, kParamGate, kParamVel, kParamChance, kParamAccent, kPartParamCount };

inline constexpr ParamSpec globalParamTable[kGlobalParamCount] = {
    {"transpose", "Transpose", ParamKind::Int, -24.0f, 24.0f, 0.0f, 1.0f, 1.0f},
    {"shift", "Scale shift", ParamKind::Int, -7.0f, 7.0f, 0.0f, 1.0f, 1.0f},
    {"swing", "Swing", ParamKind::Float, 0.0f, 1.0f, 0.0f, 0.01f, 1.0f},
    {"out", "Out", ParamKind::Choice, 0.0f, 3.0f, 0.0f, 1.0f, 1.0f},
    {"link", "Link", ParamKind::Bool, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f},
};

// Created for MELODY, then BASS, then PAD.
inline constexpr ParamSpec partParamTable[kPartParamCount] = {
    {"on", " on", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {"oct", " octave", ParamKind::Int, -2.0f, 2.0f, 0.0f, 1.0f, 1.0f},
    {"gate", " gate", ParamKind::Float, 0.1f, 2.0f, 1.0f, 0.0f, 0.63f},
    {"vel", " velocity", ParamKind::Float, 0.0f, 1.0f, 0.667f, 0.01f, 1.0f},
    {"chance", " chance", ParamKind::Float, 0.0f, 1.0f, 1.0f, 0.01f, 1.0f},
    {"accent", " accent", ParamKind::Float, 0.0f, 1.0f, 0.5f, 0.01f, 1.0f},
};

inline constexpr const char* paramPartPrefixes[kPartCount] = {"m_", "b_", "p_"};
inline constexpr const char* paramPartNames[kPartCount] = {"Melody", "Bass", "Pad"};
inline constexpr const char* outChoiceNames[4] = {"All", "Melody", "Bass", "Pad"};

constexpr int kParamCount = kGlobalParamCount + kPartCount * kPartParamCount;  // 23
constexpr int kParamIdVersion = 1;

// "m_" + suffix for MELODY, "b_" for BASS, "p_" for PAD; the part is clamped.
juce::String partParamId(int part, const char* suffix);

// Every parameter in creation order (the host's order).
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout();

// A raw parameter value made safe for playing: a value that is not finite (a
// project file can hold "nan") becomes the default, then it is clamped to the range.
float readParam(const ParamSpec& def, const std::atomic<float>* raw);

struct PartPlayParams {
    uint8_t on = 1;
    int32_t octave = 0;
    float gate = 1.0f;
    float velocity = 0.667f;
    float chance = 1.0f;
    float accent = 0.5f;
};

// What one audio block plays with: all 23 parameters read once.
struct PlayParams {
    int32_t transpose = 0;
    int32_t shift = 0;
    float swing = 0.0f;
    int32_t out = 0;  // 0 all, 1 MELODY only, 2 BASS only, 3 PAD only
    PartPlayParams part[kPartCount];
};

bool operator==(const PartPlayParams& a, const PartPlayParams& b);
bool operator==(const PlayParams& a, const PlayParams& b);

}  // namespace vk
