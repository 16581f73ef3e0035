#pragma once

// Readable GoogleTest output for Qt texts (and so for lists of them).

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
