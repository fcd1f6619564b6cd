// The saved state: what the host stores with its project and hands back on load.
//
// Four layers, outermost first: the framework's XML-to-binary container, the XML tree
// "VELKORA" with the selection and the host parameters, the "song" attribute (base-64
// of a zlib stream) and the binary song record with the reference clip. Every width and
// order here is a file format that later builds must keep reading.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/song.h"
#include "engine/theory/pitch.h"

namespace vk {

constexpr int32_t kRecordMagic = ('V' << 24) | ('L' << 16) | ('K' << 8) | 'R';
constexpr int32_t kRecordVersion = 1;
constexpr int32_t kStoredStepSize = 28;
constexpr int32_t kMaxClipNotes = 8192;
constexpr size_t kRecordHeaderBytes = 152;  // magic .. chordQuality
constexpr size_t kPartHeaderBytes = 56;     // grid .. step count
constexpr size_t kStoredNoteBytes = 24;
constexpr size_t kMaxRecordBytes = 0x800000;  // inflated bytes ever read from the "song" attribute

// The editor's selection as the state stores it.
struct Selection {
    int32_t part = 0;
    int32_t lane = 0;
    int32_t flagMode = 0;
};

// The reference clip: notes in reading order, length in beats (0 = none) and name.
struct ClipData {
    std::vector<TimedNote> notes;
    double beats = 0.0;
    juce::String name;
};

// The song record with the clip's notes and length appended.
void writeSongRecord(const Song& song, const std::vector<TimedNote>& clip, double clipBeats,
                     juce::MemoryBlock& record);

// Parses a record into a fresh default song. Null when the record fails a structural check;
// otherwise `clip` receives the surviving notes and their length (at least four beats and
// no more than the longest clip a MIDI file gives, or 0 when no note survived); `clip.name`
// is left alone.
std::unique_ptr<Song> readSongRecord(const void* data, size_t size, ClipData& clip);

// The "song" attribute's text: base-64 of the zlib-compressed record.
juce::String packSongRecord(const juce::MemoryBlock& record);

// Decodes and inflates the attribute. False when the text does not decode to at least
// 16 bytes; otherwise `record` holds the inflated bytes (possibly short or empty).
bool unpackSongRecord(const juce::String& text, juce::MemoryBlock& record);

// The byte count a base-64 text announces before its dot, or -1 when that count is no plain
// number or more than the text after the dot, or the record's limits, can hold.
int64_t checkedBase64Size(const juce::String& text);

// The tree "VELKORA" with the selection, the clip name, the packed song and `params`
// (the parameter tree's copy) as its only child.
juce::ValueTree buildStateTree(const Song& song, const ClipData& clip, const Selection& selection,
                               const juce::ValueTree& params);

// What a loaded tree asks the processor to apply.
struct RestoredState {
    bool recognised = false;     // the root is "VELKORA"; nothing else applies otherwise
    juce::ValueTree params;      // deep copy of the parameter child; invalid when there is none
    Selection selection;         // clamped to the table ranges
    std::unique_ptr<Song> song;  // null when the record is missing or rejected
    ClipData clip;               // meaningful only with a song
};

RestoredState readStateTree(const juce::ValueTree& tree, const juce::Identifier& paramsType);

// The framework's binary container around the tree's XML.
void writeStateBlock(const juce::ValueTree& tree, juce::MemoryBlock& block);

// Unpacks a container; an invalid tree when the bytes are no container or no XML.
juce::ValueTree readStateBlock(const void* data, int size);

// The decompressed song record inside a state block, for comparing two states without
// depending on the compressor's exact output. Empty when there is none.
juce::MemoryBlock songRecordOfBlock(const void* data, int size);

}  // namespace vk
