/*
 * Builds the what() text at construction, so its pointer lives with the exception.
 */
#include "app/network/m3u_exception.h"

// m_message is declared before m_what, so toString() finds it set.
M3uException::M3uException(QString message)
    : m_message(std::move(message)), m_what(toString().toStdString()) {}

QString M3uException::toString() const {
    return QStringLiteral("M3uException: ") + m_message;
}
