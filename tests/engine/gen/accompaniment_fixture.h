// Small songs for the pad and bass tests: a harmony by hand, one part's CHARACTER set.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/gen/context.h"
#include "engine/gen/events.h"
#include "engine/song.h"

namespace vkt {

struct TraitSet {
    int trait;
    float value;
};

// A song whose harmony repeats `degrees` over its bars; every trait of `part` not named is 0.5,
// HUMANIZE 0 so nothing moves in finalisation.
inline std::unique_ptr<vk::Song> makeSong(int part, int bars, int grid, std::initializer_list<int> degrees,
                                          std::initializer_list<TraitSet> traits = {}, int key = 9, int scale = 1) {
    auto s = std::make_unique<vk::Song>();
    s->key = key;
    s->scale = scale;
    s->bars = bars;
    const std::vector<int> d(degrees);
    for (int b = 0; b < vk::kMaxBars; ++b) s->chordDegree[b] = static_cast<uint8_t>(d.empty() ? 0 : d[b % d.size()]);
    vk::Part& p = s->parts[part];
    p.grid = grid;
    for (float& t : p.traits) t = 0.5f;
    p.traits[vk::kHumanize] = 0.0f;
    for (const TraitSet& t : traits) p.traits[t.trait] = t.value;
    p.seed = 0x2468ACE1u;
    p.varySeed = 0x13579BDFu;
    return s;
}

// Events of one generator call on a fresh context.
template <typename Gen>
std::vector<vk::NoteEvent> run(const vk::Song& song, int part, Gen gen) {
    vk::GenContext ctx(song, part);
    std::vector<vk::NoteEvent> out;
    gen(ctx, out);
    return out;
}

inline std::vector<vk::NoteEvent> inBar(const std::vector<vk::NoteEvent>& ev, int bar, int stepsPerBar) {
    std::vector<vk::NoteEvent> out;
    for (const vk::NoteEvent& e : ev)
        if (e.pos / stepsPerBar == bar) out.push_back(e);
    return out;
}

}  // namespace vkt
