// The editor's own paint (face, label layer, PLAY caption, clip zone, bar read-out), the
// reference clip zone's help and menu, the file chooser, the editor-wide MIDI file drop
// and the DRAG keys' drag-out.
#include "editor/display_model.h"
#include "editor/drag_out.h"
#include "editor/impl.h"
#include "editor/layout.h"
#include "editor/ui/draw.h"
#include "editor/ui/fonts.h"
#include "engine/theory/scales.h"
#include "plugin/processor.h"

namespace {

using Impl = VelkoraEditor::Impl;
namespace layout = vk::layout;

constexpr int kChooseItem = 1;
constexpr int kRemoveItem = 2;

bool isMidiName(const juce::String& name) {
    return name.endsWithIgnoreCase(".mid") || name.endsWithIgnoreCase(".midi");
}

// The clip's name as the help column shows it, read when the column paints.
std::function<juce::String()> clipNameText(VelkoraProcessor& proc) {
    return [&proc] {
        const juce::ScopedLock state(proc.stateLock);
        return proc.clipName;
    };
}

void openChooser(Impl& s) {
    juce::Component::SafePointer<VelkoraEditor> safe(s.editor);
    // Replacing the chooser deletes the previous one, which cancels it if it is still open.
    s.chooser = std::make_unique<juce::FileChooser>("Choose a MIDI file", juce::File(), "*.mid;*.midi");
    s.chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                           [safe](const juce::FileChooser& chooser) {
                               auto* editor = safe.getComponent();
                               const juce::File result = chooser.getResult();
                               // Cancelled: no file at all. Anything named goes through the load,
                               // which reports a file it cannot read.
                               if (editor == nullptr || result == juce::File()) return;
                               editor->state().loadClipFromFile(result);
                           });
}

}  // namespace

void VelkoraEditor::paint(juce::Graphics& g) {
    Impl& s = *impl;
    const juce::ScopedLock state(s.processor.stateLock);
    const auto panel = getLocalBounds().toFloat();
    const int part = s.selectedPart();
    const juce::Colour cream(layout::palette.creamInk);

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::jlimit(1, 16384, juce::roundToInt(panel.getWidth() * scale));
    const int h = juce::jlimit(1, 16384, juce::roundToInt(panel.getHeight() * scale));
    if (s.backdrop.getWidth() != w || s.backdrop.getHeight() != h ||
        s.backdropFace.getPixelData() != s.faceImage.getPixelData() ||
        s.backdropLabels.getPixelData() != s.labelLayer.getPixelData()) {
        s.backdrop = juce::Image(juce::Image::RGB, w, h, false);
        s.backdropFace = s.faceImage;
        s.backdropLabels = s.labelLayer;
        juce::Graphics b(s.backdrop);
        // An opaque editor must cover every pixel, face image or not.
        b.fillAll(juce::Colour(0xFF141517));
        b.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        const juce::Rectangle<float> all(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
        if (s.faceImage.isValid()) b.drawImage(s.faceImage, all);
        if (s.labelLayer.isValid()) b.drawImage(s.labelLayer, all);
    }
    g.drawImage(s.backdrop, panel.getX(), panel.getY(), panel.getWidth(), panel.getHeight(), 0, 0, w, h);

    // The PLAY knobs act on the selected part only.
    g.setColour(cream);
    g.setFont(vk::ui::boldFont(10.2f));
    vk::ui::drawSpacedText(g, juce::String(layout::partNames[part]) + " ONLY", {30.0f, 504.0f, 316.0f, 13.0f},
                           juce::Justification::centred, 0.2f);

    const auto zone = layout::kClipZone.rect().toFloat();
    if (s.dragHover) {
        g.setColour(cream.withAlpha(static_cast<juce::uint8>(36)));
        g.fillRoundedRectangle(zone, 4.0f);
    }
    const bool noClip = s.processor.clip.empty();
    const juce::Colour zoneInk = noClip ? cream.withAlpha(static_cast<juce::uint8>(178))
                                        : juce::Colour(layout::palette.padColour);
    g.setColour(zoneInk);
    g.setFont(vk::ui::boldFont(9.6f));
    if (noClip) {
        vk::ui::drawSpacedText(g, "DROP MIDI", zone.withY(228.0f).withHeight(26.0f), juce::Justification::centred, 0.2f);
        vk::ui::drawSpacedText(g, "CLIP HERE", zone.withY(244.0f).withHeight(32.0f), juce::Justification::centred, 0.2f);
    } else {
        vk::ui::drawSpacedText(g, "CLIP", zone.withY(226.0f).withHeight(26.0f), juce::Justification::centred, 0.2f);
        g.setFont(vk::ui::mediumFont(10.0f));
        g.drawFittedText(s.processor.clipName, {1014, 248, 136, 30}, juce::Justification::centred, 2, 0.8f);
    }

    // The bar in which the step bank's page begins.
    const int stepsPerBar = vk::gridSteps(s.processor.liveSong->parts[part].grid);
    g.setColour(cream);
    g.setFont(vk::ui::boldFont(10.4f));
    vk::ui::drawSpacedText(g, "BAR " + juce::String(vk::pageStartBar(s.currentPage(), s.stepsPerPage(), stepsPerBar)),
                           {1262.0f, 508.0f, 56.0f, 30.0f}, juce::Justification::centred, 0.1f);
}

void VelkoraEditor::mouseMove(const juce::MouseEvent& e) {
    Impl& s = *impl;
    const juce::ScopedLock state(s.processor.stateLock);
    const bool inZone = layout::kClipZone.contains(e.position.x, e.position.y);
    if (inZone && s.helpKey != "drop")
        s.setHelp("drop", "REFERENCE CLIP", clipNameText(s.processor));
    else if (!inZone && s.helpKey == "drop")
        s.clearHelp();
}

void VelkoraEditor::mouseDown(const juce::MouseEvent& e) {
    Impl& s = *impl;
    if (!layout::kClipZone.contains(e.position.x, e.position.y)) return;
    // The menu reads the clip under the state lock; the window opens without holding it.
    const auto area = localAreaToGlobal(layout::kClipZone.rect());
    s.clipMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(area),
                               s.clipMenuCallback());
}

