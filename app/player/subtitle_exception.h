#pragma once

// The failure of an online subtitle search or download, with its reason. Its text is
// "SubtitleException: " and the reason's name. Any thread.

#include "app/player/subtitle_error.h"

#include <exception>
#include <string>

class SubtitleException : public std::exception {
public:
    explicit SubtitleException(SubtitleError error);

    SubtitleError error() const { return m_error; }
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    SubtitleError m_error;
    std::string m_text;
};
