#pragma once

// The video output of a media player: a Qt Quick item that draws the player's core through
// libmpv's OpenGL render API. The window must use OpenGL (the host calls
// QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL) before the first window).
//
// The render context is the window's (MpvWindowOutput), not the item's: it is made at the first
// frame of the first item that shows the core in the window and kept for the items after it, so
// an item given a player in a window that already has the core's context is the player's output
// at once, and the player's next open starts without waiting for the item's first frame.
//
// Threads: the item lives on the UI thread; its renderer lives on the render thread and is the
// only code of the item that touches the render context. The renderer holds a share of the core,
// and the window's output holds one with each context, so the core outlives its context whatever
// is destroyed first (see MpvCore). libmpv's update callback only queues an update of the items,
// through the window's output.
//
// Teardown order, quitting with video open: the window goes (its scene graph is invalidated:
// render contexts freed, core shares dropped), then the playback handler with its player (the
// core stops), then the application object.

#include "app/platform/abstract_media_player.h"
#include "app/platform/mpv_window_output.h"

#include <QMetaObject>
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
    // Shared with the renderer so that its news can reach the item while it exists.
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
    MpvWindowOutput* output() const { return m_output; }

    // Frames drawn so far, redraws included (UI thread; for tests and the latency benchmark).
    int framesRendered() const { return m_framesRendered; }
    // Of those, the frames that drew a new video picture: libmpv's render update reported one
    // (MPV_RENDER_UPDATE_FRAME), not a redraw of the window over the last picture or of no
    // picture. Measures of "first frame" count these.
    int videoFramesRendered() const { return m_videoFramesRendered; }
    // The item is its player's video output (the window has the core's render context).
    bool attached() const { return !m_attachedTo.isNull(); }

Q_SIGNALS:
    void playerChanged();
    // Every frame the item drew.
    void frameRendered();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    friend class MpvVideoRenderer;
    void setWindow(QQuickWindow* window);
    // Becomes the player's output when the window has the core's context, else tells the
    // player that its output is coming.
    void attachOrExpect();
    void attach();
    void detach();
    void endExpectation();
    void onFrameRendered(bool newVideo);

    QPointer<AbstractMediaPlayer> m_player;
    QPointer<MediaPlayer> m_attachedTo; // the player whose core draws through this item
    QPointer<MediaPlayer> m_expectedBy; // the player told that this item's output is coming
    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<UpdateGuard> m_guard;
    QPointer<MpvWindowOutput> m_output; // the window's, while the item is in one
    QList<QMetaObject::Connection> m_outputConnections;
    int m_framesRendered = 0;
    int m_videoFramesRendered = 0;
};
