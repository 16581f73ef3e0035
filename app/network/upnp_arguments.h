#pragma once

// The arguments of a SOAP action (name, text) and the headers of an HTTP exchange (name, value),
// each kept in insertion order, which is the order they are written in.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using UpnpArguments = QList<QPair<QString, QString>>;
using UpnpHeaders = QList<QPair<QByteArray, QByteArray>>;
