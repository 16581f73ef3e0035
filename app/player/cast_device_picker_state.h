#pragma once

// The cast device picker's state: a search of the local network for cast receivers when it is
// made and at each refresh, the receivers of the last finished search as rows (Cast receivers
// first, then DLNA renderers, each by name), and whether a search runs. The rows of the search
// before stay listed while a refresh runs. A search that fails in any way ends the searching
// state with nothing found. After close() a search still running finishes without effect.
//
// Owns: the targets of the last search. Made by pickCastDevice for one opening of its sheet,
// which reads it through its properties. UI thread.

#include "app/async/alive_guard.h"
#include "app/async/generation.h"
#include "app/network/cast_target.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class CastDevicePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by pickCastDevice")

    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    // One map per target: "name", "subtitle" and "chromecast" (a Cast receiver, else DLNA).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // "Searching..." or "Nothing found on this network" while no row is listed, else empty.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

public:
    using Discover = std::function<QCoro::Task<QList<CastTarget>>()>;

    // Starts the first search at once; `discover` empty: CastTarget::discover on the LAN.
    explicit CastDevicePickerState(Discover discover = {}, QObject* parent = nullptr);
    ~CastDevicePickerState() override;

    bool searching() const { return m_searching; }
    const QList<CastTarget>& targets() const { return m_targets; }
    QVariantList rows() const;
    QString emptyText() const;
    // The target of a row, or none for an index outside the list.
    std::optional<CastTarget> target(int index) const;

    // Starts a search again (the refresh button).
    Q_INVOKABLE void refresh();
    // The sheet has gone.
    void close();

    // "Google Cast" or "DLNA", then " • " and the host when one is known.
    static QString subtitleFor(const CastTarget& target);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> search();

    Discover m_discover;
    bool m_searching = true;
    bool m_closed = false;
    QList<CastTarget> m_targets;
    // Raised by every search: only the latest one's result is listed.
    async::Generation m_searches;
    async::AliveGuard m_alive; // last: dies first
};
