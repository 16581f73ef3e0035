#include "app/platform/mpv_video_item.h"

#include "app/platform/media_player.h"
#include "app/platform/mpv_core.h"

#include <mpv/render_gl.h>

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>

#include <functional>
#include <mutex>

struct MpvVideoItem::UpdateGuard {
    std::mutex mutex;
    MpvVideoItem* item = nullptr;

    // Any thread: queues a call on the item (a member, or a callable taking the item) while
    // it exists; a call still queued when the item goes is dropped with it.
    template <typename Call> void post(Call call) {
        std::lock_guard lock(mutex);
        if (item != nullptr) {
            QMetaObject::invokeMethod(
                item, [target = item, call] { std::invoke(call, target); }, Qt::QueuedConnection);
        }
    }
};

namespace {
struct RenderContextDeleter {
    void operator()(mpv_render_context* context) const { mpv_render_context_free(context); }
};
using RenderContext = std::unique_ptr<mpv_render_context, RenderContextDeleter>;

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context == nullptr ? nullptr
                              : reinterpret_cast<void*>(context->getProcAddress(QByteArray(name)));
}
} // namespace

// Lives on the render thread. Members are destroyed in reverse order: the render context goes
// before the share of its core.
class MpvVideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    ~MpvVideoRenderer() override {
        m_context.reset();
        m_core.reset();
    }

    void synchronize(QQuickFramebufferObject* object) override {
        auto* item = static_cast<MpvVideoItem*>(object);
        m_guard = item->guard();
        if (item->core() != m_core) {
            m_context.reset();
            m_core = item->core();
        }
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        return new QOpenGLFramebufferObject(size);
    }

    void render() override {
        if (!m_core) {
            return;
        }
        if (!m_context && !createContext()) {
            return;
        }
        QOpenGLFramebufferObject* target = framebufferObject();
        mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(),
                           0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        // Asked before the render, which takes the queued picture: whether this frame shows a
        // new one or redraws the last.
        const bool newVideo =
            (mpv_render_context_update(m_context.get()) & MPV_RENDER_UPDATE_FRAME) != 0;
        mpv_render_context_render(m_context.get(), params);
        if (m_guard) {
            m_guard->post([newVideo](MpvVideoItem* item) { item->onFrameRendered(newVideo); });
        }
    }

private:
    bool createContext() {
        mpv_opengl_init_params glInit{&procAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context* context = nullptr;
        const int error = mpv_render_context_create(&context, m_core->handle(), params);
        if (error < 0) {
            qCWarning(lcPlayer) << "libmpv render context failed:" << mpv_error_string(error);
            m_core.reset(); // draw nothing rather than retry every frame
            if (m_guard) {
                m_guard->post(&MpvVideoItem::onRenderContextFailed);
            }
            return false;
        }
        m_context.reset(context);
        // libmpv calls this on its own threads: it only queues an update of the item.
        mpv_render_context_set_update_callback(
            m_context.get(),
            [](void* guard) {
                static_cast<MpvVideoItem::UpdateGuard*>(guard)->post(&QQuickItem::update);
            },
            m_guard.get());
        m_guard->post(&MpvVideoItem::onRenderContextReady);
        return true;
    }

    // The guard outlives the render context: the context's callback points at it.
    std::shared_ptr<MpvVideoItem::UpdateGuard> m_guard;
    std::shared_ptr<MpvCore> m_core;
    RenderContext m_context;
};

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent), m_guard(std::make_shared<UpdateGuard>()) {
    m_guard->item = this;
}

MpvVideoItem::~MpvVideoItem() {
    {
        std::lock_guard lock(m_guard->mutex);
        m_guard->item = nullptr;
    }
    endExpectation();
    // Sent before the renderer frees the render context, so the core leaves libmpv's output
    // while the context still exists.
    if (m_attachedTo) {
        m_attachedTo->videoOutputDetached();
    }
}

void MpvVideoItem::setPlayer(AbstractMediaPlayer* player) {
    if (player == m_player) {
        return;
    }
    if (m_attachedTo) {
        m_attachedTo->videoOutputDetached();
        m_attachedTo.clear();
    }
    endExpectation();
    m_player = player;
    auto* mpvPlayer = qobject_cast<MediaPlayer*>(player);
    m_core = mpvPlayer != nullptr ? mpvPlayer->core() : nullptr;
    if (mpvPlayer != nullptr && m_core) {
        // The player's next open waits for this item's output rather than start on the null one.
        m_expectedBy = mpvPlayer;
        mpvPlayer->videoOutputExpected(true);
    }
    Q_EMIT playerChanged();
    update();
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const {
    return new MpvVideoRenderer;
}

void MpvVideoItem::onRenderContextReady() {
    auto* mpvPlayer = qobject_cast<MediaPlayer*>(m_player.data());
    if (mpvPlayer != nullptr && mpvPlayer->core() == m_core) {
        m_attachedTo = mpvPlayer;
        mpvPlayer->videoOutputAttached();
    }
    endExpectation();
}

void MpvVideoItem::onRenderContextFailed() {
    endExpectation();
}

void MpvVideoItem::endExpectation() {
    if (m_expectedBy) {
        m_expectedBy->videoOutputExpected(false);
    }
    m_expectedBy.clear();
}

void MpvVideoItem::onFrameRendered(bool newVideo) {
    ++m_framesRendered;
    if (newVideo) {
        ++m_videoFramesRendered;
    }
    Q_EMIT frameRendered();
}
