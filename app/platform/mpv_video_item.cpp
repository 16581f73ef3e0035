#include "app/platform/mpv_video_item.h"

#include "app/platform/media_player.h"
#include "app/platform/mpv_core.h"
#include "app/platform/mpv_window_output.h"
#include "app/platform/shown_pictures.h"
#include "app/platform/startup_trace.h"

#include <mpv/render_gl.h>

#include <QMetaObject>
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

// Lives on the render thread; draws the window's render context of the item's core into the
// item's framebuffer.
class MpvVideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    void synchronize(QQuickFramebufferObject* object) override {
        auto* item = static_cast<MpvVideoItem*>(object);
        m_guard = item->guard();
        m_core = item->core();
        m_contexts = item->output() != nullptr ? item->output()->contexts() : nullptr;
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        return new QOpenGLFramebufferObject(size);
    }

    void render() override {
        if (!m_core || !m_contexts) {
            return;
        }
        if (!m_traced) {
            m_traced = true;
            startup_trace::mark("video item first render");
        }
        mpv_render_context* context = MpvWindowOutput::acquire(*m_contexts, m_core);
        if (context == nullptr) {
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
        const bool newVideo = (mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME) != 0;
        mpv_render_context_render(context, params);
        if (newVideo && !m_tracedPicture) {
            m_tracedPicture = true;
            startup_trace::mark("video item rendered a picture");
        }
        if (m_guard) {
            m_guard->post([newVideo](MpvVideoItem* item) { item->onFrameRendered(newVideo); });
        }
    }

private:
    std::shared_ptr<MpvVideoItem::UpdateGuard> m_guard;
    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<MpvWindowOutput::Contexts> m_contexts;
    bool m_traced = false;
    bool m_tracedPicture = false;
};

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent), m_guard(std::make_shared<UpdateGuard>()) {
    m_guard->item = this;
    // Made with a parent already in a window: the base class saw that scene change, not this one.
    setWindow(window());
}

MpvVideoItem::~MpvVideoItem() {
    {
        std::lock_guard lock(m_guard->mutex);
        m_guard->item = nullptr;
    }
    endExpectation();
    // The core leaves libmpv's output while the window's render context stays for the next
    // item.
    detach();
}

void MpvVideoItem::setPlayer(AbstractMediaPlayer* player) {
    if (player == m_player) {
        return;
    }
    detach();
    endExpectation();
    m_player = player;
    auto* mpvPlayer = qobject_cast<MediaPlayer*>(player);
    m_core = mpvPlayer != nullptr ? mpvPlayer->core() : nullptr;
    attachOrExpect();
    Q_EMIT playerChanged();
    update();
}

void MpvVideoItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemSceneChange) {
        setWindow(value.window);
    }
}

void MpvVideoItem::setWindow(QQuickWindow* window) {
    MpvWindowOutput* output = window != nullptr ? &MpvWindowOutput::of(*window) : nullptr;
    if (output == m_output) {
        return;
    }
    for (const QMetaObject::Connection& connection : m_outputConnections) {
        disconnect(connection);
    }
    m_outputConnections.clear();
    // An expectation held stays through the move (attaching ends it): dropped and taken again,
    // it would switch a core that started its output ahead of the item back to the null one and
    // then on again, each switch making libmpv reopen the decoder of the file being loaded.
    detach();
    m_output = output;
    if (output != nullptr) {
        m_outputConnections = {
            connect(output, &MpvWindowOutput::updateNeeded, this,
                    [this](const MpvCore* core) {
                        if (core == m_core.get()) {
                            update();
                        }
                    }),
            connect(output, &MpvWindowOutput::contextReady, this,
                    [this](const MpvCore* core) {
                        if (core == m_core.get()) {
                            attach();
                        }
                    }),
            connect(output, &MpvWindowOutput::contextFailed, this,
                    [this](const MpvCore* core) {
                        if (core == m_core.get()) {
                            endExpectation();
                        }
                    }),
            connect(output, &MpvWindowOutput::contextsLost, this,
                    [this] {
                        detach();
                        update(); // the next frame makes the context again
                    }),
        };
    }
    attachOrExpect();
}

void MpvVideoItem::attachOrExpect() {
    auto* mpvPlayer = qobject_cast<MediaPlayer*>(m_player.data());
    if (mpvPlayer == nullptr || !m_core || mpvPlayer->core() != m_core) {
        return;
    }
    if (m_output && m_output->ready(m_core.get())) {
        attach();
    } else if (!m_expectedBy) {
        // The player's next open waits for this item's output rather than start on the null one.
        m_expectedBy = mpvPlayer;
        mpvPlayer->videoOutputExpected(true);
    }
}

void MpvVideoItem::attach() {
    auto* mpvPlayer = qobject_cast<MediaPlayer*>(m_player.data());
    if (mpvPlayer != nullptr && !m_attachedTo && mpvPlayer->core() == m_core) {
        m_attachedTo = mpvPlayer;
        mpvPlayer->videoOutputAttached();
    }
    endExpectation();
}

void MpvVideoItem::detach() {
    if (m_attachedTo) {
        m_attachedTo->videoOutputDetached();
    }
    m_attachedTo.clear();
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const {
    return new MpvVideoRenderer;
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
        if (m_videoFramesRendered == 0) {
            startup_trace::mark("video item first picture");
            ShownPictures::instance().firstPictureShown();
        }
        ++m_videoFramesRendered;
    }
    Q_EMIT frameRendered();
}
