#pragma once

// The music controller as far as the video library reaches it: playItems hands it the audio
// items of a list (start) and stops it with a hand-over before the video player opens (stop).
//
// What this class holds is the part of the controller that those callers rely on: the queue of
// exactly the given items in their unshuffled order, the play order (with shuffle: the chosen
// item first and the others in random order), the chosen item as the current one, whether music
// is attached, and the saved session that a hand-over keeps. Attaching to the shared media
// player, loading and playing the songs, fades, casting and saving the queue belong to the music
// subsystem, which builds them on these two entry points (start and stop are virtual for it and
// for tests).
//
// Owns: the queue and the session flags. One instance for the life of the application, created
// at first use. UI thread.

#include "app/library/library_service.h"
#include "app/models/media_asset.h"
#include "app/models/play_item.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

// The named arguments of MusicController::start.
struct MusicStartOptions {
    bool shuffle = false;
    bool play = true;
    std::chrono::milliseconds from{0};
};

class MusicController : public QObject {
    Q_OBJECT

public:
    explicit MusicController(QObject* parent = nullptr);
    ~MusicController() override;

    // The installed controller: the application's own unless a test installed another.
    static MusicController& instance();
    // Installs a controller (not owned); nullptr restores the application's own.
    static void setInstanceForTesting(MusicController* controller);

    // Replaces the queue by the items and starts at the item at `index` (clamped into the list);
    // attaches music to the shared player when it is not attached. Returns once the work is
    // started. An empty list changes nothing.
    virtual void start(QList<PlayItem> items, int index, MusicStartOptions options = {});

    // Detaches music from the shared player; nothing happens when it is not attached. Without
    // `handOver` the saved session is cleared too; with it (what playItems passes before the
    // video player opens) the session survives for a later resume.
    virtual void stop(bool handOver = false);

    // What the music library hands the controller (virtual for the controller and for tests;
    // for now they change nothing here):
    // the metadata rows of every song after each load;
    virtual void updateInfo(LibraryService::AudioInfoMap infos);
    // "the replay-gain option or the song's factor changed: set the player's volume again";
    virtual void applyReplayGain();
    // the songs deleted from the machine, to take out of the queue;
    virtual void removeSongs(QSet<QString> ids);
    // once per run after the first load, every song by id, to rebuild the saved session from.
    virtual QCoro::Task<void> restore(QHash<QString, MediaAssetPtr> songs);

    // The volume factor of a replay-gain tag text: its first number (an optional sign, digits,
    // an optional fraction) in dB, clamped to -24..+6, as 10^(gain / 20); 1 for a text without
    // a number.
    static double replayGainFactor(const QString& text);

    // The audio-filter text of the five band gains of the custom equaliser (see
    // eq_filter::customEqFilter, which the video player uses too).
    static QString customEqFilter(const QList<double>& gains);

    // True while music holds the shared player.
    bool attached() const { return m_attached; }
    // True while a session is saved (from start until a stop without hand-over).
    bool hasSession() const { return !m_queue.isEmpty(); }
    // The items as given to start, unshuffled.
    const QList<PlayItem>& queue() const { return m_queue; }
    // Indexes into queue() in the order they play.
    const QList<int>& playOrder() const { return m_order; }
    // The place in playOrder() of the current item.
    int position() const { return m_position; }
    // The current item, or none without a session.
    std::optional<PlayItem> current() const;
    // Whether the current item is to play (start's `play`) and where within it.
    bool playWhenReady() const { return m_play; }
    std::chrono::milliseconds startFrom() const { return m_from; }

Q_SIGNALS:
    // The queue, the current item or the attachment changed.
    void changed();

private:
    QList<PlayItem> m_queue;
    QList<int> m_order;
    int m_position = 0;
    bool m_attached = false;
    bool m_play = true;
    std::chrono::milliseconds m_from{0};
};
