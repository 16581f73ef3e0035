#pragma once

// Raw libmpv access of a player that runs on libmpv: properties as text and commands, for the
// features that name libmpv directly (filters, picture adjustments, subtitle delay...). UI thread.
// Every call is asynchronous and never blocks; a failure is a MediaPlayerError (Rejected).

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <QVariant>

class MpvBackend {
public:
    virtual ~MpvBackend() = default;

    // Sets a property (or option) from its text form.
    virtual QCoro::Task<void> setPropertyText(const QString& name, const QString& value) = 0;
    // The property's text form.
    virtual QCoro::Task<QString> propertyText(const QString& name) = 0;
    // Runs a command given as its arguments (never spliced into one text); gives its result
    // node as a QVariant (maps, lists, text, numbers, bytes; invalid when it has none).
    virtual QCoro::Task<QVariant> command(const QStringList& args) = 0;
};
