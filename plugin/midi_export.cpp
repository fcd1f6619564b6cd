// One loop of the song in MIDI ticks: the player's rules for chance, swing, ratchets,
// slides, gate and velocity, without voices or a transport.
#include "plugin/midi_export.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/random/rng.h"
#include "engine/theory/pitch.h"
#include "engine/theory/scales.h"
#include "plugin/export_folder.h"

namespace vk {
namespace {

constexpr double kSlideOverlapTicks = 20.0;  // a slide reaches into the next note, so it glides
constexpr double kShortestTicks = 20.0;
constexpr double kLeastTicks = 10.0;          // no note-off closer than this to its note-on
constexpr double kSwingShare = 0.4;
constexpr double kRatchetShare = 0.6;
// No tick beyond this (far past 64 bars of any step data), so rounding stays in an int.
constexpr double kMaxTick = 1 << 30;

struct ExportNote {
    double on;  // ticks as computed; the file rounds them
    double off;
    int channel;  // 0-based
    int pitch;
    int velocity;
    bool dropped;
    int offBefore;  // the note whose note-on this note-off must precede, or -1
};

// Rising with t, so that events sorted by time stay sorted by tick.
int tickOf(double t) {
    if (std::isnan(t)) return 0;
    return juce::roundToInt(std::clamp(t, 0.0, kMaxTick));
}

int barsOf(const Song& song) { return clampInt(song.bars, 1, kMaxBars); }

int ratchetCount(const Step& step) { return clampInt(step.ratchet == 0 ? 1 : step.ratchet, 1, 4); }

// As the player: a velocity that is not a number plays at the quietest.
int stepVelocity(const Step& step, const PartPlayParams& pp) {
    const float v = ((pp.velocity * 0.9f + 0.4f) * step.velocity + (step.accent ? pp.accent * 0.35f : 0.0f)) * 127.0f;
    if (!(v > 1.0f)) return 1;
    if (v >= 127.0f) return 127;
    return static_cast<int>(std::lroundf(v));
}

// Ticks a step's note lasts: ratchet hits are short, a slide holds into the next on
// step (at most four bars ahead, chance ignored), others follow length and gate.
double stepTicks(const Part& part, int k, int steps, int g, double v, const PartPlayParams& pp) {
    const Step& step = part.steps[k];
    const int r = ratchetCount(step);
    if (r > 1) return kRatchetShare * v / r;
    if (step.slide) {
        int j = 1;
        while (j < 4 * g && !part.steps[(k + j) % steps].on) ++j;
        return j * v + kSlideOverlapTicks;
    }
    const double gated = static_cast<double>(pp.gate) * step.length * v;
    return gated > kShortestTicks ? gated : kShortestTicks;
}

int stepPitches(const Song& song, int p, const Step& step, const PlayParams& params, int32_t out[kMaxChordTones]) {
    const int octave = params.part[p].octave;
    if (p == kPad) return voicePadChord(song, step, params.shift, octave, params.transpose, out);
    out[0] = degreeToPitch(song, p, step.note, params.shift, octave, params.transpose);
    return 1;
}

void renderPart(const Song& song, const PlayParams& params, int p, int channel, std::vector<ExportNote>& notes) {
    const Part& part = song.parts[p];
    const PartPlayParams& pp = params.part[p];
    const int bars = barsOf(song);
    const int g = gridSteps(part.grid);
    const int steps = g * bars;
    const double v = static_cast<double>(kExportTicksPerBar) / g;
    const double swing = (g == 8 || g == 16) ? params.swing * kSwingShare * v : 0.0;
    const double lastTick = static_cast<double>(bars) * kExportTicksPerBar - 1.0;

    for (int k = 0; k < steps; ++k) {
        const Step& step = part.steps[k];
        if (!step.on) continue;
        const float u = hashUniform2(part.varySeed ^ tag::kChanceSalt, static_cast<uint32_t>(k), 0u);
        if (!(u < pp.chance * step.chance)) continue;

        const int r = ratchetCount(step);
        const double length = stepTicks(part, k, steps, g, v, pp);
        const int velocity = stepVelocity(step, pp);
        int32_t pitches[kMaxChordTones];
        const int count = stepPitches(song, p, step, params, pitches);
        for (int h = 0; h < r; ++h) {
            const double on = std::max(0.0, (k + static_cast<double>(step.timing)) * v + (k % 2 ? swing : 0.0) + h * v / r);
            const double off = std::max(on + kLeastTicks, std::min(lastTick, on + length));
            for (int i = 0; i < count; ++i)
                notes.push_back({on, off, channel, pitches[i] & 0x7F, velocity, false, -1});
        }
    }
}

// A MIDI file pairs each note-on with the next note-off of its pitch and channel, so a
// note still sounding when the same pitch starts again ends there, its note-off just
// before the new note-on, and the later note keeps its own end. Of two starting on one
// tick only the later one can be heard.
void separateRepeatedPitches(std::vector<ExportNote>& notes) {
    std::vector<size_t> order(notes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const ExportNote& x = notes[a];
        const ExportNote& y = notes[b];
        if (x.channel != y.channel) return x.channel < y.channel;
        if (x.pitch != y.pitch) return x.pitch < y.pitch;
        return x.on < y.on;
    });
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        ExportNote& cur = notes[order[i]];
        const ExportNote& next = notes[order[i + 1]];
        if (cur.channel != next.channel || cur.pitch != next.pitch) continue;
        if (tickOf(next.on) == tickOf(cur.on)) {
            cur.dropped = true;
        } else if (cur.off >= next.on) {
            cur.off = next.on;
            cur.offBefore = static_cast<int>(order[i + 1]);
        }
    }
}

