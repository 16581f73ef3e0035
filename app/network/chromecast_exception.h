#pragma once

// The one failure of a Chromecast session. Its message is "receiver did not start", "nothing is
// playing", "connection closed", "session stopped", the type of a media answer other than
// success (for example "LOAD_FAILED"), or the text of the underlying failure (a socket error, a
// time-out); what() gives "ChromecastException: " and the message.

#include <QString>

#include <exception>
#include <string>

class ChromecastException : public std::exception {
public:
    explicit ChromecastException(QString message);

    const QString& message() const { return message_; }
    // "ChromecastException: " followed by the message.
    QString text() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};
