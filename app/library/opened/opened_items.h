#pragma once

// One stream of the play items opened from outside while the application runs (IntentService).
//
// It starts listening when something first connects to itemOpened: on the desktop road to
// DesktopMedia's forwarded lists (so lists kept before anybody listened arrive then), on the
// phone road to the event channel "vexalune/intent_events", which nothing answers on the desktop
// (the stream then stays silent). Several streams may exist at once; each gets every item.
//
// Owns: its subscription. Lives on the UI thread.

#include "app/models/play_item.h"

#include <QObject>

class OpenedItems : public QObject {
    Q_OBJECT
public:
    explicit OpenedItems(QObject* parent = nullptr);
    ~OpenedItems() override;

Q_SIGNALS:
    void itemOpened(const PlayItem& item);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void subscribe();

    bool subscribed_ = false;
    bool phone_ = false;
};
