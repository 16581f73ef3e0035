#pragma once

// The failure of fetching an IPTV list: "HTTP " and the status code, or the text of the
// underlying failure. what() gives "M3uException: " followed by the message.

#include <QString>

#include <exception>
#include <string>

class M3uException : public std::exception {
public:
    explicit M3uException(QString message);

    const QString& message() const { return m_message; }
    // "M3uException: " and the message.
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};
