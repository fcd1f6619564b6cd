// The framework installs its X error handler only in stand-alone applications; in this test
// program Xlib's default handler would end the process on the first error. The virtual
// display has no window manager, so the window-manager atoms a popup window's hints name do
// not exist and setting them fails. Tests that put a window on the desktop ignore X errors,
// as a host does. Windows has no X display of its own: nothing to do there.
#pragma once

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace vk::test {

inline void ignoreXErrors() {
#ifndef _WIN32
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    // Loaded here if the framework has not loaded it yet; it finds the same library later.
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr) return;
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(x11, "XSetErrorHandler")))
        set([](void*, void*) { return 0; });
#endif
}

}  // namespace vk::test
