// The largest state a processor saves: a 64-bar song with every part on 1/32 and every
// field away from its default, a clip of as many notes as a state keeps, a name of awkward
// characters, the selection at its ends and every parameter moved.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/random/rng.h"
#include "plugin/processor.h"
#include "plugin/state.h"

namespace vk::test {

inline void fillLargestState(VelkoraProcessor& p) {
    vk::Song& song = *p.liveSong;
    vk::Rng rng(0x5eed);
    song.bars = 64;
    song.key = 7;
    song.scale = 3;
    for (int bar = 0; bar < 64; ++bar) {
        song.chordDegree[bar] = static_cast<uint8_t>(bar % 7);
        song.chordQuality[bar] = static_cast<uint8_t>(bar % 12);
    }
    for (int part = 0; part < vk::kPartCount; ++part) {
        song.parts[part].grid = 4;
        for (int i = 0; i < 32 * 64; ++i) {
            vk::Step& s = song.parts[part].steps[i];
            s.note = static_cast<int8_t>(rng.randInt(-28, 28));
            s.on = static_cast<uint8_t>(rng.randInt(0, 1));
            s.accent = static_cast<uint8_t>(rng.randInt(0, 1));
            s.slide = static_cast<uint8_t>(rng.randInt(0, 1));
            s.lock = static_cast<uint8_t>(rng.randInt(0, 1));
            s.ratchet = static_cast<uint8_t>(rng.randInt(1, 4));
            s.voicing = static_cast<uint8_t>(rng.randInt(0, 11));
            s.invert = static_cast<uint8_t>(rng.randInt(0, 3));
            s.spread = static_cast<uint8_t>(rng.randInt(0, 2));
            s.velocity = static_cast<float>(rng.randInt(0, 1000)) / 1000.0f;
            s.chance = static_cast<float>(rng.randInt(0, 1000)) / 1000.0f;
            s.length = 0.1f + static_cast<float>(rng.randInt(0, 2559)) / 10.0f;
            s.timing = static_cast<float>(rng.randInt(-500, 500)) / 1000.0f;
        }
    }
    ++p.songVersion;
    for (int i = 0; i < vk::kMaxClipNotes; ++i)
        p.clip.push_back({i * 0.25, 0.01 + rng.randInt(1, 400) / 100.0, rng.randInt(0, 127),
                          static_cast<float>(rng.randInt(1, 1000)) / 1000.0f});
    p.clipBeats = 2048.0;
    p.clipName = juce::String(juce::CharPointer_UTF8("\"<b>&amp;</b>\"\t\r\nkl\xc3\xa4ng \xf0\x9f\x8e\xb9 'x'"));
    p.selPart = 2;
    p.lane = 8;
    p.flagMode = 3;
    for (auto* param : p.getParameters()) {
        // A legal value of each parameter: choices and switches land on one of theirs.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param)) {
            const float x = static_cast<float>(rng.randInt(0, 1000)) / 1000.0f;
            ranged->setValueNotifyingHost(ranged->convertTo0to1(ranged->convertFrom0to1(x)));
        }
    }
}

}  // namespace vk::test
