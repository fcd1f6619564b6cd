// One framework instance for the whole editor test run: components need the
// message manager and the desktop, which live as long as the process.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Every editor test draws with the embedded fonts, whatever the machine has installed;
    // the font choice is made once per process, so this must precede any font.
#ifdef _WIN32
    _putenv_s("VELKORA_FONT_FALLBACK", "1");
#else
    setenv("VELKORA_FONT_FALLBACK", "1", 1);
#endif
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
