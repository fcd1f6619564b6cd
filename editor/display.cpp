// The dark strip across the panel: the selected part's name and summary, the sequence roll
// of all three parts over the whole song, and the help column. It keeps no song data of its
// own; every paint reads the live song afresh.
#include <array>
#include <vector>

#include "editor/display_model.h"
#include "editor/help.h"
#include "editor/impl.h"
#include "editor/layout.h"
#include "editor/ui/draw.h"
#include "editor/ui/fonts.h"
#include "engine/theory/pitch.h"
#include "engine/theory/scales.h"
#include "plugin/processor.h"

namespace {

using Display = VelkoraEditor::Impl::Display;
namespace layout = vk::layout;

// The three columns, in editor coordinates.
constexpr layout::Area kHeader{56, 338, 190, 114};
constexpr layout::Area kRoll{258, 338, 836, 114};
constexpr layout::Area kHelp{1108, 338, 240, 114};
// A press counts over the roll's width anywhere from a little above to a little below the
// display, so its top and bottom edges move the knobs too.
constexpr float kJumpTop = 318.0f;
constexpr float kJumpBottom = 472.0f;
constexpr float kNoteArea = 106.0f;  // the roll's height less 4 px of room above and below

juce::Colour withAlpha(juce::uint32 argb, int alpha) {
    return juce::Colour(argb).withAlpha(static_cast<juce::uint8>(alpha));
}

juce::uint32 partColour(int part) {
    const juce::uint32 colours[vk::kPartCount] = {layout::palette.melodyColour, layout::palette.bassColour,
                                                  layout::palette.padColour};
    return colours[vk::clampInt(part, 0, vk::kPartCount - 1)];
}

// Everything a paint of the roll needs about the selected part and the song's length.
struct RollFrame {
    int part;
    int bars;
    int stepsPerBar;
    int total;
    int pageStart;
    int perPage;
};

RollFrame rollFrame(const VelkoraEditor::Impl& s) {
    const vk::Song& song = *s.processor.liveSong;
    RollFrame f{};
    f.part = s.selectedPart();
    f.bars = vk::clampInt(song.bars, 1, vk::kMaxBars);
    f.stepsPerBar = vk::gridSteps(song.parts[f.part].grid);
    f.total = f.stepsPerBar * f.bars;
    f.perPage = s.stepsPerPage();
    f.pageStart = s.currentPage() * f.perPage;
    return f;
}

// The three parts' notes over the roll, the selected part last so it stays on top where
// parts overlap, the others dimmed.
void paintNotes(juce::Graphics& g, const vk::Song& song, int part, int bars) {
    std::array<std::vector<vk::TimedNote>, vk::kPartCount> notes;
    for (int p = 0; p < vk::kPartCount; ++p) vk::collectPartNotes(song, p, notes[static_cast<size_t>(p)]);
    const vk::PitchWindow window = vk::pitchWindow(notes);
    const float q = static_cast<float>(window.hi - window.lo);
    const float left = static_cast<float>(kRoll.x);
    const float width = static_cast<float>(kRoll.w);
    const float bottom = static_cast<float>(kRoll.y + kRoll.h);
    const float songBeats = static_cast<float>(bars) * 4.0f;
    const float nh = juce::jlimit(1.6f, 4.0f, kNoteArea / (q + 1.0f));
    auto draw = [&](int p, int alpha) {
        g.setColour(withAlpha(partColour(p), alpha));
        for (const vk::TimedNote& n : notes[static_cast<size_t>(p)]) {
            const float x = left + static_cast<float>(n.start) / songBeats * width;
            const float y = bottom - 4.0f - static_cast<float>(n.pitch - window.lo) * kNoteArea / q - nh / 2.0f;
            const float w = juce::jmin(left + width - x,
                                       juce::jmax(static_cast<float>(n.length) / songBeats * width - 0.5f, 1.5f));
            g.fillRect(x, y, w, nh);
        }
    };
    for (int p = 0; p < vk::kPartCount; ++p)
        if (p != part) draw(p, 66);
    draw(part, 242);
}

}  // namespace

// On a dense song the roll holds thousands of notes, far more than the rest of the display
// costs to draw, while playing only the position marker moves. The notes are drawn into this
// layer when the song, the selected part or the pixel scale changes and composited in their
// place between the page window and the marker; the pixels are those of drawing them there.
struct Display::NoteLayer {
    juce::Image image;
    int32_t songVersion = -1;
    int part = -1;
    float scale = 0.0f;
};

Display::Display(VelkoraEditor::Impl* o) : owner(o), noteLayer(std::make_unique<NoteLayer>()) {}
Display::~Display() = default;

void Display::mouseMove(const juce::MouseEvent& e) {
    const auto at = e.position + getPosition().toFloat();
    const juce::ScopedLock state(owner->processor.stateLock);
    if (kRoll.contains(at.x, at.y)) owner->setHelp("roll", "SEQUENCE", {});
}

void Display::mouseExit(const juce::MouseEvent&) { owner->clearHelp(); }

void Display::mouseDown(const juce::MouseEvent& e) {
    const auto at = e.position + getPosition().toFloat();
    jumpToRollPosition(at.x, at.y);
}

void Display::mouseDrag(const juce::MouseEvent& e) { mouseDown(e); }

void Display::jumpToRollPosition(float x, float y) {
    const float left = static_cast<float>(kRoll.x);
    if (!(x >= left && x < left + static_cast<float>(kRoll.w) && y >= kJumpTop && y < kJumpBottom)) return;
    const juce::ScopedLock state(owner->processor.stateLock);
    const RollFrame f = rollFrame(*owner);
    const float at = juce::jlimit(0.0f, 0.9999f, (x - left) / static_cast<float>(kRoll.w));
    const int step = static_cast<int>(static_cast<float>(f.total) * at);
    const int page = juce::jlimit(0, owner->pageCount() - 1, step / juce::jmax(1, f.perPage));
    owner->processor.knobPage[f.part] = page;
    owner->dirty = true;
}

