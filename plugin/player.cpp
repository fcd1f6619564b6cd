// The MIDI player: step hits in the block's beat range, their chance, length,
// velocity and pitch, voices, and the block's note-ons and note-offs.
#include "plugin/player.h"

#include <algorithm>
#include <cmath>

#include "engine/random/rng.h"
#include "engine/theory/pitch.h"
#include "engine/theory/scales.h"

namespace vk {

namespace {

// Step indexes stay far inside 64 bits whatever position or tempo a host reports.
constexpr double kStepLimit = 281474976710656.0;  // 2^48

int64_t stepFloor(double x) {
    const double f = std::floor(x);
    if (!(f > -kStepLimit)) return f != f ? 0 : -static_cast<int64_t>(kStepLimit);
    if (f > kStepLimit) return static_cast<int64_t>(kStepLimit);
    return static_cast<int64_t>(f);
}

int64_t floorMod64(int64_t a, int64_t b) {
    const int64_t m = a % b;
    return m < 0 ? m + b : m;
}

uint8_t statusByte(int base, int channel) { return static_cast<uint8_t>(base | clampInt(channel - 1, 0, 15)); }

// Velocity from the part's velocity and accent parameters and the step's own
// values; anything that is not a number plays at the quietest velocity.
int32_t hitVelocity(const PartPlayParams& pp, const Step& step) {
    const float v = ((pp.velocity * 0.9f + 0.4f) * step.velocity + (step.accent ? pp.accent * 0.35f : 0.0f)) * 127.0f;
    if (!(v > 1.0f)) return 1;
    if (v >= 127.0f) return 127;
    return static_cast<int32_t>(std::lroundf(v));
}

}  // namespace

Transport transportFrom(const juce::AudioPlayHead::PositionInfo* position) {
    Transport t;
    if (position != nullptr) {
        if (auto bpm = position->getBpm()) t.bpm = *bpm;
        if (auto ppq = position->getPpqPosition()) {
            t.ppq = *ppq;
            t.isPlaying = position->getIsPlaying() ? 1 : 0;
        }
    }
    if (!(std::isfinite(t.bpm) && t.bpm > 1.0)) t.bpm = 120.0;
    if (!std::isfinite(t.ppq)) t.ppq = 0.0;
    return t;
}

Player::Player() {
    for (auto& s : playStep) s.store(-1, std::memory_order_relaxed);
}

void Player::setSampleRate(double rate) { sampleRate = (std::isfinite(rate) && rate > 0.0) ? rate : 48000.0; }

void Player::reset() {
    for (Voice& v : voices) v = Voice{};
    wasPlaying = 0;
}

int Player::activeVoiceCount() const {
    int count = 0;
    for (const Voice& v : voices) count += v.active ? 1 : 0;
    return count;
}

void Player::allNotesOff(juce::MidiBuffer& midi) {
    for (Voice& v : voices) {
        if (!v.active) continue;
        const uint8_t off[3] = {statusByte(0x80, v.channel), static_cast<uint8_t>(v.note & 0x7F), 0};
        midi.addEvent(off, 3, 0);
        v.active = 0;
    }
}

void Player::bypass(juce::MidiBuffer& midi) {
    allNotesOff(midi);
    wasPlaying = 0;
}

bool Player::addEvent(int sample, bool on, int note, int channel, int velocity) {
    if (eventCount >= kMaxEvents) return false;
    events[eventCount++] = MidiEvent{sample, on ? 1 : 0, note, channel, on ? velocity : 0};
    return true;
}

// Sample of a beat inside the block, clamped to the block.
static int sampleAt(double beat, double start, double h, int n) {
    const double x = std::floor((beat - start) / h);
    if (!(x > 0.0)) return 0;
    if (x >= n - 1) return n - 1;
    return static_cast<int>(x);
}

// A note-off never shares or precedes its note-on's sample; n means "a later block".
int Player::offSample(const Voice& v, const Block& b) const {
    return std::max(sampleAt(v.endBeat, b.start, b.h, b.n), v.onSample + 1);
}

void Player::releaseExpired(double endBeat, double startBeat, double beatsPerSample, int n) {
    const Block b{startBeat, endBeat, beatsPerSample, n};
    for (Voice& v : voices) {
        if (!v.active || !(v.endBeat < endBeat)) continue;
        const int j = offSample(v, b);
        if (j < n && addEvent(j, false, v.note, v.channel, 0)) v.active = 0;
    }
}

void Player::planHit(int p, const Step& step, double t, double length, const PlayParams& params, const Song& song) {
    const PartPlayParams& pp = params.part[p];
    int32_t pitches[kMaxChordTones];
    int count = 1;
    if (p == kPad)
        count = voicePadChord(song, step, params.shift, pp.octave, params.transpose, pitches);
    else
        pitches[0] = degreeToPitch(song, p, step.note, params.shift, pp.octave, params.transpose);
    const int32_t velocity = hitVelocity(pp, step);
    for (int i = 0; i < count && plannedCount < kMaxPlanned; ++i)
        planned[plannedCount++] = PlannedNote{t, t + length, pitches[i], p + 1, velocity};
}

void Player::planPart(int p, const Block& b, const PlayParams& params, const Song& song) {
    const Part& part = song.parts[p];
    const int g = gridSteps(part.grid);
    const double beatsPerStep = 4.0 / g;
    const int64_t w = static_cast<int64_t>(g) * clampInt(song.bars, 1, kMaxBars);
    const int64_t c = stepFloor(b.start / beatsPerStep);
    playStep[p].store(static_cast<int32_t>(floorMod64(c, w)), std::memory_order_relaxed);

    const PartPlayParams& pp = params.part[p];
    if (!pp.on || (params.out != 0 && params.out != p + 1)) return;

    // Swing delays the off-beat steps of the straight grids; triplets and 1/32 play straight.
    const double swingOffset = (g == 8 || g == 16) ? static_cast<double>(params.swing) * 0.4 * beatsPerStep : 0.0;
    const uint32_t chanceSeed = part.varySeed ^ tag::kChanceSalt;
    // One step either side: timing offsets and swing move a neighbour's hits into the block.
    const int64_t first = std::max<int64_t>(c - 1, 0);
    const int64_t last = std::min(stepFloor(b.end / beatsPerStep) + 1, first + kMaxScanSteps);

    for (int64_t l = first; l <= last; ++l) {
        if (plannedCount >= kMaxPlanned) return;
        const int d = static_cast<int>(l % w);
        const Step& step = part.steps[d];
        if (!step.on) continue;
        const int f = clampInt(step.ratchet == 0 ? 1 : step.ratchet, 1, 4);
        const double t0 = std::max(0.0, static_cast<double>(l) * beatsPerStep + ((l & 1) ? swingOffset : 0.0) +
                                            static_cast<double>(step.timing) * beatsPerStep);
        bool decided = false;
        double length = 0.0;
        for (int m = 0; m < f; ++m) {
            const double t = t0 + m * beatsPerStep / f;
            if (!(t >= b.start && t < b.end)) continue;
            if (!decided) {
                // All hits of a step in one loop pass play or none, the same way every time.
                const float u = hashUniform2(chanceSeed, static_cast<uint32_t>(d), static_cast<uint32_t>(l / w));
                if (!(u < pp.chance * step.chance)) break;
                decided = true;
                if (f >= 2) {
                    length = 0.6 * beatsPerStep / f;
                } else if (step.slide) {
                    // A slide holds until the next step that is on, at most four bars ahead.
                    int j = 1;
                    while (j < 4 * g && !part.steps[(d + j) % w].on) ++j;
                    length = j * beatsPerStep + 0.03;
                } else {
                    const double len = static_cast<double>(step.length) * beatsPerStep * static_cast<double>(pp.gate);
                    length = len > 0.02 ? len : 0.02;
                }
            }
            planHit(p, step, t, length, params, song);
            if (plannedCount >= kMaxPlanned) return;
        }
    }
}

// Insertion sorts: stable, in place, and the lists are nearly sorted already.
void Player::sortPlanned() {
    for (int i = 1; i < plannedCount; ++i) {
        const PlannedNote key = planned[i];
        int j = i;
        for (; j > 0 && planned[j - 1].startBeat > key.startBeat; --j) planned[j] = planned[j - 1];
        planned[j] = key;
    }
}

void Player::sortEvents() {
    for (int i = 1; i < eventCount; ++i) {
        const MidiEvent key = events[i];
        int j = i;
        for (; j > 0 && events[j - 1].sample > key.sample; --j) events[j] = events[j - 1];
        events[j] = key;
    }
}

void Player::startNote(const PlannedNote& q, const Block& b) {
    const int i = sampleAt(q.startBeat, b.start, b.h, b.n);
    for (Voice& v : voices) {
        if (!v.active || !(v.endBeat < q.startBeat)) continue;
        const int j = offSample(v, b);
        if (j < b.n && addEvent(j, false, v.note, v.channel, 0)) v.active = 0;
    }
    int candidate = -1;
    for (int k = 0; k < kMaxVoices; ++k) {
        Voice& v = voices[k];
        if (!v.active) {
            if (candidate < 0) candidate = k;
            continue;
        }
        if (v.note != q.note || v.channel != q.channel) continue;
        // A retrigger ends the sounding note at its own sample; one that would start
        // at or before that note's start in this block is dropped.
        if (v.onSample >= i || !addEvent(i, false, v.note, v.channel, 0)) return;
        v.active = 0;
        if (candidate < 0) candidate = k;
    }
    // Sounding notes are never stolen: without a free voice the note is dropped.
    if (candidate < 0 || !addEvent(i, true, q.note, q.channel, q.velocity)) return;
    voices[candidate] = Voice{1, q.note, q.channel, q.endBeat, i};
}

void Player::render(int n, const Transport& transport, const PlayParams& params, const Song& song,
                    juce::MidiBuffer& midi) {
    midi.clear();  // incoming MIDI is discarded
    // Grows the buffer at most once, so addEvent never allocates on later blocks.
    midi.ensureSize(kMidiBufferBytes);
    if (n < 1) return;

    if (!transport.isPlaying) {
        if (wasPlaying) allNotesOff(midi);
        wasPlaying = 0;
        for (auto& s : playStep) s.store(-1, std::memory_order_relaxed);
        return;
    }

    const double bpm = (std::isfinite(transport.bpm) && transport.bpm > 1.0) ? transport.bpm : 120.0;
    const double ppq = std::isfinite(transport.ppq) ? transport.ppq : 0.0;
    Block b{0.0, 0.0, bpm / 60.0 / sampleRate, n};
    // Blocks join at the last end unless the host really moved: the tolerance
    // covers a host's rounding of its musical position, while loops and jumps restart.
    const double tolerance = std::max(4.0 * b.h, kDriftBeats) + 1e-6;
    if (!wasPlaying || !(std::abs(ppq - lastEndBeat) <= tolerance)) {
        allNotesOff(midi);
        b.start = ppq;
    } else {
        b.start = lastEndBeat;
    }
    b.end = std::max(ppq + n * b.h, b.start);

    lastEndBeat = b.end;
    wasPlaying = 1;
    eventCount = 0;
    plannedCount = 0;
    for (Voice& v : voices) v.onSample = -1;

    for (int p = 0; p < kPartCount; ++p) planPart(p, b, params, song);
    sortPlanned();
    for (int i = 0; i < plannedCount; ++i) startNote(planned[i], b);
    releaseExpired(b.end, b.start, b.h, n);
    sortEvents();

    for (int i = 0; i < eventCount; ++i) {
        const MidiEvent& e = events[i];
        const uint8_t data[3] = {statusByte(e.isNoteOn ? 0x90 : 0x80, e.channel), static_cast<uint8_t>(e.note & 0x7F),
                                 static_cast<uint8_t>(e.isNoteOn ? clampInt(e.velocity, 1, 127) : 0)};
        midi.addEvent(data, 3, e.sample);
    }
}

}  // namespace vk
