#include "app/platform/mpv_window_output.h"
#include "app/platform/startup_trace.h"

#include "app/platform/mpv_core.h"
#include "app/platform/mpv_names.h"

#include <mpv/render_gl.h>

#include <QByteArray>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QQuickWindow>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace {
void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context == nullptr ? nullptr
                              : reinterpret_cast<void*>(context->getProcAddress(QByteArray(name)));
}
} // namespace

class MpvWindowOutput::Contexts {
public:
    // One core's render context. Its address is libmpv's update callback's argument, so it is
    // kept on the heap until the context has been freed.
    struct Entry {
        Contexts* contexts = nullptr;
        std::shared_ptr<MpvCore> core;
        mpv_render_context* context = nullptr; // null: libmpv refused one
    };

    ~Contexts() {
        if (!m_entries.empty()) {
            // Never expected: the window's scene graph is invalidated before the window goes.
            // Freed without the window's OpenGL context current, libmpv would call into no
            // context; the contexts are left to the process's end instead.
            qCWarning(lcPlayer) << "libmpv render contexts outlived their window's graphics";
            for (std::unique_ptr<Entry>& entry : m_entries) {
                static_cast<void>(entry.release());
            }
        }
    }

    // Any thread: queues a call on the window's output while it exists.
    template <typename Call> void post(Call call) {
        std::lock_guard lock(m_mutex);
        if (m_owner != nullptr) {
            QMetaObject::invokeMethod(
                m_owner, [target = m_owner, call] { std::invoke(call, target); },
                Qt::QueuedConnection);
        }
    }

    void setOwner(MpvWindowOutput* owner) {
        std::lock_guard lock(m_mutex);
        m_owner = owner;
    }

    bool ready(const MpvCore* core) {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_entries.begin(), m_entries.end(), [core](const auto& entry) {
            return entry->core.get() == core && entry->context != nullptr;
        });
    }

    // Render thread, OpenGL context current.
    mpv_render_context* acquire(const std::shared_ptr<MpvCore>& core) {
        freeUnused();
        {
            std::lock_guard lock(m_mutex);
            for (const std::unique_ptr<Entry>& entry : m_entries) {
                if (entry->core == core) {
                    return entry->context;
                }
            }
        }
        auto entry = std::make_unique<Entry>();
        entry->contexts = this;
        entry->core = core;
        mpv_opengl_init_params glInit{&procAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        startup_trace::mark("render context create");
        const int error = mpv_render_context_create(&entry->context, core->handle(), params);
        startup_trace::mark("render context made");
        const MpvCore* key = core.get();
        if (error < 0) {
            qCWarning(lcPlayer) << "libmpv render context failed:" << mpv_error_string(error);
            entry->context = nullptr;
            post([key](MpvWindowOutput* output) { Q_EMIT output->contextFailed(key); });
        } else {
            // libmpv calls this on its own threads: it only queues the items' updates.
            mpv_render_context_set_update_callback(
                entry->context,
                [](void* argument) {
                    auto* updated = static_cast<Entry*>(argument);
                    const MpvCore* of = updated->core.get();
                    updated->contexts->post(
                        [of](MpvWindowOutput* output) { Q_EMIT output->updateNeeded(of); });
                },
                entry.get());
            post([key](MpvWindowOutput* output) { Q_EMIT output->contextReady(key); });
            // Only an item showing the core renders it, and that item attaches the output
            // once the UI thread hears of the context: the core starts its video output now.
            if (core->config().vo == QLatin1String(mpv_names::value::libmpv)) {
                const char* vo = mpv_names::value::libmpv;
                core->markOutputSwitchedEarly();
                mpv_set_property_async(core->handle(), 0, mpv_names::option::vo, MPV_FORMAT_STRING,
                                       &vo);
            }
            // Counted after the early switch is marked: a player that sees the context switches
            // the output itself only when nobody has.
            core->renderContextMade();
        }
        mpv_render_context* made = entry->context;
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
        return made;
    }

    // Render thread, OpenGL context current: the window's graphics go.
    void invalidate() {
        const bool hadAny = free([](const Entry&) { return true; });
        if (hadAny) {
            post([](MpvWindowOutput* output) { Q_EMIT output->contextsLost(); });
        }
    }

private:
    // The contexts of cores that only the window still holds (their player and items let go).
    void freeUnused() {
        free([](const Entry& entry) { return entry.core.use_count() == 1; });
    }

    // Frees the matching contexts, outside the lock: freeing waits for a running update
    // callback, which takes the lock. True when any went.
    bool free(const std::function<bool(const Entry&)>& matches) {
        std::vector<std::unique_ptr<Entry>> gone;
        {
            std::lock_guard lock(m_mutex);
            const auto kept = std::stable_partition(
                m_entries.begin(), m_entries.end(),
                [&](const std::unique_ptr<Entry>& entry) { return !matches(*entry); });
            std::move(kept, m_entries.end(), std::back_inserter(gone));
            m_entries.erase(kept, m_entries.end());
        }
        for (const std::unique_ptr<Entry>& entry : gone) {
            if (entry->context != nullptr) {
                mpv_render_context_free(entry->context); // no update callback after this
                entry->core->renderContextFreed();
            }
        }
        // The cores' shares go after their contexts (gone's end).
        return !gone.empty();
    }

    std::mutex m_mutex; // guards the owner and the entries list
    MpvWindowOutput* m_owner = nullptr;
    std::vector<std::unique_ptr<Entry>> m_entries; // changed on the render thread only
};

MpvWindowOutput& MpvWindowOutput::of(QQuickWindow& window) {
    auto* output = window.findChild<MpvWindowOutput*>(QString(), Qt::FindDirectChildrenOnly);
    if (output == nullptr) {
        output = new MpvWindowOutput(window);
    }
    return *output;
}

MpvWindowOutput::MpvWindowOutput(QQuickWindow& window)
    : QObject(&window), m_contexts(std::make_shared<Contexts>()) {
    m_contexts->setOwner(this);
    // Emitted on the render thread with the window's OpenGL context current, also when the
    // window goes (before its children do).
    connect(
        &window, &QQuickWindow::sceneGraphInvalidated, this,
        [contexts = m_contexts] { contexts->invalidate(); }, Qt::DirectConnection);
}

MpvWindowOutput::~MpvWindowOutput() {
    m_contexts->setOwner(nullptr);
}

bool MpvWindowOutput::ready(const MpvCore* core) const {
    return m_contexts->ready(core);
}

mpv_render_context* MpvWindowOutput::acquire(Contexts& contexts,
                                             const std::shared_ptr<MpvCore>& core) {
    return contexts.acquire(core);
}
