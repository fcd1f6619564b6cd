// The test's own connection to the X display the editors are on: where a window sits on the
// screen, clicks synthesised as a user's (XTest), and what the screen shows. Xlib's headers
// stay in native_window.cpp: their macros clash with the framework's names.
#pragma once

#include <cstdint>
#include <vector>

namespace vk::test {

class NativeDisplay {
public:
    NativeDisplay();  // $DISPLAY
    ~NativeDisplay();
    NativeDisplay(const NativeDisplay&) = delete;
    NativeDisplay& operator=(const NativeDisplay&) = delete;

    // False without a display or without the XTest extension.
    bool usable() const { return display != nullptr && synthesises; }

    struct Point {
        int x = 0, y = 0;
    };
    // A window's top-left corner in screen coordinates, from its native handle.
    Point screenOrigin(unsigned long window) const;
    // Moves the pointer to the screen point and clicks the left button there.
    void click(Point at);
    // The screen's pixels in an area, row by row, as 0xRRGGBB.
    std::vector<uint32_t> pixels(Point topLeft, int width, int height) const;

private:
    void* display = nullptr;  // ::Display*
    bool synthesises = false;
};

}  // namespace vk::test
