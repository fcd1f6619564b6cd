// xorshift32 and its draws; every product and sum in float32 as the streams rely on.
#include "engine/random/rng.h"

#include <algorithm>

namespace vk {

// A zero state would stay zero under xorshift, so seed 0 is replaced; the first three outputs are
// then discarded.
Rng::Rng(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {
    for (int i = 0; i < 3; ++i) nextU32();
}

uint32_t Rng::nextU32() {
    uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}

// The top 24 bits fit a float's mantissa exactly, so the largest result, 16777215/16777216, stays
// below 1.
float Rng::uniform() { return static_cast<float>(nextU32() >> 8) * (1.0f / 16777216.0f); }

// p <= 0 never succeeds and p >= 1 always does.
bool Rng::chance(float p) { return p > uniform(); }

int32_t Rng::randInt(int32_t a, int32_t b) {
    if (a >= b) return a;
    // In 64 bits: the span of a range as wide as int32 itself overflows 32.
    const int64_t span = static_cast<int64_t>(b) - a;
    // For 2..5 the span is 3 and scaled lies in 0..4, truncating to 0..3; the min catches a
    // product rounded up to span + 1.
    const float scaled = uniform() * static_cast<float>(span + 1);
    return static_cast<int32_t>(a + std::min(static_cast<int64_t>(scaled), span));
}

float Rng::bell() {
    // Separate statements fix the order of the draws, which a single expression would leave
    // unspecified.
    const float u1 = uniform();
    const float u2 = uniform();
    const float u3 = uniform();
    return ((u1 + u2) + u3 - 1.5f) * 1.15f;
}

int weightedPick(Rng& rng, const float* w, size_t count) {
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i) sum += std::max(w[i], 0.0f);
    // Negative weights count as zero; a zero or NaN sum returns 0 without a draw.
    if (!(sum > 0.0f)) return 0;
    float r = rng.uniform() * sum;
    for (size_t i = 0; i < count; ++i) {
        r -= std::max(w[i], 0.0f);
        if (r <= 0.0f) return static_cast<int>(i);
    }
    return static_cast<int>(count) - 1;
}

void shuffle(int32_t* v, size_t n, Rng& rng) {
    for (size_t i = n > 0 ? n - 1 : 0; i >= 1; --i) {
        const float scaled = rng.uniform() * static_cast<float>(i + 1);
        const size_t j = std::min(static_cast<size_t>(scaled), i);
        std::swap(v[i], v[j]);
    }
}

uint32_t deriveSeed(uint32_t s, uint32_t t) {
    uint32_t h = ((s << 6) + (s >> 2) + 0x7F4A7C15u + t) ^ (s * 0x9E3779B1u);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

}  // namespace vk
