// The binary song record: its exact bytes, its round trip and every load rule, each shown by
// one mutation of a valid record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/song.h"
#include "plugin/state.h"

namespace {

// A default 16-bar song on the 1/16 grid: part blocks of 56 + 256 x 28 bytes.
constexpr size_t kPartBlock = 56 + 256 * 28;
// A 152-byte head comes first: the 24-byte header, then 64 chord degrees at 24 and 64 chord
// qualities at 88; then whole part blocks. partAt(1) = 152 + 7224 = 7376.
constexpr size_t partAt(int p) { return 152 + static_cast<size_t>(p) * kPartBlock; }
// Steps follow the 56-byte part header at 28 bytes each: stepAt(0, 255) = 152 + 56 + 255 x 28 =
// 7348.
constexpr size_t stepAt(int p, int i) { return partAt(p) + 56 + static_cast<size_t>(i) * 28; }
// The clip section follows the third part: an 8-byte length in beats, a 4-byte note count, then
// 24-byte notes.
constexpr size_t kClipAt = partAt(3);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Bytes = std::vector<uint8_t>;

// Writes through the real writer and copies the result into a byte vector the mutation rows can
// edit.
Bytes recordOf(const vk::Song& song, const std::vector<vk::TimedNote>& clip, double beats) {
    juce::MemoryBlock block;
    vk::writeSongRecord(song, clip, beats, block);
    const auto* p = static_cast<const uint8_t*>(block.getData());
    return Bytes(p, p + block.getSize());
}

template <typename T>
T get(const Bytes& b, size_t at) {
    T v;
    // Copying bytes instead of casting the pointer keeps reads at any offset, aligned or not, well
    // defined.
    std::memcpy(&v, b.data() + at, sizeof(T));  // the test host is little-endian, like the record
    return v;
}

template <typename T>
void put(Bytes& b, size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof(T));
}

// Three notes at beats 0, 2 and 7.5 with pitches 60, 64 and 67; the rows reach them by index
// through noteAt.
std::vector<vk::TimedNote> threeNotes() { return {{0.0, 1.0, 60, 0.5f}, {2.0, 0.5, 64, 0.75f}, {7.5, 0.5, 67, 1.0f}}; }

struct Loaded {
    std::unique_ptr<vk::Song> song;
    vk::ClipData clip;
};

Loaded load(const Bytes& b) {
    Loaded out;
    out.clip.beats = -123.0;  // shows whether a rejected load wrote the clip
    // Returns null when the record is rejected; out.clip is kept either way so rows can check it.
    out.song = vk::readSongRecord(b.data(), b.size(), out.clip);
    return out;
}

TEST(SongRecord, DefaultSongBytes) {
    auto song = std::make_unique<vk::Song>();
    const Bytes b = recordOf(*song, {}, 0.0);
    // 21836 = 152 + 3 x (56 + 256 x 28) + 12: three full part blocks and a clip section holding no
    // notes.
    ASSERT_EQ(b.size(), 21836u);
    // Four magic bytes, then little-endian int32 fields: version 1, step size 28, key 9, scale 1
    // and 16 bars, at the offsets 4, 8, 12, 16 and 20 the rows edit.
    const uint8_t head[] = {'R', 'K', 'L', 'V', 1, 0, 0, 0, 28, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(b.data(), head, sizeof(head)));
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        // Seeds and style come before the CHARACTER values, unlike the part in memory.
        EXPECT_EQ(get<int32_t>(b, partAt(p)), 2);
        EXPECT_EQ(get<int32_t>(b, partAt(p) + 4), 0);
        EXPECT_EQ(get<uint32_t>(b, partAt(p) + 8), 1u);
        EXPECT_EQ(get<uint32_t>(b, partAt(p) + 12), 1u);
        EXPECT_EQ(get<int32_t>(b, partAt(p) + 16), 0);
        for (int t = 0; t < vk::kTraitCount; ++t)
            EXPECT_EQ(get<float>(b, partAt(p) + 20 + 4 * t), song->parts[p].traits[t]);
        // After the traits from offset 20, the step count at 52: 16 bars of 16 steps gives 256.
        EXPECT_EQ(get<int32_t>(b, partAt(p) + 52), 256);
        // The step's first 12 bytes are single-byte fields, all 0 except the ratchet at offset 5,
        // which is 1.
        const uint8_t step[12] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(0, std::memcmp(b.data() + stepAt(p, 255), step, sizeof(step)));
        // Then four floats: velocity 0.7, chance 1, length 1 and timing 0.
        EXPECT_EQ(get<float>(b, stepAt(p, 255) + 12), 0.7f);
        EXPECT_EQ(get<float>(b, stepAt(p, 255) + 16), 1.0f);
        EXPECT_EQ(get<float>(b, stepAt(p, 255) + 20), 1.0f);
        EXPECT_EQ(get<float>(b, stepAt(p, 255) + 24), 0.0f);
    }
    // The part at index 1 starts with a different first trait than the default of the others.
    EXPECT_EQ(get<float>(b, partAt(1) + 20), 0.55f);
    // No clip: 0 beats and a note count of 0.
    EXPECT_EQ(get<double>(b, kClipAt), 0.0);
    EXPECT_EQ(get<int32_t>(b, kClipAt + 8), 0);
}

