#pragma once

#include <dlfcn.h>

// The framework sets up Xlib's threading and error handling only inside its own application
// class. A plain program that opens windows on a bare X server (no window manager) must do it
// itself, before the first window: Xlib has to be made thread-safe, and without a no-op error
// handler it ends the process on the first harmless error (a BadAtom).
//
// True when a display is reachable and Xlib is prepared. A DISPLAY that names no running server
// counts as none.
inline bool prepareXlibForWindows()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    if (x11 == nullptr)
        return false;

    using InitThreads = int (*)();
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);

    auto* initThreads = reinterpret_cast<InitThreads> (dlsym (x11, "XInitThreads"));
    auto* setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler"));
    auto* openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto* closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));

    if (initThreads == nullptr || setErrorHandler == nullptr || openDisplay == nullptr || closeDisplay == nullptr
        || initThreads() == 0)
        return false;

    setErrorHandler ([] (void*, void*) { return 0; });

    auto* display = openDisplay (nullptr);

    if (display == nullptr)
        return false;

    closeDisplay (display);
    return true;
}
