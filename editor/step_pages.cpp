// Pages of step knobs: how many steps a page holds, which page is shown, which step a
// column shows, and the page and part actions of the keys around the bank.
#include "editor/impl.h"
#include "engine/theory/scales.h"
#include "plugin/processor.h"

namespace {

using Impl = VelkoraEditor::Impl;

// Steps of a part the song uses: its grid's steps per bar over the song's bars.
int stepsInUse(const vk::Song& song, int part) {
    const int total = vk::gridSteps(song.parts[part].grid) * vk::clampInt(song.bars, 0, vk::kMaxBars);
    return juce::jmin(total, vk::kMaxSteps);
}

// A page is a whole number of beats: two bars of 1/8, one bar of 1/8 TRIPLET or 1/16, half a
// bar of 1/16 TRIPLET or 1/32. Triplet pages leave the last four columns empty.
constexpr int kTripletPage = 12;
constexpr int kStraightPage = 16;

}  // namespace

int Impl::stepsPerPage() const {
    const juce::ScopedLock state(processor.stateLock);
    const int grid = vk::clampInt(processor.liveSong->parts[selectedPart()].grid, 0, vk::kGridCount - 1);
    return grid == 1 || grid == 3 ? kTripletPage : kStraightPage;
}

int Impl::pageCount() const {
    const juce::ScopedLock state(processor.stateLock);
    const int perPage = stepsPerPage();
    const int total = stepsInUse(*processor.liveSong, selectedPart());
    return juce::jmax(1, (total + perPage - 1) / perPage);
}

int Impl::currentPage() const {
    const juce::ScopedLock state(processor.stateLock);
    // The page may have stopped existing when the song or the grid became shorter.
    return vk::clampInt(processor.knobPage[selectedPart()], 0, pageCount() - 1);
}

using StepBank = VelkoraEditor::Impl::StepBank;

int StepBank::stepAt(int column) const {
    const juce::ScopedLock state(owner->processor.stateLock);
    const int perPage = owner->stepsPerPage();
    if (column < 0 || column >= perPage) return -1;
    const int step = column + owner->currentPage() * perPage;
    return step < stepsInUse(*owner->processor.liveSong, owner->selectedPart()) ? step : -1;
}

// Paging is navigation, not song data: it writes the selection directly, without an edit.
void StepBank::pageNext() {
    const juce::ScopedLock state(owner->processor.stateLock);
    owner->processor.knobPage[owner->selectedPart()] =
        vk::clampInt(owner->currentPage() + 1, 0, owner->pageCount() - 1);
    owner->dirty = true;
}

void StepBank::pagePrev() {
    const juce::ScopedLock state(owner->processor.stateLock);
    owner->processor.knobPage[owner->selectedPart()] =
        vk::clampInt(owner->currentPage() - 1, 0, owner->pageCount() - 1);
    owner->dirty = true;
}

namespace {

struct PageRange {
    int part, start, end;
};

PageRange shownPage(const Impl& impl) {
    const int p = impl.selectedPart();
    const int start = impl.currentPage() * impl.stepsPerPage();
    const int end = juce::jmin(start + impl.stepsPerPage(), stepsInUse(*impl.processor.liveSong, p));
    return {p, start, end};
}

}  // namespace

void StepBank::lockPage() {
    const juce::ScopedLock state(owner->processor.stateLock);
    const PageRange r = shownPage(*owner);
    owner->processor.editSong([r](vk::Song& s) {
        vk::Step* steps = s.parts[r.part].steps;
        bool allLocked = true;
        for (int i = r.start; i < r.end; ++i) allLocked = allLocked && steps[i].lock != 0;
        for (int i = r.start; i < r.end; ++i) steps[i].lock = allLocked ? 0 : 1;
    });
    owner->dirty = true;
}

void StepBank::clearPage() {
    const juce::ScopedLock state(owner->processor.stateLock);
    const PageRange r = shownPage(*owner);
    owner->processor.editSong([r](vk::Song& s) {
        for (int i = r.start; i < r.end; ++i)
            if (s.parts[r.part].steps[i].lock == 0) s.parts[r.part].steps[i].on = 0;
    });
    owner->dirty = true;
}

void StepBank::unlockAll() {
    const juce::ScopedLock state(owner->processor.stateLock);
    const int p = owner->selectedPart();
    const int total = stepsInUse(*owner->processor.liveSong, p);
    owner->processor.editSong([p, total](vk::Song& s) {
        for (int i = 0; i < total; ++i) s.parts[p].steps[i].lock = 0;
    });
    owner->dirty = true;
}