// Every in-use step of three parts on three grids carries its own values.
std::unique_ptr<vk::Song> variedSong() {
    auto song = std::make_unique<vk::Song>();
    song->key = 4;
    song->scale = 7;
    song->bars = 24;
    for (int i = 0; i < vk::kMaxBars; ++i) {
        song->chordDegree[i] = static_cast<uint8_t>(i % 7);
        song->chordQuality[i] = static_cast<uint8_t>((i * 5) % 12);
    }
    // Grids 4, 1 and 3 give 32, 12 and 24 steps per bar, so 24 bars save 768, 288 and 576 steps.
    const int grids[3] = {4, 1, 3};
    for (int p = 0; p < 3; ++p) {
        vk::Part& part = song->parts[p];
        part.grid = grids[p];
        part.follow = (p + 2) % 5;
        // Seeds differ per part, so a part read into the wrong slot fails the check.
        part.seed = 0x9E3779B9u * static_cast<uint32_t>(p + 1);
        part.varySeed = 0xDEADBEEFu ^ static_cast<uint32_t>(p);
        part.style = p + 1;
        for (int t = 0; t < vk::kTraitCount; ++t) part.traits[t] = static_cast<float>(t + p) / 10.0f;
        // All kMaxSteps are filled, including steps past the song's end, to show those are not
        // saved.
        for (int i = 0; i < vk::kMaxSteps; ++i) {
            vk::Step& s = part.steps[i];
            s.note = static_cast<int8_t>(i % 57 - 28);
            s.on = i % 2;
            s.accent = (i / 2) % 2;
            s.slide = (i / 3) % 2;
            s.lock = (i / 5) % 2;
            s.ratchet = static_cast<uint8_t>(1 + i % 4);
            s.voicing = static_cast<uint8_t>(i % 12);
            s.invert = static_cast<uint8_t>(i % 4);
            s.spread = static_cast<uint8_t>(i % 3);
            s.velocity = static_cast<float>(i % 101) / 100.0f;
            s.chance = static_cast<float>(i % 7) / 6.0f;
            s.length = 0.1f + static_cast<float>(i % 300) * 0.5f;
            s.timing = static_cast<float>(i % 11) / 10.0f - 0.5f;
        }
    }
    return song;
}

TEST(SongRecord, RoundTripKeepsEveryInUseStepAndTheClip) {
    const auto song = variedSong();
    const auto clip = threeNotes();
    const Bytes b = recordOf(*song, clip, 8.0);
    // 152 + three part headers + 28 bytes x 24 bars x (32 + 12 + 24) steps + 12 clip bytes + 3
    // notes of 24 bytes.
    EXPECT_EQ(b.size(), 152 + 3 * 56 + 28u * 24u * (32 + 12 + 24) + 12 + 3 * 24);
    const Loaded l = load(b);
    ASSERT_NE(l.song, nullptr);
    EXPECT_EQ(l.song->key, 4);
    EXPECT_EQ(l.song->scale, 7);
    EXPECT_EQ(l.song->bars, 24);
    EXPECT_EQ(0, std::memcmp(l.song->chordDegree, song->chordDegree, sizeof(song->chordDegree)));
    EXPECT_EQ(0, std::memcmp(l.song->chordQuality, song->chordQuality, sizeof(song->chordQuality)));
    // A default step, which every unsaved step must read back as.
    const vk::Step fresh;
    for (int p = 0; p < 3; ++p) {
        const vk::Part& a = song->parts[p];
        const vk::Part& r = l.song->parts[p];
        EXPECT_EQ(r.grid, a.grid);
        EXPECT_EQ(r.follow, a.follow);
        EXPECT_EQ(r.seed, a.seed);
        EXPECT_EQ(r.varySeed, a.varySeed);
        EXPECT_EQ(r.style, a.style);
        EXPECT_EQ(0, std::memcmp(r.traits, a.traits, sizeof(a.traits)));
        // The number of steps the record holds for this part.
        const int used = vk::gridStepsPerBar[a.grid] * 24;
        EXPECT_EQ(0, std::memcmp(r.steps, a.steps, sizeof(vk::Step) * static_cast<size_t>(used))) << p;
        // Steps past the song's end are not saved and come back fresh.
        if (used < vk::kMaxSteps) EXPECT_EQ(0, std::memcmp(&r.steps[used], &fresh, sizeof(fresh)));
    }
    ASSERT_EQ(l.clip.notes.size(), clip.size());
    for (size_t i = 0; i < clip.size(); ++i) {
        EXPECT_EQ(l.clip.notes[i].start, clip[i].start);
        EXPECT_EQ(l.clip.notes[i].length, clip[i].length);
        EXPECT_EQ(l.clip.notes[i].pitch, clip[i].pitch);
        EXPECT_EQ(l.clip.notes[i].velocity, clip[i].velocity);
    }
    EXPECT_EQ(l.clip.beats, 8.0);
    // Writing the loaded song gives the same bytes, so the round trip loses nothing.
    EXPECT_EQ(recordOf(*l.song, l.clip.notes, l.clip.beats), b);
}