juce::PopupMenu Impl::clipMenu() const {
    const juce::ScopedLock state(processor.stateLock);
    juce::PopupMenu menu;
    menu.addItem(kChooseItem, "Choose a MIDI file...");
    menu.addItem(kRemoveItem, "Remove the clip", !processor.clip.empty());
    return menu;
}

std::function<void(int)> Impl::clipMenuCallback() const {
    // The menu outlives a click: the host may close the editor before an item is chosen.
    juce::Component::SafePointer<VelkoraEditor> safe(editor);
    return [safe](int itemId) {
        if (auto* e = safe.getComponent()) e->state().clipMenuResult(itemId);
    };
}

void Impl::clipMenuResult(int itemId) {
    if (itemId == kChooseItem) {
        openChooser(*this);
    } else if (itemId == kRemoveItem) {
        const juce::ScopedLock state(processor.stateLock);
        // Follow modes stay: a part set to CLIP composes without a clip until another arrives.
        processor.clearClip();
        dirty = true;
        editor->repaint();
    }
}

bool VelkoraEditor::isInterestedInFileDrag(const juce::StringArray& files) {
    for (const auto& name : files)
        if (isMidiName(name)) return true;
    return false;
}

void VelkoraEditor::fileDragEnter(const juce::StringArray&, int, int) {
    impl->dragHover = true;
    repaint();
}

void VelkoraEditor::fileDragExit(const juce::StringArray&) {
    impl->dragHover = false;
    repaint();
}

void VelkoraEditor::filesDropped(const juce::StringArray& files, int, int) {
    Impl& s = *impl;
    const juce::ScopedLock state(s.processor.stateLock);
    s.dragHover = false;
    // The own drag-out let go over the panel: the user gave the drag up.
    if (!s.carried.isAmong(files))
        for (const auto& name : files)
            if (isMidiName(name)) {
                s.loadClipFromFile(vk::droppedFile(name));
                break;
            }
    repaint();
}

void Impl::loadClipFromFile(const juce::File& file) {
    const juce::ScopedLock state(processor.stateLock);
    // A folder named like a MIDI file, a file removed meanwhile or one we may not read is
    // refused before the reader sees it.
    const bool ok = file.existsAsFile() && file.hasReadAccess() && processor.loadClip(file);
    if (ok) {
        const int p = selectedPart();
        // A commit of its own after the load's, so a linked hub sees the clip, then the mode.
        processor.editSong([p](vk::Song& song) { song.parts[p].follow = vk::kFollowClip; });
        dirty = true;
        setHelp("drop", "CLIP LOADED", clipNameText(processor));
    } else {
        setHelp("drop", "NOT A MIDI FILE", {});
    }
    editor->repaint();
}

std::function<void()> Impl::makeDragOut(int part) {
    auto start = [this](const juce::StringArray& names, std::function<void()> ended) {
        return dragStart && dragStart(names, std::move(ended));
    };
    return vk::makeDragOut(processor, part, start, carried);
}
