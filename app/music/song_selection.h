#pragma once

// The songs chosen on one music screen (the music tab or one song screen): an insertion-ordered
// set of song ids. The screen that shows the songs owns it and drops it with itself. UI thread.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class SongSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a music screen")
    Q_PROPERTY(bool active READ active NOTIFY changed FINAL)
    Q_PROPERTY(int count READ count NOTIFY changed FINAL)

public:
    explicit SongSelection(QObject* parent = nullptr);

    bool active() const { return !m_order.isEmpty(); }
    int count() const { return int(m_order.size()); }
    bool contains(const QString& id) const { return m_ids.contains(id); }
    // In the order they were chosen.
    const QStringList& ids() const { return m_order; }
    const QSet<QString>& idSet() const { return m_ids; }

    // Adds the id, or takes it out when it was there; always notifies.
    Q_INVOKABLE void toggle(const QString& id);
    // Empties a non-empty selection and notifies; nothing otherwise.
    Q_INVOKABLE void clear();
    // Replaces the selection by these ids (duplicates once) and notifies.
    void setAll(const QStringList& ids);

Q_SIGNALS:
    void changed();

private:
    QStringList m_order;
    QSet<QString> m_ids;
};
