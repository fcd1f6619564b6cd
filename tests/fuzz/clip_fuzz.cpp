// Fuzzes loading a reference clip from a file of arbitrary bytes, as a drop on the
// editor does. Whatever is accepted must be a clip the rest of the system can hold (at
// most kMaxClipNotes notes, finite and bounded times, whole bars) with the song in a
// valid key; whatever is refused must leave the clip, its name and the song as they were.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plugin/midi_import.h"
#include "plugin/processor.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkClip(const std::vector<vk::TimedNote>& notes, double beats) {
    check(!notes.empty() && notes.size() <= static_cast<size_t>(vk::kMaxClipNotes));
    check(beats >= 4.0 && beats <= vk::kMaxClipBeats && std::fmod(beats, 4.0) == 0.0);
    for (const vk::TimedNote& n : notes) {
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
    {
        const juce::File dir(folder);
        dir.createDirectory();
        juce::MidiFile file;
        file.setTicksPerQuarterNote(480);
        file.addTrack(seedTrack(1, 60));
        file.addTrack(seedTrack(10, 36));
        juce::MemoryOutputStream out;
        file.writeTo(out, 1);
        dir.getChildFile("two-tracks.mid").replaceWithData(out.getData(), out.getDataSize());
    }  // everything freed before the exit, which unwinds nothing
    std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    writeSeedsIfAsked();
    return 0;
}

namespace {

struct Host {
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VelkoraProcessor> proc = std::make_unique<VelkoraProcessor>();
    std::unique_ptr<vk::Song> before = std::make_unique<vk::Song>();  // reused: songs are big
    juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("vk-clip-fuzz-" + juce::String(juce::Time::currentTimeMillis()) + ".mid");
    ~Host() { file.deleteFile(); }
};

Host& host() {
    static Host h;
    return h;
}

bool sameNotes(const std::vector<vk::TimedNote>& a, const std::vector<vk::TimedNote>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(vk::TimedNote)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Host& h = host();
    VelkoraProcessor& proc = *h.proc;
    // Plain stdio: the framework's stream syncs the disk on every close.
    std::FILE* out = std::fopen(h.file.getFullPathName().toRawUTF8(), "wb");
    if (out == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written) return 0;

    vk::Song& before = *h.before;
    before = proc.song();
    const std::vector<vk::TimedNote> oldClip = proc.clip;
    const double oldBeats = proc.clipBeats;
    const juce::String oldName = proc.clipName;
    const int32_t version = proc.songVersion.load();
    if (!proc.loadClip(h.file)) {
        check(sameNotes(proc.clip, oldClip) && proc.clipBeats == oldBeats && proc.clipName == oldName);
        check(proc.songVersion.load() == version && std::memcmp(&before, &proc.song(), sizeof(vk::Song)) == 0);
        return 0;
    }
    checkClip(proc.clip, proc.clipBeats);
    check(proc.clipName == h.file.getFileNameWithoutExtension());
    check(proc.song().key >= 0 && proc.song().key < 12 && proc.song().scale >= 0 && proc.song().scale < 10);
    // The key moves in one commit or not at all.
    const int32_t commits = proc.songVersion.load() - version;
    check(commits == 0 || commits == 1);
    if (commits == 0) check(proc.song().key == before.key && proc.song().scale == before.scale);
    return 0;
}
