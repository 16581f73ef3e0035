#pragma once

// The failure of a media player operation, thrown from the player's tasks.

#include <stdexcept>
#include <string>

class MediaPlayerError : public std::runtime_error {
public:
    enum class Reason {
        Refused,    // the input was refused before it reached the player (address, header)
        Rejected,   // libmpv rejected the request
        LoadFailed, // the item ended with an error before it was open
        Superseded, // a newer open or a stop replaced the item before it was open
        Disposed,   // the player was disposed of while the operation waited
    };

    MediaPlayerError(Reason reason, const std::string& message)
        : std::runtime_error(message), m_reason(reason) {}

    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};
