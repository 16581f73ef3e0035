#pragma once

// libmpv is opened with dlopen rather than linked (see DeferredLibrary): the mpv_* functions of
// its client and render APIs that we call are defined in mpv_library.cpp, each waiting for the
// load. Starting the load early lets its relocation run beside the window's creation.

class DeferredLibrary;

namespace mpv_library {

// The soname opened: the one of the client API major version the headers declare.
inline constexpr char kSoname[] = "libmpv.so.2";

// Starts loading libmpv on a thread of its own; returns at once. Any thread, any number of times.
void startLoading();

// The library behind the mpv_* functions (for tests and the loader).
DeferredLibrary& library();

} // namespace mpv_library
