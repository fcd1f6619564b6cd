// The few system window calls a host test needs around a plug-in's view: find the window
// the plug-in made inside the host's, read back its pixels, and click in it as a user
// would. Windows: window messages on HWNDs. Linux: Xlib and XTest on the X display.
// Include after the framework's and the test framework's headers (Xlib defines macros).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

namespace vk::test {

#if JUCE_WINDOWS

using NativeWindow = HWND;

// The system side needs no connection of its own on Windows.
struct NativeDisplay {
    bool isOpen() const { return true; }

    // Whether this Windows is Wine, which leaves some display calls unimplemented.
    static bool isWine() {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }

    // The innermost window below `top`: a plug-in's view is a leaf in the host's window tree.
    NativeWindow innermostChild(NativeWindow top) const {
        NativeWindow inner = top;
        for (HWND child = GetWindow(top, GW_CHILD); child != nullptr; child = GetWindow(child, GW_CHILD)) inner = child;
        return inner;
    }

    // The window's pixels as the screen shows them, clipped to the screen.
    juce::Image capture(NativeWindow w) const {
        RECT client{};
        GetClientRect(w, &client);
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        const juce::Rectangle<int> onScreen =
            juce::Rectangle<int>(origin.x, origin.y, client.right, client.bottom)
                .getIntersection({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
        if (onScreen.isEmpty()) return {};
        const int width = onScreen.getWidth(), height = onScreen.getHeight();

        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC source = GetDC(w);
        HDC memory = CreateCompatibleDC(source);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        juce::Image image;
        if (bitmap != nullptr) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            if (BitBlt(memory, 0, 0, width, height, source, onScreen.getX() - origin.x, onScreen.getY() - origin.y,
                       SRCCOPY)) {
                image = juce::Image(juce::Image::RGB, width, height, false);
                const auto* pixels = static_cast<const juce::uint32*>(bits);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        image.setPixelAt(x, y, juce::Colour(0xFF000000u | pixels[y * width + x]));
            }
            SelectObject(memory, previous);
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
        ReleaseDC(w, source);
        return image;
    }

    // The whole window to be painted again, as when it is uncovered.
    void expose(NativeWindow w) const { RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN); }

    // A left click at `at` in the window's own coordinates, posted as the system would
    // send it, with the pointer moved there first.
    void click(NativeWindow w, juce::Point<int> at) const {
        POINT screen{at.x, at.y};
        ClientToScreen(w, &screen);
        SetCursorPos(screen.x, screen.y);
        const LPARAM position = MAKELPARAM(at.x, at.y);
        PostMessageW(w, WM_MOUSEMOVE, 0, position);
        PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, position);
        PostMessageW(w, WM_LBUTTONUP, 0, position);
    }
};

#else

using NativeWindow = ::Window;

// A connection of the test's own to the display the framework draws on, held while the
// test runs.
struct NativeDisplay {
    ::Display* display = nullptr;

    // An X server resets when its last client leaves (a module's framework does, when its
    // last instance goes) and refuses connections meanwhile: a short wait rides that out.
    NativeDisplay() {
        if (std::getenv("DISPLAY") == nullptr) return;  // no display to wait for
        for (int attempt = 0; attempt < 40 && display == nullptr; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            display = XOpenDisplay(nullptr);
        }
    }
    ~NativeDisplay() {
        if (display != nullptr) XCloseDisplay(display);
    }
    NativeDisplay(const NativeDisplay&) = delete;
    NativeDisplay& operator=(const NativeDisplay&) = delete;

    bool isOpen() const { return display != nullptr; }
    static bool isWine() { return false; }

    // The innermost window below `top`: a plug-in's view is a leaf in the host's window tree.
    // Input-only windows (the framework's keyboard focus proxies) show nothing and are passed over.
    NativeWindow innermostChild(NativeWindow top) const {
        NativeWindow inner = top;
        for (bool deeper = true; deeper;) {
            deeper = false;
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, inner, &root, &parent, &children, &count) == 0) break;
            for (unsigned int i = count; i-- > 0 && !deeper;) {  // topmost first
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.c_class == InputOutput) {
                    inner = children[i];
                    deeper = true;
                }
            }
            if (children != nullptr) XFree(children);
        }
        return inner;
    }

    // The window's pixels as the screen shows them, clipped to the screen (the window must
    // be mapped, and with no window manager nothing covers it).
    juce::Image capture(NativeWindow w) const {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, w, &attributes) == 0 || attributes.map_state != IsViewable) return {};
        int left = 0, top = 0;
        ::Window ignored = 0;
        XTranslateCoordinates(display, w, attributes.root, 0, 0, &left, &top, &ignored);
        const int screen = XScreenNumberOfScreen(attributes.screen);
        const juce::Rectangle<int> onScreen =
            juce::Rectangle<int>(left, top, attributes.width, attributes.height)
                .getIntersection({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
        if (onScreen.isEmpty()) return {};
        XImage* grabbed = XGetImage(display, w, onScreen.getX() - left, onScreen.getY() - top,
                                    static_cast<unsigned>(onScreen.getWidth()),
                                    static_cast<unsigned>(onScreen.getHeight()), AllPlanes, ZPixmap);
        if (grabbed == nullptr) return {};
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            if (mask == 0) return juce::uint8{0};
            int shift = 0;
            while (((mask >> shift) & 1u) == 0) ++shift;
            const unsigned long top = mask >> shift;
            return static_cast<juce::uint8>(((pixel & mask) >> shift) * 255u / top);
        };
        juce::Image image(juce::Image::RGB, grabbed->width, grabbed->height, false);
        for (int y = 0; y < grabbed->height; ++y)
            for (int x = 0; x < grabbed->width; ++x) {
                const unsigned long p = XGetPixel(grabbed, x, y);
                image.setPixelAt(x, y,
                                 juce::Colour(channel(p, grabbed->red_mask), channel(p, grabbed->green_mask),
                                              channel(p, grabbed->blue_mask)));
            }
        XDestroyImage(grabbed);
        return image;
    }

    // The whole window to be painted again, as when it is uncovered.
    void expose(NativeWindow w) const {
        XClearArea(display, w, 0, 0, 0, 0, True);
        XFlush(display);
    }

    // A left click at `at` in the window's own coordinates, through the server's input as
    // a user's mouse would make it.
    void click(NativeWindow w, juce::Point<int> at) const {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, w, &attributes);
        int x = 0, y = 0;
        ::Window ignored = 0;
        XTranslateCoordinates(display, w, attributes.root, at.x, at.y, &x, &y, &ignored);
        XTestFakeMotionEvent(display, XScreenNumberOfScreen(attributes.screen), x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }
};

#endif

}  // namespace vk::test
