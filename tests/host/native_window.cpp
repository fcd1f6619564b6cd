/*
 * Wraps one Xlib connection for a test. The constructor opens the default display and records
 * whether XTest can fake input. screenOrigin maps a window's origin to root coordinates, click
 * fakes a left click through XTest, and pixels reads a root-window rectangle back, all over that
 * same connection.
 */
#include "tests/host/native_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace vk::test {

namespace {
::Display* x(void* d) { return static_cast<::Display*>(d); }
}  // namespace

NativeDisplay::NativeDisplay() : display(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 0, minor = 0;
    // Short-circuits, so XTest is never queried on a failed connection and synthesises stays
    // false.
    synthesises = display != nullptr && XTestQueryExtension(x(display), &event, &error, &major, &minor);
}

NativeDisplay::~NativeDisplay() {
    if (display != nullptr) XCloseDisplay(x(display));
}

NativeDisplay::Point NativeDisplay::screenOrigin(unsigned long window) const {
    Point at;
    ::Window child = 0;
    XTranslateCoordinates(x(display), static_cast<::Window>(window), DefaultRootWindow(x(display)), 0, 0, &at.x, &at.y,
                          &child);
    return at;
}

void NativeDisplay::click(Point at) {
    XTestFakeMotionEvent(x(display), -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(x(display), 1, True, CurrentTime);
    XTestFakeButtonEvent(x(display), 1, False, CurrentTime);
    // XSync waits until the server has handled the motion, press and release before returning.
    XSync(x(display), False);
}

std::vector<uint32_t> NativeDisplay::pixels(Point topLeft, int width, int height) const {
    std::vector<uint32_t> out;
    XImage* image = XGetImage(x(display), DefaultRootWindow(x(display)), topLeft.x, topLeft.y,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // A failed grab returns an empty vector rather than width*height entries.
    if (image == nullptr) return out;
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Rows are the outer loop, so pixel (column, row) lands at index row*width+column; the mask
    // keeps only the low 24 bits.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
    XDestroyImage(image);
    return out;
}

}  // namespace vk::test
