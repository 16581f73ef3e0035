#pragma once

// The libmpv render contexts of one window, kept across the video items it shows. Player pages
// come and go; the render context of the shared player's core stays with the window, so the
// video item of a new page is the core's output at once, and the player's open need not wait for
// the page's first frame (the first point where a render context can be made).
//
// Threads: made, asked and connected to on the UI thread. The render contexts are made, drawn
// and freed only on the window's render thread, with the window's OpenGL context current: made
// at the first frame of an item that shows the core, freed when the scene graph is invalidated
// (the window goes or gives up its graphics) or once nobody but the window holds the core.
// libmpv's update callback and the render thread's news reach the UI thread as queued signals.
//
// Owns: the render contexts, each with a share of its core, so a core outlives its context (as
// libmpv requires). Child of its window.

#include <QObject>

#include <memory>

class MpvCore;
class QQuickWindow;
struct mpv_render_context;

class MpvWindowOutput : public QObject {
    Q_OBJECT

public:
    // The state the window's render thread works on; the video items' renderers hold it too.
    class Contexts;

    // The window's output, made on first use. UI thread.
    static MpvWindowOutput& of(QQuickWindow& window);
    ~MpvWindowOutput() override;

    // Whether a render context of the core exists in the window. UI thread.
    bool ready(const MpvCore* core) const;
    const std::shared_ptr<Contexts>& contexts() const { return m_contexts; }

    // Render thread, the window's OpenGL context current: the render context of the core, made
    // on first use; null when libmpv refused one (it is not asked again until the window's
    // graphics are renewed).
    static mpv_render_context* acquire(Contexts& contexts, const std::shared_ptr<MpvCore>& core);

Q_SIGNALS:
    // The core has a new picture or a changed one to draw.
    void updateNeeded(const MpvCore* core);
    // A render context of the core came up in the window, or libmpv refused one.
    void contextReady(const MpvCore* core);
    void contextFailed(const MpvCore* core);
    // The window's graphics went, and the render contexts with them.
    void contextsLost();

private:
    explicit MpvWindowOutput(QQuickWindow& window);

    std::shared_ptr<Contexts> m_contexts;
};
