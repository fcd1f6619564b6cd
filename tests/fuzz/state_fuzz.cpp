// Fuzzes loading a saved state. The first byte picks what the rest is taken as:
//   0: a state block as a host hands it to the processor
//   1: a song record, wrapped into a complete state block for the processor
//   2: a song record read on its own
// Whatever a load accepts must save again to a record that reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/song.h"
#include "plugin/processor.h"
#include "plugin/state.h"

namespace {

const juce::Identifier kParams("PARAMS");

juce::MemoryBlock recordOf(const vk::Song& song, const vk::ClipData& clip) {
    juce::MemoryBlock r;
    vk::writeSongRecord(song, clip.notes, clip.beats, r);
    return r;
}

// An accepted record, written again, reads back to exactly what was written.
void checkSettled(const vk::Song& song, const vk::ClipData& clip) {
    const juce::MemoryBlock once = recordOf(song, clip);
    vk::ClipData clip2;
    const auto song2 = vk::readSongRecord(once.getData(), once.getSize(), clip2);
    if (song2 == nullptr || recordOf(*song2, clip2) != once) std::abort();
}

// Made once and never destroyed: the fuzzer ends with exit(), and the framework's own
// statics may already be gone by the time ours would be.
VelkoraProcessor& processor() {
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new VelkoraProcessor();
    juce::ignoreUnused(juce);
    return *instance;
}

void loadBlock(const void* data, int size) {
    VelkoraProcessor& proc = processor();
    const int32_t changes = proc.songChangeCounter.load();
    proc.setStateInformation(data, size);
    if (proc.songChangeCounter.load() == changes) return;
    juce::MemoryBlock saved;
    proc.getStateInformation(saved);
    const juce::MemoryBlock record = vk::songRecordOfBlock(saved.getData(), static_cast<int>(saved.getSize()));
    vk::ClipData clip;
    const auto song = vk::readSongRecord(record.getData(), record.getSize(), clip);
    if (song == nullptr) std::abort();
    checkSettled(*song, clip);
    // What the processor saved loads back to itself unchanged.
    proc.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    juce::MemoryBlock again;
    proc.getStateInformation(again);
    if (vk::songRecordOfBlock(again.getData(), static_cast<int>(again.getSize())) != record) std::abort();
}

juce::MemoryBlock wrapRecord(const uint8_t* data, size_t size) {
    juce::ValueTree tree("VELKORA");
    tree.setProperty("selPart", 1, nullptr);
    tree.setProperty("clipName", "fuzz", nullptr);
    tree.setProperty("song", vk::packSongRecord(juce::MemoryBlock(data, size)), nullptr);
    tree.appendChild(juce::ValueTree(kParams), nullptr);
    juce::MemoryBlock block;
    vk::writeStateBlock(tree, block);
    return block;
}

void writeSeed(const juce::File& dir, const char* name, uint8_t mode, const juce::MemoryBlock& body) {
    juce::MemoryBlock seed(&mode, 1);
    seed.append(body.getData(), body.getSize());
    dir.getChildFile(name).replaceWithData(seed.getData(), seed.getSize());
}

// With VK_FUZZ_SEEDS set to a folder, writes valid inputs of every mode there and exits, so
// the fuzzer starts from states this system writes instead of from nothing.
void writeSeedsIfAsked() {
    const char* folder = std::getenv("VK_FUZZ_SEEDS");
    if (folder == nullptr) return;
    const juce::File dir(folder);
    dir.createDirectory();
    auto song = std::make_unique<vk::Song>();
    song->bars = 8;
    song->parts[0].grid = 0;
    song->parts[0].steps[3].on = 1;
    const vk::ClipData clip{{{0.0, 1.0, 60, 0.5f}, {2.0, 0.5, 67, 1.0f}}, 4.0, "seed"};
    const juce::MemoryBlock record = recordOf(*song, clip);
    juce::ValueTree params(kParams);
    juce::ValueTree param("PARAM");
    param.setProperty("id", "swing", nullptr);
    param.setProperty("value", 0.25, nullptr);
    params.appendChild(param, nullptr);
    juce::MemoryBlock block;
    vk::writeStateBlock(vk::buildStateTree(*song, clip, {1, 2, 3}, params), block);
    writeSeed(dir, "state", 0, block);
    writeSeed(dir, "wrapped", 1, record);
    writeSeed(dir, "record", 2, record);
    std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    writeSeedsIfAsked();
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 22)) return 0;
    const uint8_t mode = data[0] % 3;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    if (mode == 0) {
        loadBlock(body, static_cast<int>(n));
    } else if (mode == 1) {
        const juce::MemoryBlock block = wrapRecord(body, n);
        loadBlock(block.getData(), static_cast<int>(block.getSize()));
    } else {
        vk::ClipData clip;
        if (const auto song = vk::readSongRecord(body, n, clip)) checkSettled(*song, clip);
    }
    return 0;
}