TEST(SongRecord, WriterKeepsAtMostTheNotesALoadAccepts) {
    auto song = std::make_unique<vk::Song>();
    // 8200 notes, 8 more than a load accepts.
    std::vector<vk::TimedNote> clip(8200, vk::TimedNote{1.0, 0.5, 60, 0.5f});
    const Bytes b = recordOf(*song, clip, 16.0);
    // The writer stores a count of 8192, so its own records never exceed the load limit.
    EXPECT_EQ(get<int32_t>(b, kClipAt + 8), 8192);
    EXPECT_EQ(load(b).clip.notes.size(), 8192u);
}

// One field of a valid record changed; each row says whether the record loads and what it gives.
struct Mutation {
    // Each row also says whether readSongRecord returns a song; check runs only for accepted rows.
    const char* name;
    std::function<void(Bytes&)> mutate;
    bool accepted;
    std::function<void(const Loaded&)> check;
};

void noCheck(const Loaded&) {}
// Clip note i follows the 12 bytes of length and count: start double, length double, pitch int32
// and velocity float.
size_t noteAt(int i) { return kClipAt + 12 + static_cast<size_t>(i) * 24; }
void setNoteCount(Bytes& b, int32_t n) { put<int32_t>(b, kClipAt + 8, n); }
// Appends valid notes at beat 1 lasting half a beat; the count is set separately, so a row decides
// whether it matches.
void appendNotes(Bytes& b, int n) {
    for (int i = 0; i < n; ++i) {
        const size_t at = b.size();
        b.resize(at + 24);
        put<double>(b, at, 1.0);
        put<double>(b, at + 8, 0.5);
        put<int32_t>(b, at + 16, 60);
        put<float>(b, at + 20, 0.5f);
    }
}

