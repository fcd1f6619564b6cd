// Songs for the melody style tests, and the checks every composed MELODY must pass
// whatever its style: notes in range, same bytes twice, locked and unused steps kept.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/events.h"
#include "engine/gen/generate.h"
#include "engine/gen/pitch_pool.h"
#include "engine/song.h"
#include "engine/theory/scales.h"

namespace vktest {

struct MelodySpec {
    uint32_t seed = 11;
    uint32_t varySeed = 23;
    int32_t scale = 1;
    int32_t grid = 2;
    int32_t bars = 16;
    float traits[vk::kTraitCount] = {0.5f, 0.5f, 0.5f, 0.2f, 0.4f, 0.5f, 0.3f, 0.3f};
    int32_t follow = vk::kFollowFree;
};

// A song with a moving harmony (i VI iv v on a minor scale, I vi IV V on a major one),
// and, for a MELODY that follows the BASS, a bass on every third sixteenth.
inline std::unique_ptr<vk::Song> melodySong(const MelodySpec& s) {
    auto song = std::make_unique<vk::Song>();
    song->scale = s.scale;
    song->bars = s.bars;
    static constexpr uint8_t progression[4] = {0, 5, 3, 4};
    for (int b = 0; b < vk::kMaxBars; ++b) song->chordDegree[b] = progression[b % 4];
    vk::Part& m = song->parts[vk::kMelody];
    m.grid = s.grid;
    m.seed = s.seed;
    m.varySeed = s.varySeed;
    m.follow = s.follow;
    std::copy(s.traits, s.traits + vk::kTraitCount, m.traits);
    vk::Part& bass = song->parts[vk::kBass];
    bass.grid = 2;
    for (int k = 0; k < 16 * s.bars; k += 3) {
        bass.steps[k].on = 1;
        bass.steps[k].note = static_cast<int8_t>(k % 5 - 2);
    }
    return song;
}

// A default song whose MELODY has the given grid, length, seeds and style.
inline std::unique_ptr<vk::Song> plainMelodySong(int32_t grid, int32_t bars, uint32_t seed, uint32_t varySeed,
                                                 int32_t style) {
    auto song = std::make_unique<vk::Song>();
    song->bars = bars;
    vk::Part& p = song->parts[vk::kMelody];
    p.grid = grid;
    p.seed = seed;
    p.varySeed = varySeed;
    p.style = style;
    return song;
}

// The raw events of one generator, before the finishing steps.
template <typename Generator>
std::vector<vk::NoteEvent> rawEvents(const vk::Song& song, Generator generate) {
    const vk::GenContext ctx(song, vk::kMelody);
    std::vector<vk::NoteEvent> events;
    generate(ctx, events);
    return events;
}

inline std::vector<vk::NoteEvent> eventsIn(const std::vector<vk::NoteEvent>& events, int32_t from, int32_t to,
                                           int32_t shift = 0) {
    std::vector<vk::NoteEvent> out;
    for (const vk::NoteEvent& e : events)
        if (e.pos >= from && e.pos < to) {
            out.push_back(e);
            out.back().pos -= shift;
        }
    return out;
}

// Field by field: the event has padding bytes, which a byte comparison would read.
inline bool sameEvent(const vk::NoteEvent& a, const vk::NoteEvent& b) {
    return a.pos == b.pos && a.length == b.length && a.note == b.note && a.velocity == b.velocity &&
           a.accent == b.accent && a.slide == b.slide && a.keepVelocity == b.keepVelocity && a.chance == b.chance &&
           a.ratchet == b.ratchet && a.voicing == b.voicing && a.invert == b.invert && a.spread == b.spread;
}

inline bool sameEvents(const std::vector<vk::NoteEvent>& a, const std::vector<vk::NoteEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameEvent(a[i], b[i])) return false;
    return true;
}

// The whole composing call over one setup: checks range, determinism and what must survive.
inline void checkComposedMelody(const MelodySpec& setup, int32_t style) {
    auto song = melodySong(setup);
    vk::Part& m = song->parts[vk::kMelody];
    const int32_t n = vk::gridSteps(setup.grid) * setup.bars;
    const vk::Step locked = [] {
        vk::Step s;
        s.on = 1;
        s.lock = 1;
        s.note = -20;
        s.velocity = 0.21f;
        s.length = 3.0f;
        s.timing = -0.2f;
        return s;
    }();
    const int32_t lockedSteps[] = {0, 2, 7, n - 1};
    for (int32_t k : lockedSteps) m.steps[k] = locked;
    vk::Step unused;
    unused.on = 1;
    unused.note = 27;
    unused.velocity = 0.33f;
    for (int32_t k = n; k < std::min(n + 8, vk::kMaxSteps); ++k) m.steps[k] = unused;

    auto twin = std::make_unique<vk::Song>(*song);
    vk::GenRequest rq;
    rq.forcedStyle = style;
    vk::generatePart(*song, vk::kMelody, rq);
    vk::generatePart(*twin, vk::kMelody, rq);
    ASSERT_EQ(std::memcmp(&song->parts[vk::kMelody], &twin->parts[vk::kMelody], sizeof(vk::Part)), 0);
    ASSERT_EQ(m.style, style);

    for (int32_t k : lockedSteps) ASSERT_EQ(std::memcmp(&m.steps[k], &locked, sizeof(vk::Step)), 0) << k;
    for (int32_t k = n; k < std::min(n + 8, vk::kMaxSteps); ++k)
        ASSERT_EQ(std::memcmp(&m.steps[k], &unused, sizeof(vk::Step)), 0) << k;

    const int32_t d = vk::scaleAt(setup.scale).count;
    int sounding = 0;
    for (int32_t k = 0; k < n; ++k) {
        const vk::Step& s = m.steps[k];
        if (!s.on || s.lock) continue;
        ++sounding;
        // A passing step on "1/32" may lie one degree beyond the range of its neighbour.
        const int32_t extra = setup.grid == 4 && k % 2 == 1 ? 1 : 0;
        ASSERT_GE(s.note, -d - 2 - extra) << k;
        ASSERT_LE(s.note, 2 * d + 2 + extra) << k;
    }
    ASSERT_GT(sounding, 0);
}

// A matrix of specs small enough to run in well under a second per style.
inline std::vector<MelodySpec> melodyMatrix() {
    std::vector<MelodySpec> out;
    const uint32_t seeds[] = {3, 0xC0FFEEu};
    const int32_t scales[] = {1, 4, 9};
    const int32_t bars[] = {8, 24};
    const float corners[] = {0.0f, 0.5f, 1.0f};
    const int32_t follows[] = {vk::kFollowFree, vk::kFollowBass};
    for (uint32_t seed : seeds)
        for (int32_t scale : scales)
            for (int32_t grid = 0; grid < vk::kGridCount; ++grid)
                for (int32_t b : bars)
                    for (float corner : corners)
                        for (int32_t follow : follows) {
                            MelodySpec s;
                            s.seed = seed;
                            s.varySeed = seed * 7u + 1u;
                            s.scale = scale;
                            s.grid = grid;
                            s.bars = b;
                            std::fill(s.traits, s.traits + vk::kTraitCount, corner);
                            s.follow = follow;
                            out.push_back(s);
                        }
    return out;
}

}  // namespace vktest