// Events of one time keep the order in which the notes were computed (parts, steps,
// hits, chord tones; each note-on before its own note-off), except that a note-off
// that frees a pitch comes just before the note-on that takes it over.
struct ExportEvent {
    double time;
    int order;
    bool isOn;
    const ExportNote* note;
};

}  // namespace

juce::MidiFile renderMidiClip(const Song& song, const PlayParams& params, int part) {
    std::vector<ExportNote> notes;
    for (int p = 0; p < kPartCount; ++p)
        if (part == kAllParts || part == p) renderPart(song, params, p, part == kAllParts ? p : 0, notes);
    separateRepeatedPitches(notes);

    std::vector<ExportEvent> events;
    events.reserve(2 * notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        const ExportNote& n = notes[i];
        if (n.dropped) continue;
        const int at = 3 * static_cast<int>(i);
        events.push_back({n.on, at, true, &n});
        events.push_back({n.off, n.offBefore >= 0 ? 3 * n.offBefore - 1 : at + 1, false, &n});
    }
    std::stable_sort(events.begin(), events.end(), [](const ExportEvent& a, const ExportEvent& b) {
        return a.time != b.time ? a.time < b.time : a.order < b.order;
    });

    juce::MidiMessageSequence track;
    int lastTick = 0;
    for (const ExportEvent& e : events) {
        const int channel = e.note->channel + 1;
        juce::MidiMessage m = e.isOn ? juce::MidiMessage::noteOn(channel, e.note->pitch, static_cast<juce::uint8>(e.note->velocity))
                                     : juce::MidiMessage::noteOff(channel, e.note->pitch, static_cast<juce::uint8>(0));
        lastTick = tickOf(e.time);
        m.setTimeStamp(lastTick);
        track.addEvent(m);
    }
    // The loop's end, or later when the last step's hits reach past it: a file ends
    // with its end-of-track, and no note may be lost to it.
    const int loopEnd = barsOf(song) * kExportTicksPerBar;
    juce::MidiMessage end = juce::MidiMessage::endOfTrack();
    end.setTimeStamp(std::max(loopEnd, lastTick));
    track.addEvent(end);
    track.updateMatchedPairs();
    track.sort();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(kExportTicksPerQuarter);
    file.addTrack(track);
    return file;
}

juce::String midiClipFileName(const Song& song, int part) {
    const int p = part == kAllParts ? kMelody : clampInt(part, 0, kPartCount - 1);
    const juce::String partName = part == kAllParts ? "All" : exportPartNames[p];
    const uint16_t seed = static_cast<uint16_t>(song.parts[p].seed & 0xFFFFu);
    return "Velkora " + partName + " " + flatKeyNames[floorMod(song.key, 12)] + " " + scaleAt(song.scale).name + " " +
           juce::String(barsOf(song)) + " bars " + juce::String::toHexString(seed) + ".mid";
}

juce::String writeMidiClip(const Song& song, const PlayParams& params, int part, const juce::File& tempFolder) {
    if (part != kAllParts && (part < 0 || part >= kPartCount)) return {};
    juce::MemoryOutputStream bytes;
    if (!renderMidiClip(song, params, part).writeTo(bytes, 1)) return {};
    return writeFileWhole(tempFolder, kExportFolderName, midiClipFileName(song, part), bytes.getMemoryBlock());
}

juce::String exportMidiClip(const Song& song, const PlayParams& params, int part) {
    return writeMidiClip(song, params, part, juce::File::getSpecialLocation(juce::File::tempDirectory));
}

}  // namespace vk
