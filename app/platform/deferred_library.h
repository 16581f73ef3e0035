#pragma once

// A shared library the program opens with dlopen when it is first needed, or earlier on a thread
// of its own, instead of linking it: the dynamic loader then maps and relocates it (and all it
// depends on) off the start-up path. The functions we call are defined by forwarders of ours with
// the library's own declarations (VEXALUNE_FORWARD), each waiting for the load once and calling
// through the table of addresses dlsym found. Any thread; thread-safe.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

class DeferredLibrary {
public:
    // A check of the loaded library (its version): empty when it fits, else why not. It gets the
    // addresses of the functions, in the order of their names.
    using Check = std::string (*)(const std::vector<void*>& functions);

    // soname: what dlopen is given ("libmpv.so.2"); functions: the names to resolve. Loads nothing
    // yet.
    DeferredLibrary(std::string soname, std::span<const char* const> functions,
                    Check check = nullptr);
    // Waits for a load running on its thread.
    ~DeferredLibrary();

    DeferredLibrary(const DeferredLibrary&) = delete;
    DeferredLibrary& operator=(const DeferredLibrary&) = delete;

    // Starts the load on a thread of its own unless it has started already; returns at once.
    void startLoading();

    // Loads here unless the load started already, waits for it, and returns its outcome: empty
    // when the library and all its functions were found, else "<soname> could not be loaded:
    // <reason>".
    const std::string& load();

    // The address of the function at index (in the order of the names), once loaded. A failed load
    // ends the program with load()'s message: the forwarders have no way to report it.
    void* function(std::size_t index) {
        if (!m_loaded.load(std::memory_order_acquire)) {
            endUnlessLoaded();
        }
        return m_functions[index];
    }

private:
    enum class State { NotStarted, Loading, Done };

    void open();
    void endUnlessLoaded();

    const std::string m_soname;
    const std::span<const char* const> m_names;
    const Check m_check;

    std::mutex m_mutex;
    std::condition_variable m_done;
    State m_state = State::NotStarted;
    std::thread m_thread;
    // Written by the loading thread before m_state becomes Done (under the mutex) and read after.
    std::string m_error;
    std::vector<void*> m_functions;
    // Set after a successful load: the forwarders' path without the mutex.
    std::atomic<bool> m_loaded{false};
};

// Rows of a function list: X(return type, name, (parameters), (arguments)), one per function.
#define VEXALUNE_FUNCTION_INDEX(ret, name, params, args) name##_index,
#define VEXALUNE_FUNCTION_NAME(ret, name, params, args) #name,

// In namespace `space`, an index per function of the list LIST (name##_index) and kNames, their
// names in that order (what a DeferredLibrary is given).
#define VEXALUNE_FUNCTION_TABLE(space, LIST)                                                       \
    namespace space {                                                                              \
    enum Index : std::size_t { LIST(VEXALUNE_FUNCTION_INDEX) };                                    \
    inline constexpr const char* kNames[] = {LIST(VEXALUNE_FUNCTION_NAME)};                        \
    }

// Defines the C function `name` with the signature its header declares (the compiler checks the
// two agree), calling the function at `index` of the DeferredLibrary `library`.
#define VEXALUNE_FORWARD(library, index, ret, name, params, args)                                  \
    extern "C" ret name params {                                                                   \
        return reinterpret_cast<decltype(&::name)>((library).function(index)) args;                \
    }
