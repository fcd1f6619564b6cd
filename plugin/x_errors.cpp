#include "plugin/x_errors.h"

// The framework's window system, with the X headers it is built on where there are any.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

#include <X11/Xproto.h>
#include <dlfcn.h>

namespace {

// Xlib turns each error that comes off the wire into an XErrorEvent through a converter
// it keeps per connection and per error code (XESetWireToError). A converter that returns
// false drops the error there, before Xlib calls the process's handler. The table belongs
// to the connection and is freed with it, so no code of ours stays reachable once the
// framework has closed the display.
using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);
using SetWireToError = WireToError (*)(Display*, int, WireToError);

// X error codes are one byte: the core codes and those of every extension.
constexpr int kErrorCodes = 256;

Bool dropError(Display*, XErrorEvent*, xError*) { return False; }

}  // namespace

void vk::keepXErrorsOffTheHost() {
    // The framework opens the display when the module's first instance is made, before
    // the plug-in's own code runs; without one there is nothing to do.
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    Display* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    if (display == nullptr) return;

    // The library the framework loaded the display's functions from; it is not loaded again.
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    if (auto set = reinterpret_cast<SetWireToError>(::dlsym(x11, "XESetWireToError")))
        for (int code = 0; code < kErrorCodes; ++code) set(display, code, dropError);  // takes the display's lock
    ::dlclose(x11);
}

#else

void vk::keepXErrorsOffTheHost() {}

#endif
