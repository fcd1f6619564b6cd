// Tests that put a window on the desktop (a popup menu, a file chooser, a panel with a peer)
// need a display. Where none can be opened, as under a plain ctest without one, the framework
// would crash on the first window: such tests are skipped with a note instead. The suite's
// test command runs them on a virtual display.
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk::test {

inline bool displayAvailable() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

}  // namespace vk::test

#define VK_SKIP_WITHOUT_DISPLAY()                 \
    if (!::vk::test::displayAvailable())          \
    GTEST_SKIP() << "no display can be opened; run under a virtual display (xvfb-run -a)"
