// The help column's state and its table of explanations.
#include "editor/help.h"

#include "editor/impl.h"

namespace vk {

// The row order matters only for the last row, which helpTextFor returns by index as the fallback
// text, so it must stay last; the array length is fixed at kHelpRowCount (39), so a new row needs
// that count raised too.
const HelpRow helpTable[kHelpRowCount] = {
    {"key", "Tonic of the scale. All three parts move with it."},
    {"scale", "Every note stays inside this scale. Pentatonic scales take their chords from the parent scale."},
    {"length", "Length of the sequence. Making it longer composes the new bars and keeps the ones you have."},
    {"diceAll", "New harmony and three new parts written to fit each other."},
    {"part", "Selects the part that CHARACTER, REFERENCE, PLAY and STEPS work on."},
    {"grid", "Step size of this part. Changing it rewrites the part from its seed."},
    {"trait0", "How many notes. Turning a CHARACTER knob rewrites the part from its seed; locked steps stay."},
    {"trait1", "Melody and bass: how far the line travels. Pad: how often the chords change (on DICE)."},
    {"trait2", "How much the idea changes from phrase to phrase across the sequence."},
    {"trait3", "Cells and loops that do not fit the bar, so they drift against the beat."},
    {"trait4", "Pulls notes off the beat and pushes them ahead of the bar line."},
    {"trait5", "Pad: richer chords and wider voicings. On DICE it also steers which kind of pattern comes up."},
    {"trait6", "Loose timing and uneven velocity."},
    {"trait7", "Longer, tied notes. Slides overlap the next note so a mono synth glides."},
    {"dice", "New idea for this part. The CHARACTER knobs steer what kind of pattern comes up."},
    {"vary", "Same idea, developed differently."},
    {"follow",
     "FREE: use the shared harmony. MELODY, BASS, PAD or CLIP: read that part's harmony, play in its gaps and "
     "keep out of its register. Applies on DICE."},
    {"drop", "Drop a MIDI file here, or click to choose one. Set FOLLOW to CLIP and press DICE."},
    {"out", "Which parts this instance plays. Melody, bass and pad go out on MIDI channels 1, 2 and 3."},
    {"link", "Linked instances share one song. In Live: one instance per track, each with OUT on a different part."},
    {"drag", "Drag onto a track to drop it there as a MIDI clip."},
    {"oct", "Octave of this part."},
    {"gate", "Scales every note length of this part."},
    {"vel", "Overall velocity of this part."},
    {"chance", "Scales every step's chance. Lower it and the part thins out differently on each pass."},
    {"accent", "How much louder accented steps play."},
    {"mute", "Mutes this part."},
    {"swing", "Delays every second 1/8 or 1/16 step. All parts."},
    {"transpose", "Moves everything up or down in semitones. All parts."},
    {"shift", "Moves everything up or down by steps of the scale, so it stays in key. All parts."},
    {"lane", "Chooses what the sixteen knobs edit on each step."},
    {"flag",
     "Chooses what the sixteen keys switch on each step. Locked steps survive DICE, VARY and the CHARACTER knobs."},
    {"page", "Moves the sixteen knobs along the sequence. You can also click the display."},
    {"lockBar", "Locks or unlocks every step now on the knobs."},
    {"clearBar", "Switches off every unlocked step now on the knobs."},
    {"unlockAll", "Unlocks every step of this part."},
    {"roll",
     "The whole sequence. Selected part in colour, the others dimmed. Click to bring that place onto the knobs."},
    {"step", "Drag a knob up or down. Double-click resets it. Click a key to switch the step."},
    {"", "Point at a control to see what it does. DICE ALL writes a new sequence. Drag knobs up and down; "
         "double-click to reset."},
};

// Looks a key up with a linear search over the table, after folding numbered or directional
// control ids onto a shared row.
const char* helpTextFor(const juce::String& key) {
    juce::String k = key;
    // None of the five prefixes begins another, so at most one rewrite happens: "lane3" becomes
    // "lane", and "pagePrev" and "pageNext" both become "page". Keys such as "diceAll" are not
    // folded, because "dice" is not in this list.
    for (const char* prefix : {"part", "drag", "lane", "flag", "page"})
        if (k.startsWith(prefix)) k = prefix;
    // Exact comparison, so "dice" and "diceAll" each find only their own row.
    for (const auto& row : helpTable)
        if (k == row.key) return row.text;
    // An unknown key, such as an id no row serves, gets the general instructions from the final
    // row.
    return helpTable[kHelpRowCount - 1].text;
}

}  // namespace vk

// Stores what the help column shows for the control under the pointer; `valueText` may be empty,
// as wireKey passes for keys.
void VelkoraEditor::Impl::setHelp(const juce::String& key, const juce::String& caption,
                                  std::function<juce::String()> valueText) {
    helpKey = key;
    helpCaption = caption;
    helpValueText = std::move(valueText);
    // Setting dirty makes the next timer tick repaint the display, the step bank and the whole
    // editor, so the new help appears within one 33 ms poll.
    dirty = true;
}

void VelkoraEditor::Impl::clearHelp() {
    helpKey = juce::String();
    helpCaption = juce::String();
    // Dropping the callback also releases whatever it captured, so a value read-out no longer runs
    // once the pointer has left its control.
    helpValueText = nullptr;
    // As in setHelp, the cleared text shows on the next timer tick rather than at once.
    dirty = true;
}
