// The binary song record: little-endian fields in a fixed order, independent of the
// in-memory layout of vk::Song, so any build on any compiler reads what another wrote.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/theory/pitch.h"
#include "engine/theory/scales.h"
#include "plugin/midi_import.h"
#include "plugin/state.h"

namespace vk {

namespace {

// A record whose bar count is not one of these lengths is refused as a whole by readSongRecord.
constexpr int32_t kAcceptedBars[] = {8, 16, 24, 32, 64};
// Follow values above this are clamped down to it on load, and negative ones to 0.
constexpr int32_t kHighestFollow = 4;

// Twelve single bytes and then four floats make 28 bytes, the kStoredStepSize that a record
// announces. The note is written as its two's-complement byte and read back as signed.
void writeStep(juce::MemoryOutputStream& out, const Step& s) {
    const uint8_t bytes[12] = {static_cast<uint8_t>(s.note), s.on, s.accent, s.slide,
                               s.lock, s.ratchet, s.voicing, s.invert,
                               s.spread, s.reserved[0], s.reserved[1], s.reserved[2]};
    out.write(bytes, sizeof(bytes));
    out.writeFloat(s.velocity);
    out.writeFloat(s.chance);
    out.writeFloat(s.length);
    out.writeFloat(s.timing);
}

// The seeds go through writeInt as signed ints, which keeps their bit pattern, and readPart reads
// them back as uint32.
void writePart(juce::MemoryOutputStream& out, const Part& part, int32_t bars) {
    out.writeInt(part.grid);
    out.writeInt(part.follow);
    out.writeInt(static_cast<int>(part.seed));
    out.writeInt(static_cast<int>(part.varySeed));
    out.writeInt(part.style);
    for (float t : part.traits) out.writeFloat(t);
    // Only the steps the part plays are kept; a song in memory never holds more bars than
    // 64, but the count is bounded all the same so the writer cannot read past the steps.
    const int32_t count = clampInt(gridSteps(part.grid) * clampInt(bars, 0, kMaxBars), 0, kMaxSteps);
    // The reader accepts this count only when it equals the grid's steps per bar times the song's
    // bars. For example, a grid of 4 steps per bar over 16 bars must store exactly 64 steps.
    out.writeInt(count);
    for (int32_t i = 0; i < count; ++i) writeStep(out, part.steps[i]);
}

// Reads little-endian fields; a read that runs out of bytes takes what is left and gives 0,
// so every field after the end of the data reads as 0.
class RecordReader {
public:
    RecordReader(const void* data, size_t count) : bytes(static_cast<const uint8_t*>(data)), size(count) {}

    // pos never passes size, because a short take moves pos exactly to the end.
    size_t remaining() const { return size - pos; }

    // A short read zero-fills the whole destination and consumes the rest of the data. Every later
    // read then also fails and yields zeros instead of stale bytes.
    bool take(void* dst, size_t n) {
        if (remaining() < n) {
            std::memset(dst, 0, n);
            pos = size;
            return false;
        }
        std::memcpy(dst, bytes + pos, n);
        pos += n;
        return true;
    }
    bool int32(int32_t& v) { return fixed(v); }
    bool uint32(uint32_t& v) { return fixed(v); }
    bool float32(float& v) { return fixed(v); }
    bool float64(double& v) { return fixed(v); }

private:
    // Bytes are assembled with the first byte as the least significant, whatever the host's own
    // byte order. For example, the bytes 01 00 00 00 read as 1.
    template <typename T>
    bool fixed(T& v) {
        uint8_t b[sizeof(T)];
        const bool whole = take(b, sizeof(T));
        uint64_t u = 0;
        for (size_t i = sizeof(T); i-- > 0;) u = (u << 8) | b[i];
        // Narrowing to 32 bits before the copy takes the value's low bytes. Copying four bytes
        // straight out of the 64-bit word would depend on the host's byte order.
        if constexpr (sizeof(T) == 4) {
            const auto u32 = static_cast<uint32_t>(u);
            std::memcpy(&v, &u32, sizeof(T));
        } else {
            std::memcpy(&v, &u, sizeof(T));
        }
        return whole;
    }

