// Fuzzes reading a reference clip from the bytes of a MIDI file, and the key checks a
// load runs on what was read. Whatever is accepted must be a clip the rest of the
// system can hold: at most kMaxClipNotes notes, finite and bounded times, whole bars.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/theory/key_detect.h"
#include "plugin/midi_import.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkClip(const vk::ClipData& clip) {
    check(!clip.notes.empty() && clip.notes.size() <= static_cast<size_t>(vk::kMaxClipNotes));
    check(clip.beats >= 4.0 && clip.beats <= vk::kMaxClipBeats && std::fmod(clip.beats, 4.0) == 0.0);
    for (const vk::TimedNote& n : clip.notes) {
        check(std::isfinite(n.start) && n.start >= 0.0 && n.start <= vk::kMaxClipBeats);
        check(std::isfinite(n.length) && n.length >= 0.05 && n.length <= vk::kMaxClipBeats);
        check(n.pitch >= 0 && n.pitch <= 127);
        check(n.velocity > 0.0f && n.velocity <= 1.0f);
    }
}

juce::MidiMessageSequence seedTrack(int channel, int firstPitch) {
    juce::MidiMessageSequence seq;
    for (int i = 0; i < 8; ++i) {
        auto on = juce::MidiMessage::noteOn(channel, firstPitch + i, static_cast<juce::uint8>(100));
        on.setTimeStamp(i * 240.0);
        seq.addEvent(on);
        // Every other note ends with a note-on of velocity 0, the last one never.
        auto off = i % 2 ? juce::MidiMessage::noteOn(channel, firstPitch + i, static_cast<juce::uint8>(0))
                         : juce::MidiMessage::noteOff(channel, firstPitch + i);
        off.setTimeStamp(i * 240.0 + 200.0);
        if (i < 7) seq.addEvent(off);
    }
    return seq;
}

// With VK_FUZZ_SEEDS set to a folder, writes a small two-track file there and exits,
// so the fuzzer starts from a MIDI file instead of from nothing.
void writeSeedsIfAsked() {
    const char* folder = std::getenv("VK_FUZZ_SEEDS");
    if (folder == nullptr) return;
    const juce::File dir(folder);
    dir.createDirectory();
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addTrack(seedTrack(1, 60));
    file.addTrack(seedTrack(10, 36));
    juce::MemoryOutputStream out;
    file.writeTo(out, 1);
    dir.getChildFile("two-tracks.mid").replaceWithData(out.getData(), out.getDataSize());
    std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    writeSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    juce::MemoryInputStream in(data, size, false);
    vk::ClipData clip;
    if (!vk::readMidiClip(in, clip)) {
        check(clip.notes.empty() && clip.beats == 0.0);
        return 0;
    }
    checkClip(clip);
    const float share = vk::inScaleFraction(clip.notes, data[0] % 12, data[size - 1] % 10);
    check(share >= 0.0f && share <= 1.0f);
    int32_t key = -1, scale = -1;
    if (vk::clipChangesKey(clip.notes, key, scale)) check(key >= 0 && key < 12 && (scale == 0 || scale == 1));
    return 0;
}