void Display::paint(juce::Graphics& g) {
    const juce::ScopedLock state(owner->processor.stateLock);
    // Everything below is laid out in editor coordinates.
    g.setOrigin(-getPosition());
    paintHeader(g);
    paintRoll(g);
    paintHelp(g);
}

void Display::paintHeader(juce::Graphics& g) {
    const auto& s = *owner;
    const vk::Song& song = *s.processor.liveSong;
    const int part = s.selectedPart();
    const auto area = kHeader.rect().toFloat();

    g.setColour(juce::Colour(partColour(part)));
    g.setFont(vk::ui::boldFont(19.0f));
    vk::ui::drawSpacedText(g, layout::partNames[part], area.withHeight(26.0f), juce::Justification::centredLeft, 0.14f);

    g.setColour(withAlpha(layout::palette.creamInk, 219));
    g.setFont(vk::ui::mediumFont(11.5f));
    const int perPage = s.stepsPerPage();
    const auto lines = vk::summaryLines(song, part, s.processor.clip.empty(), s.currentPage() * perPage, perPage);
    const float lineTops[4] = {364.0f, 383.0f, 402.0f, 421.0f};
    for (int i = 0; i < 4; ++i)
        vk::ui::drawSpacedText(g, lines[static_cast<size_t>(i)], {area.getX(), lineTops[i], area.getWidth(), 19.0f},
                               juce::Justification::centredLeft, 0.06f);
}

void Display::paintRoll(juce::Graphics& g) {
    const auto& s = *owner;
    const vk::Song& song = *s.processor.liveSong;
    const RollFrame f = rollFrame(s);
    const float left = static_cast<float>(kRoll.x);
    const float top = static_cast<float>(kRoll.y);
    const float width = static_cast<float>(kRoll.w);
    const float height = static_cast<float>(kRoll.h);

    g.setColour(juce::Colour(0xFF0A0B0D));
    g.fillRoundedRectangle(kRoll.rect().toFloat(), 3.0f);

    // Every fourth bar line is brighter, so phrases of four bars read at a glance.
    for (int i = 0; i <= f.bars; ++i) {
        g.setColour(withAlpha(layout::palette.creamInk, i % 4 == 0 ? 41 : 13));
        g.fillRect(left + static_cast<float>(i) * width / static_cast<float>(f.bars), top, 1.0f, height);
    }

    const vk::RollSpan page = vk::pageWindow(f.pageStart, f.perPage, f.total, width);
    const juce::Rectangle<float> pageArea(left + page.x, top, page.width, height);
    g.setColour(withAlpha(partColour(f.part), 41));
    g.fillRect(pageArea);

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    NoteLayer& layer = *noteLayer;
    const int32_t version = s.processor.songVersion.load();
    if (layer.songVersion != version || layer.part != f.part || layer.scale != scale) {
        layer.songVersion = version;
        layer.part = f.part;
        layer.scale = scale;
        layer.image = juce::Image(juce::Image::ARGB, juce::roundToInt(width * scale),
                                  juce::roundToInt(height * scale), true, juce::SoftwareImageType());
        juce::Graphics lg(layer.image);
        lg.addTransform(juce::AffineTransform::scale(scale).translated(-left * scale, -top * scale));
        paintNotes(lg, song, f.part, f.bars);
    }
    g.setOpacity(1.0f);  // an image is drawn at the current colour's opacity
    g.drawImage(layer.image, kRoll.rect().toFloat());

    const int32_t playing = s.processor.player.playStep[f.part].load(std::memory_order_relaxed);
    if (playing >= 0) {
        g.setColour(withAlpha(layout::palette.creamInk, 217));
        g.fillRect(left + static_cast<float>(playing) * width / static_cast<float>(f.total), top, 1.5f, height);
    }

    g.setColour(withAlpha(partColour(f.part), 204));
    g.drawRect(pageArea, 1.0f);
}

void Display::paintHelp(juce::Graphics& g) {
    const auto& s = *owner;
    const auto column = kHelp.rect().toFloat();
    const juce::uint32 colour = partColour(s.selectedPart());

    g.setColour(juce::Colour(layout::palette.creamInk));
    g.setFont(vk::ui::boldFont(12.5f));
    const juce::String caption = s.helpCaption.isEmpty() ? juce::String("VELKORA") : s.helpCaption;
    vk::ui::drawSpacedText(g, caption, column.withHeight(18.0f), juce::Justification::centredLeft, 0.14f);

    const juce::String value = s.helpValueText ? s.helpValueText() : juce::String();
    const bool hasValue = value.isNotEmpty();
    if (hasValue) {
        g.setColour(juce::Colour(colour));
        g.setFont(vk::ui::boldFont(12.5f));
        vk::ui::drawSpacedText(g, value, {column.getX(), 356.0f, column.getWidth(), 18.0f},
                               juce::Justification::centredLeft, 0.06f);
    }

    g.setColour(withAlpha(layout::palette.creamInk, 189));
    g.setFont(vk::ui::mediumFont(11.0f));
    const juce::Rectangle<int> text = hasValue ? juce::Rectangle<int>(1108, 374, 240, 78)
                                               : juce::Rectangle<int>(1108, 356, 240, 96);
    g.drawFittedText(vk::helpTextFor(s.helpKey), text, juce::Justification::topLeft, 6, 0.9f);
}
