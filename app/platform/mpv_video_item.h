#pragma once

// The video output of a media player: a Qt Quick item that draws the player's core through
// libmpv's OpenGL render API. The window must use OpenGL (the host calls
// QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL) before the first window).
//
// Threads: the item lives on the UI thread; its renderer lives on the render thread and is the
// only code that touches the render context, which it creates on its first frame and frees in its
// destructor, on the render thread. The renderer holds a share of the core, so the core outlives
// the render context whatever is destroyed first (see MpvCore). libmpv's update callback only
// queues an update of the item, through a guard the item clears when it is destroyed.
//
// Teardown order, quitting with video open: the window goes (the scene graph destroys the
// renderer: render context freed, core share dropped), then the playback handler with its player
// (the core stops), then the application object.

#include "app/platform/abstract_media_player.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MediaPlayer;
class MpvCore;

class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AbstractMediaPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)

public:
    // Shared with the renderer so that libmpv's callback can reach the item while it exists.
    struct UpdateGuard;

    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    AbstractMediaPlayer* player() const { return m_player; }
    // A player that does not run on libmpv (the fake) shows nothing.
    void setPlayer(AbstractMediaPlayer* player);

    Renderer* createRenderer() const override;

    // Render thread, while the UI thread waits (synchronize).
    std::shared_ptr<MpvCore> core() const { return m_core; }
    const std::shared_ptr<UpdateGuard>& guard() const { return m_guard; }

    // Frames drawn so far, redraws included (UI thread; for tests and the latency benchmark).
    int framesRendered() const { return m_framesRendered; }
    // Of those, the frames that drew a new video picture: libmpv's render update reported one
    // (MPV_RENDER_UPDATE_FRAME), not a redraw of the window over the last picture or of no
    // picture. Measures of "first frame" count these.
    int videoFramesRendered() const { return m_videoFramesRendered; }

Q_SIGNALS:
    void playerChanged();
    // The first frame after the render context came up, and every frame after it.
    void frameRendered();

private:
    friend class MpvVideoRenderer;
    void onRenderContextReady();
    void onRenderContextFailed();
    void endExpectation();
    void onFrameRendered(bool newVideo);

    QPointer<AbstractMediaPlayer> m_player;
    QPointer<MediaPlayer> m_attachedTo; // the player whose core draws through this item
    QPointer<MediaPlayer> m_expectedBy; // the player told that this item's output is coming
    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<UpdateGuard> m_guard;
    int m_framesRendered = 0;
    int m_videoFramesRendered = 0;
};
