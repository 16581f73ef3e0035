#include "app/platform/deferred_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

DeferredLibrary::DeferredLibrary(std::string soname, std::span<const char* const> functions,
                                 Check check)
    : m_soname(std::move(soname)), m_names(functions), m_check(check) {}

DeferredLibrary::~DeferredLibrary() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DeferredLibrary::startLoading() {
    const std::lock_guard lock(m_mutex);
    if (m_state != State::NotStarted) {
        return;
    }
    m_state = State::Loading;
    m_thread = std::thread([this] { open(); });
}

const std::string& DeferredLibrary::load() {
    std::unique_lock lock(m_mutex);
    if (m_state == State::NotStarted) {
        m_state = State::Loading;
        lock.unlock();
        open();
        lock.lock();
    }
    m_done.wait(lock, [this] { return m_state == State::Done; });
    return m_error;
}

// Runs once, outside the mutex: dlopen holds the loader's own locks while it relocates, so other
// threads' dlopen calls, thread starts and first thread-local objects wait for it.
void DeferredLibrary::open() {
    std::string error;
    std::vector<void*> functions;
    // RTLD_NOW: every relocation happens here, none later on the thread that first calls in.
    void* handle = dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = dlerror();
    } else {
        functions.reserve(m_names.size());
        for (const char* name : m_names) {
            void* address = dlsym(handle, name);
            if (address == nullptr) {
                error = std::string("no function ") + name;
                break;
            }
            functions.push_back(address);
        }
        if (error.empty() && m_check != nullptr) {
            error = m_check(functions);
        }
        // A library that does not fit stays open: unloading what may have started threads or
        // registered handlers is not safe, and the program ends anyway once it is needed.
    }
    const std::lock_guard lock(m_mutex);
    if (!error.empty()) {
        m_error = m_soname + " could not be loaded: " + error;
    } else {
        m_functions = std::move(functions);
        m_loaded.store(true, std::memory_order_release);
    }
    m_state = State::Done;
    m_done.notify_all();
}

void DeferredLibrary::endUnlessLoaded() {
    const std::string& error = load();
    if (error.empty()) {
        return;
    }
    // Any thread may be here, in the middle of anything: end without running destructors.
    std::fprintf(stderr, "vexalune: %s\n", error.c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}