const std::vector<Mutation>& mutations() {
    // Built once; every row starts from the same valid record, a default song with three notes and
    // an 8-beat clip.
    static const std::vector<Mutation> rows = {
        {"unchanged", [](Bytes&) {}, true, [](const Loaded& l) { EXPECT_EQ(l.clip.notes.size(), 3u); }},
        {"wrong magic", [](Bytes& b) { b[0] = 'Q'; }, false, noCheck},
        {"version 2", [](Bytes& b) { put<int32_t>(b, 4, 2); }, false, noCheck},
        {"step size 32", [](Bytes& b) { put<int32_t>(b, 8, 32); }, false, noCheck},
        {"bars 12", [](Bytes& b) { put<int32_t>(b, 20, 12); }, false, noCheck},
        {"bars 65", [](Bytes& b) { put<int32_t>(b, 20, 65); }, false, noCheck},
        {"cut in the header", [](Bytes& b) { b.resize(22); }, false, noCheck},
        {"cut in the harmony", [](Bytes& b) { b.resize(24 + 127); }, false, noCheck},
        {"cut in a part header", [](Bytes& b) { b.resize(partAt(1) + 30); }, false, noCheck},
        {"cut in the pad steps", [](Bytes& b) { b.resize(stepAt(2, 255) + 27); }, false, noCheck},
        {"pad step count off by one", [](Bytes& b) { put<int32_t>(b, partAt(2) + 52, 255); }, false, noCheck},
        {"grid 9 reads as 1/32 and then misses its step count",
         [](Bytes& b) { put<int32_t>(b, partAt(0), 9); }, false, noCheck},
        {"cut right after the pad steps", [](Bytes& b) { b.resize(kClipAt); }, true,
         [](const Loaded& l) {
             // Ending exactly where the clip section starts loads the song with an empty clip of 0
             // beats.
             EXPECT_TRUE(l.clip.notes.empty());
             EXPECT_EQ(l.clip.beats, 0.0);
         }},
        {"key 14, scale -3", [](Bytes& b) { put<int32_t>(b, 12, 14); put<int32_t>(b, 16, -3); }, true,
         [](const Loaded& l) {
             // Key 14 comes back 11 and scale -3 comes back 0, the ends of their ranges.
             EXPECT_EQ(l.song->key, 11);
             EXPECT_EQ(l.song->scale, 0);
         }},
        {"key -1, scale 12", [](Bytes& b) { put<int32_t>(b, 12, -1); put<int32_t>(b, 16, 12); }, true,
         [](const Loaded& l) {
             // Key -1 comes back 0 and scale 12 comes back 9.
             EXPECT_EQ(l.song->key, 0);
             EXPECT_EQ(l.song->scale, 9);
         }},
        {"chord degree 255, quality 200", [](Bytes& b) { b[24 + 3] = 255; b[88 + 5] = 200; }, true,
         [](const Loaded& l) {
             // Degree 255 is expected as 6 and quality 200 as 8, which is 200 mod 12.
             EXPECT_EQ(l.song->chordDegree[3], 6);
             EXPECT_EQ(l.song->chordQuality[5], 8);
         }},
        {"follow 9 and -2, styles 99", [](Bytes& b) {
             // Follow sits at offset 4 and style at 16 of a part header.
             put<int32_t>(b, partAt(0) + 4, 9);
             put<int32_t>(b, partAt(1) + 4, -2);
             put<int32_t>(b, partAt(0) + 16, 99);
             put<int32_t>(b, partAt(1) + 16, 99);
             put<int32_t>(b, partAt(2) + 16, -5);
         }, true,
         [](const Loaded& l) {
             // Follow 9 and -2 come back 4 and 0; style 99 comes back 6 for part 0 but 5 for part
             // 1, so each part has its own highest style, and -5 comes back 0.
             EXPECT_EQ(l.song->parts[0].follow, 4);
             EXPECT_EQ(l.song->parts[1].follow, 0);
             EXPECT_EQ(l.song->parts[0].style, 6);
             EXPECT_EQ(l.song->parts[1].style, 5);
             EXPECT_EQ(l.song->parts[2].style, 0);
         }},
        {"traits NaN, infinite, 3", [](Bytes& b) {
             // The first three traits of part 0.
             put<float>(b, partAt(0) + 20, static_cast<float>(kNaN));
             put<float>(b, partAt(0) + 24, -kInf);
             put<float>(b, partAt(0) + 28, 3.0f);
         }, true,
         [](const Loaded& l) {
             // Non-finite traits come back 0.5, and 3 is held at 1.
             EXPECT_EQ(l.song->parts[0].traits[0], 0.5f);
             EXPECT_EQ(l.song->parts[0].traits[1], 0.5f);
             EXPECT_EQ(l.song->parts[0].traits[2], 1.0f);
         }},
        {"step fields out of range", [](Bytes& b) {
             // Step 7 of part 1 gets note 100, then flags and small counts all out of range.
             const uint8_t raw[12] = {100, 3, 2, 7, 255, 0, 13, 6, 5, 9, 9, 9};
             std::memcpy(b.data() + stepAt(1, 7), raw, sizeof(raw));
             put<float>(b, stepAt(1, 7) + 12, kInf);
             put<float>(b, stepAt(1, 7) + 16, static_cast<float>(kNaN));
             put<float>(b, stepAt(1, 7) + 20, 0.0f);
             put<float>(b, stepAt(1, 7) + 24, 3.0f);
             // -100 stored as one byte in the note of step 8.
             b[stepAt(1, 8)] = static_cast<uint8_t>(-100);
             b[stepAt(1, 8) + 5] = 9;
             put<float>(b, stepAt(1, 8) + 12, -2.0f);
             put<float>(b, stepAt(1, 8) + 20, 1000.0f);
             put<float>(b, stepAt(1, 8) + 24, -kInf);
         }, true,
         [](const Loaded& l) {
             // Note 100 is held at 28; on 3, accent 2, slide 7 and lock 255 come back 1, 0, 1 and
             // 1, their low bits; ratchet 0 becomes 1; voicing 13, invert 6 and spread 5 come back
             // 1, 2 and 2, their remainders by 12, 4 and 3.
             const vk::Step& s = l.song->parts[1].steps[7];
             EXPECT_EQ(s.note, 28);
             EXPECT_EQ(s.on, 1);
             EXPECT_EQ(s.accent, 0);
             EXPECT_EQ(s.slide, 1);
             EXPECT_EQ(s.lock, 1);
             EXPECT_EQ(s.ratchet, 1);
             EXPECT_EQ(s.voicing, 1);
             EXPECT_EQ(s.invert, 2);
             EXPECT_EQ(s.spread, 2);
             // An infinite velocity and a NaN chance come back as the defaults 0.7 and 1; length 0
             // is raised to 0.1 and timing 3 is held at 0.5.
             EXPECT_EQ(s.velocity, 0.7f);
             EXPECT_EQ(s.chance, 1.0f);
             EXPECT_EQ(s.length, 0.1f);
             EXPECT_EQ(s.timing, 0.5f);
             // Note -100 is held at -28, ratchet 9 at 4, velocity -2 at 0 and length 1000 at 256;
             // an infinite negative timing comes back 0.
             const vk::Step& t = l.song->parts[1].steps[8];
             EXPECT_EQ(t.note, -28);
             EXPECT_EQ(t.ratchet, 4);
             EXPECT_EQ(t.velocity, 0.0f);
             EXPECT_EQ(t.length, 256.0f);
             EXPECT_EQ(t.timing, 0.0f);
         }},
        {"note count 0", [](Bytes& b) { setNoteCount(b, 0); }, true,
         [](const Loaded& l) {
             // A count of 0 leaves no notes, and an empty clip has 0 beats although the record
             // says 8.
             EXPECT_TRUE(l.clip.notes.empty());
             EXPECT_EQ(l.clip.beats, 0.0);
         }},
        {"note count -1", [](Bytes& b) { setNoteCount(b, -1); }, true,
         [](const Loaded& l) { EXPECT_TRUE(l.clip.notes.empty()); }},
        {"a clip of 8193 notes", [](Bytes& b) { appendNotes(b, 8190); setNoteCount(b, 8193); }, true,
         [](const Loaded& l) {
             // appendNotes adds 8190 to the 3, so all 8193 notes are really there; over the limit
             // the whole clip is dropped but the song still loads.
             EXPECT_TRUE(l.clip.notes.empty());
             EXPECT_EQ(l.clip.beats, 0.0);
         }},
        {"a clip of exactly 8192 notes", [](Bytes& b) { appendNotes(b, 8189); setNoteCount(b, 8192); }, true,
         [](const Loaded& l) { EXPECT_EQ(l.clip.notes.size(), 8192u); }},
        {"clip length not a number", [](Bytes& b) { put<double>(b, kClipAt, kNaN); }, true,
         [](const Loaded& l) { EXPECT_TRUE(l.clip.notes.empty()); }},
        {"clip length 2 is raised to a bar", [](Bytes& b) { put<double>(b, kClipAt, 2.0); }, true,
         [](const Loaded& l) { EXPECT_EQ(l.clip.beats, 4.0); }},
        {"bad notes are dropped, later ones still read", [](Bytes& b) {
             // Note 0 starts at -1 and note 1 gets a length of 0; both are dropped and note 2,
             // pitch 67, still reads.
             put<double>(b, noteAt(0), -1.0);
             put<double>(b, noteAt(1) + 8, 0.0);
         }, true,
         [](const Loaded& l) {
             ASSERT_EQ(l.clip.notes.size(), 1u);
             EXPECT_EQ(l.clip.notes[0].pitch, 67);
         }},
        {"note times not finite or overflowing", [](Bytes& b) {
             // A NaN start, a start and length of 1.5e308 whose sum overflows, and an infinite
             // length: all three notes go, and with none left the clip has 0 beats.
             put<double>(b, noteAt(0), kNaN);
             put<double>(b, noteAt(1), 1.5e308);
             put<double>(b, noteAt(1) + 8, 1.5e308);
             put<double>(b, noteAt(2) + 8, std::numeric_limits<double>::infinity());
         }, true,
         [](const Loaded& l) {
             EXPECT_TRUE(l.clip.notes.empty());
             EXPECT_EQ(l.clip.beats, 0.0);
         }},
        {"a note ending past the longest clip, a clip length of 1e300", [](Bytes& b) {
             // Note 0 ends at 1048577, one beat past 1048576; it is dropped, and the 1e300 length
             // comes back as 1048576.
             put<double>(b, kClipAt, 1e300);
             put<double>(b, noteAt(0), 1048575.0);
             put<double>(b, noteAt(0) + 8, 2.0);
         }, true,
         [](const Loaded& l) {
             EXPECT_EQ(l.clip.notes.size(), 2u);
             EXPECT_EQ(l.clip.beats, 1048576.0);
         }},
        {"pitches and velocities out of range", [](Bytes& b) {
             // Pitch 200 is held at 127 and -5 at 0, velocity 2 at 1; note 2 with a NaN velocity
             // is dropped, leaving two notes.
             put<int32_t>(b, noteAt(0) + 16, 200);
             put<int32_t>(b, noteAt(1) + 16, -5);
             put<float>(b, noteAt(1) + 20, 2.0f);
             put<float>(b, noteAt(2) + 20, static_cast<float>(kNaN));
         }, true,
         [](const Loaded& l) {
             ASSERT_EQ(l.clip.notes.size(), 2u);
             EXPECT_EQ(l.clip.notes[0].pitch, 127);
             EXPECT_EQ(l.clip.notes[1].pitch, 0);
             EXPECT_EQ(l.clip.notes[1].velocity, 1.0f);
         }},
        {"notes cut off mid-way", [](Bytes& b) { b.resize(noteAt(1) + 10); }, true,
         [](const Loaded& l) { EXPECT_EQ(l.clip.notes.size(), 1u); }},
        {"bytes after the last note", [](Bytes& b) { b.resize(b.size() + 100, 0xEE); }, true,
         [](const Loaded& l) { EXPECT_EQ(l.clip.notes.size(), 3u); }},
    };
    return rows;
}