    const uint8_t* bytes;
    size_t size;
    size_t pos = 0;
};

// A missing field reads as 0, so it lands on the lowest value rather than failing the record.
int32_t clampedField(RecordReader& in, int32_t hi) {
    int32_t v = 0;
    in.int32(v);
    return v < 0 ? 0 : (v > hi ? hi : v);
}

float finiteOr(float v, float fallback, float lo, float hi) {
    if (!std::isfinite(v)) v = fallback;
    return v < lo ? lo : (v > hi ? hi : v);
}

bool acceptedBars(int32_t bars) {
    for (int32_t b : kAcceptedBars)
        if (b == bars) return true;
    return false;
}

Step readStep(RecordReader& in) {
    uint8_t b[12];
    in.take(b, sizeof(b));
    Step s;
    // The byte is read as signed, so 0xFF is -1. The result is then kept within -28..28.
    const int note = static_cast<int8_t>(b[0]);
    s.note = static_cast<int8_t>(clampInt(note, -28, 28));
    s.on = b[1] & 1;
    s.accent = b[2] & 1;
    s.slide = b[3] & 1;
    s.lock = b[4] & 1;
    // A ratchet of 0 becomes 1, and anything above 4 becomes 4.
    s.ratchet = static_cast<uint8_t>(b[5] == 0 ? 1 : (b[5] > 4 ? 4 : b[5]));
    s.voicing = static_cast<uint8_t>(b[6] % 12);
    s.invert = b[7] & 3;
    s.spread = static_cast<uint8_t>(b[8] % 3);
    // Reserved bytes are kept unchanged so that a later save writes them back.
    s.reserved[0] = b[9];
    s.reserved[1] = b[10];
    s.reserved[2] = b[11];
    float v = 0.0f;
    in.float32(v);
    s.velocity = finiteOr(v, 0.7f, 0.0f, 1.0f);
    in.float32(v);
    s.chance = finiteOr(v, 1.0f, 0.0f, 1.0f);
    in.float32(v);
    s.length = finiteOr(v, 1.0f, 0.1f, 256.0f);
    in.float32(v);
    s.timing = finiteOr(v, 0.0f, -0.5f, 0.5f);
    return s;
}

// Returning false rejects the entire record, because readSongRecord then gives null.
bool readPart(RecordReader& in, Part& part, int p, int32_t bars) {
    part.grid = clampedField(in, kGridCount - 1);
    part.follow = clampedField(in, kHighestFollow);
    in.uint32(part.seed);
    in.uint32(part.varySeed);
    part.style = clampedField(in, styleCounts[p] - 1);
    for (float& t : part.traits) {
        float v = 0.0f;
        in.float32(v);
        t = finiteOr(v, 0.5f, 0.0f, 1.0f);
    }
    int32_t count = 0;
    in.int32(count);
    if (count != gridStepsPerBar[part.grid] * bars) return false;
    // Checking the space before reading keeps a truncated record from yielding zero-filled steps.
    // For example, 64 steps need 64 × 28 = 1792 bytes.
    if (in.remaining() < static_cast<size_t>(count) * kStoredStepSize) return false;
    for (int32_t i = 0; i < count; ++i) part.steps[i] = readStep(in);
    return true;
}

// Notes with a position or length that is not a number, negative or beyond any clip a MIDI
// file can give, or a velocity that is not a number, would poison every later composing
// request: drop them.
void readClip(RecordReader& in, ClipData& clip) {
    // Notes are read only when the count was fully present, lies within 1..kMaxClipNotes and the
    // stored length is finite. The loop also stops once the data runs out.
    double stored = 0.0;
    in.float64(stored);
    int32_t count = 0;
    const bool whole = in.int32(count);
    clip.notes.clear();
    if (whole && count > 0 && count <= kMaxClipNotes && std::isfinite(stored)) {
        for (int32_t i = 0; i < count && in.remaining() > 0; ++i) {
            TimedNote n;
            in.float64(n.start);
            in.float64(n.length);
            int32_t pitch = 0;
            in.int32(pitch);
            // Pitch is clamped to the MIDI range rather than the note being dropped.
            n.pitch = pitch < 0 ? 0 : (pitch > 127 ? 127 : pitch);
            float velocity = 0.0f;
            in.float32(velocity);
            const bool timed = std::isfinite(n.start) && std::isfinite(n.length) && n.start >= 0.0 &&
                               n.length > 0.0 && n.start + n.length <= kMaxClipBeats;
            if (!timed || !std::isfinite(velocity)) continue;
            n.velocity = velocity < 0.0f ? 0.0f : (velocity > 1.0f ? 1.0f : velocity);
            clip.notes.push_back(n);
        }
    }
    // With no surviving note the length is 0 whatever was stored. Otherwise a stored 2.0 becomes
    // 4.0.
    clip.beats = clip.notes.empty() ? 0.0 : std::clamp(stored, 4.0, kMaxClipBeats);
}

}  // namespace

// The field order here is the order readSongRecord expects: magic, version, step size, key, scale,
// bars, harmony, each part, then the clip.
void writeSongRecord(const Song& song, const std::vector<TimedNote>& clip, double clipBeats,
                     juce::MemoryBlock& record) {
    record.reset();
    juce::MemoryOutputStream out(record, false);
    out.writeInt(kRecordMagic);
    out.writeInt(kRecordVersion);
    out.writeInt(kStoredStepSize);
    out.writeInt(song.key);
    out.writeInt(song.scale);
    out.writeInt(song.bars);
    // All kMaxBars bars of harmony are written, one byte each, including bars beyond song.bars, so
    // the reader can check for a fixed size.
    out.write(song.chordDegree, kMaxBars);
    out.write(song.chordQuality, kMaxBars);
    for (const Part& part : song.parts) writePart(out, part, song.bars);
    // A clip never holds more notes than a load accepts, so a save can always be read back.
    const auto count = static_cast<int32_t>(std::min(clip.size(), static_cast<size_t>(kMaxClipNotes)));
    // The clip length is stored even for an empty clip; the reader turns it into 0 when no note
    // survives.
    out.writeDouble(clipBeats);
    out.writeInt(count);
    for (int32_t i = 0; i < count; ++i) {
        const TimedNote& n = clip[static_cast<size_t>(i)];
        out.writeDouble(n.start);
        out.writeDouble(n.length);
        out.writeInt(n.pitch);
        out.writeFloat(n.velocity);
    }
    out.flush();
}

std::unique_ptr<Song> readSongRecord(const void* data, size_t size, ClipData& clip) {
    // A null pointer reads as no bytes, so the magic reads 0 and the record is refused.
    if (data == nullptr) size = 0;
    RecordReader in(data, size);
    int32_t magic = 0, version = 0, stepSize = 0;
    in.int32(magic);
    in.int32(version);
    in.int32(stepSize);
    if (magic != kRecordMagic || version != kRecordVersion || stepSize != kStoredStepSize) return nullptr;

    auto song = std::make_unique<Song>();
    song->key = clampedField(in, 11);
    song->scale = clampedField(in, kScaleCount - 1);
    in.int32(song->bars);
    if (!acceptedBars(song->bars)) return nullptr;
    // A record too short to hold the full harmony is refused rather than read as zeros.
    if (in.remaining() < 2 * kMaxBars) return nullptr;
    uint8_t harmony[2 * kMaxBars];
    in.take(harmony, sizeof(harmony));
    for (int i = 0; i < kMaxBars; ++i) {
        // The degree byte is read as signed before floorMod with 7. The quality byte is unsigned
        // and reduced modulo 12.
        song->chordDegree[i] = static_cast<uint8_t>(floorMod(static_cast<int8_t>(harmony[i]), 7));
        song->chordQuality[i] = static_cast<uint8_t>(harmony[kMaxBars + i] % 12);
    }
    for (int p = 0; p < kPartCount; ++p)
        if (!readPart(in, song->parts[p], p, song->bars)) return nullptr;

    // The caller's clip changes only after every part has parsed, and its name is never touched.
    ClipData parsed;
    readClip(in, parsed);
    clip.notes = std::move(parsed.notes);
    clip.beats = parsed.beats;
    return song;
}

}  // namespace vk
