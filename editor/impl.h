// The editor's private object: the panel images, the controls, the help state, the file
// chooser, the display and the step bank. Every callback of every control captures this
// object without owning it; destroying it deletes the controls first.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "editor/drag_out.h"
#include "editor/editor.h"
#include "engine/song.h"

class VelkoraProcessor;

namespace vk::ui {
class Knob;
class Key;
class Rocker;
}  // namespace vk::ui

class VelkoraEditor::Impl {
public:
    // The dark strip: part header, summary lines, sequence roll and help column.
    class Display : public juce::Component {
    public:
        explicit Display(Impl* owner);
        ~Display() override;

        void mouseMove(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;

        // Moves the selected part's step knobs to the place of the song under x (editor
        // coordinates); only over the roll's width.
        void jumpToRollPosition(float x, float y);

        Impl* owner;

    private:
        void paintHeader(juce::Graphics&);
        void paintRoll(juce::Graphics&);
        void paintHelp(juce::Graphics&);

        // The roll's notes, drawn once per song version, selected part and pixel scale.
        struct NoteLayer;
        std::unique_ptr<NoteLayer> noteLayer;
    };

    // The page of sixteen step columns: LED, knob, number, key and lock mark.
    class StepBank : public juce::Component {
    public:
        explicit StepBank(Impl* owner);
        ~StepBank() override;

        void mouseMove(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseUp(const juce::MouseEvent&) override;
        void mouseDoubleClick(const juce::MouseEvent&) override;
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint(juce::Graphics&) override;

        // The step index shown in a column, or -1 for an empty column.
        int stepAt(int column) const;
        void setStepFlag(int step, int value);
        // The page and part actions of the NEXT, PREVIOUS, LOCK THESE, CLEAR THESE and
        // UNLOCK ALL keys.
        void pageNext();
        void pagePrev();
        void lockPage();
        void clearPage();
        void unlockAll();

        Impl* owner;
        juce::Image knobStrip;
        juce::Image ledOn;
        juce::Image ledOff;
        juce::Image keyImages[4];
        int pressedColumn = -1;
        int flagPaintValue = -1;
        int pressedKey = -1;
        float laneValueAtPress = 0.0f;
        bool pressInKnobRow = false;
    };

    // What the timer decided to repaint, counted so that its decisions can be checked.
    struct RepaintCounts {
        int editor = 0;
        int display = 0;
        int stepBank = 0;
    };

    Impl(VelkoraProcessor& processor, VelkoraEditor* editor);
    ~Impl();

    // Loads the face, places the display and the step bank, creates and wires every
    // control from the layout tables, then renders the label layer.
    void buildControls();
    void attachParameter(vk::ui::Knob& knob, std::function<juce::RangedAudioParameter*()> lookup,
                         std::function<juce::String()> valueText);
    void attachStepped(vk::ui::Knob& knob, int n, std::function<int()> get, std::function<void(int)> set,
                       std::function<juce::String()> valueText, int defaultIndex);
    // The click, lit-state, drag-out and hover behaviour of one key, by its id.
    void wireKey(vk::ui::Key& key);
    void renderLabelLayer();

    void setHelp(const juce::String& key, const juce::String& caption, std::function<juce::String()> valueText);
    void clearHelp();

    // The selected part, clamped to 0..2.
    int selectedPart() const;
    int stepsPerPage() const;
    int pageCount() const;
    int currentPage() const;

    // VOICING, INVERT and SPREAD (lanes 6..8) exist for the pad only.
    bool laneAvailable(int lane) const;
    int currentLane() const;
    int noteRange() const;
    float laneValue(const vk::Step& step, int lane) const;
    void setLaneValue(vk::Step& step, int lane, float v) const;
    int laneDetents(int lane) const;
    float laneDefault(int lane) const;
    juce::String noteText(const vk::Step& step) const;
    // The help line for step k in a lane; it reads the live song each time it is called.
    std::function<juce::String()> stepReadout(int step, int lane) const;

    void loadClipFromFile(const juce::File& file);
    // The clip zone's menu ("Choose a MIDI file...", "Remove the clip"), what a chosen item
    // does, and the callback the menu is shown with: it does nothing once the editor is gone.
    juce::PopupMenu clipMenu() const;
    void clipMenuResult(int itemId);
    std::function<void(int)> clipMenuCallback() const;
    // What a DRAG key calls: exports one part (0..2) or all three (-1) and hands the file
    // to `dragStart`, the framework's external drag.
    std::function<void()> makeDragOut(int part);

    // Any press on the panel, child controls included, ends what the own drag-out carried:
    // a drag holds the button down, so one whose end the system never reported is over.
    struct PressEndsDragOut : juce::MouseListener {
        explicit PressEndsDragOut(vk::CarriedFile& c) : carried(c) {}
        void mouseDown(const juce::MouseEvent&) override { carried.end(); }
        vk::CarriedFile& carried;
    };

    VelkoraProcessor& processor;
    VelkoraEditor* editor;
    juce::Image faceImage;
    juce::Image labelLayer;
    juce::OwnedArray<vk::ui::Knob> knobs;
    juce::OwnedArray<vk::ui::Rocker> rockers;
    juce::OwnedArray<vk::ui::Key> keys;
    juce::String helpKey;
    juce::String helpCaption;
    std::function<juce::String()> helpValueText;
    bool dirty = true;
    bool dragHover = false;
    int32_t lastChangeCount = -1;
    int32_t lastPlayStep = -2;
    std::unique_ptr<juce::FileChooser> chooser;
    vk::ExternalDragStart dragStart = vk::frameworkFileDrag;
    vk::CarriedFile carried;  // the file of the drag-out under way
    PressEndsDragOut pressEndsDragOut{carried};
    Display display;
    StepBank stepBank;
    RepaintCounts repaints;
    // The face and the label layer composed once at the display's pixel size: painting the
    // panel is then one opaque blit instead of two high-quality resamplings of 2800 x 1800.
    juce::Image backdrop;
    juce::Image backdropFace;
    juce::Image backdropLabels;
};