TEST(SongRecord, SingleFieldMutations) {
    auto song = std::make_unique<vk::Song>();
    const Bytes valid = recordOf(*song, threeNotes(), 8.0);
    for (const Mutation& m : mutations()) {
        SCOPED_TRACE(m.name);
        // Each row edits its own copy of the valid record.
        Bytes b = valid;
        m.mutate(b);
        const Loaded l = load(b);
        ASSERT_EQ(l.song != nullptr, m.accepted);
        if (!m.accepted) {
            // A rejected load must leave the clip untouched, so the -123 marker set by load
            // survives.
            EXPECT_EQ(l.clip.beats, -123.0);
            continue;
        }
        m.check(l);
        // What was accepted writes out a record that reads back to the same song and clip.
        const Bytes again = recordOf(*l.song, l.clip.notes, l.clip.beats);
        const Loaded l2 = load(again);
        ASSERT_NE(l2.song, nullptr);
        EXPECT_EQ(recordOf(*l2.song, l2.clip.notes, l2.clip.beats), again);
    }
}

TEST(SongRecord, TruncationsLoadOrRejectWithoutReadingPastTheEnd) {
    auto song = std::make_unique<vk::Song>();
    song->bars = 8;
    const Bytes valid = recordOf(*song, threeNotes(), 8.0);
    // With 8 bars on the default grid each part has 128 steps: 152 + 3 x (56 + 3584) = 11072,
    // where the clip section starts.
    const size_t clipAt = 152 + 3 * (56 + 128 * 28);
    std::vector<size_t> cuts;
    // Every length up to 400 bytes, covering the header, harmony and first part header byte by
    // byte; past that, every 29th length.
    for (size_t n = 0; n <= valid.size(); n += n < 400 ? 1 : 29) cuts.push_back(n);
    // Lengths around the clip section: just before it, at it, after the length, after the count,
    // and one byte short of the full record.
    for (size_t edge : {clipAt - 1, clipAt, clipAt + 8, clipAt + 12, valid.size() - 1, valid.size()}) cuts.push_back(edge);
    for (size_t n : cuts) {
        // An exact-size copy, so any read past the cut falls outside the vector's data.
        const Bytes cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n));
        vk::ClipData clip;
        const bool accepted = vk::readSongRecord(cut.data(), cut.size(), clip) != nullptr;
        // Every cut before the clip section is rejected, and every cut from there on loads, since
        // damage to the clip only costs clip notes.
        ASSERT_EQ(accepted, n >= clipAt) << n;
    }
}

}  // namespace
