// The processor's side of MIDI files: a dropped file becomes the reference clip, and
// parts are written out for dragging onto a host track.
#include "plugin/midi_export.h"
#include "plugin/midi_import.h"
#include "plugin/processor.h"

bool VelkoraProcessor::loadClip(const juce::File& file) {
    vk::ClipData read;
    if (!vk::readMidiClip(file, read)) return false;

    const juce::ScopedLock state(stateLock);
    clip = std::move(read.notes);
    clipBeats = read.beats;
    clipName = read.name;
    // A clip in another key would pull every part that follows it off the song's
    // harmony, so the song moves to the clip's key instead.
    int32_t key = liveSong->key;
    int32_t scale = liveSong->scale;
    if (vk::clipChangesKey(clip, key, scale)) {
        editSong([key, scale](vk::Song& song) {
            song.key = key;
            song.scale = scale;
        });
    } else {
        afterEdit();
    }
    return true;
}

juce::String VelkoraProcessor::exportMidiClip(int part) {
    vk::PlayParams params;
    updatePlayParams(params);
    const juce::ScopedLock state(stateLock);
    return vk::exportMidiClip(*liveSong, params, part);
}
