/*
 * Builds the text up front, so what() only returns a pointer to it.
 */
#include "app/player/subtitle_exception.h"

SubtitleException::SubtitleException(SubtitleError error)
    : m_error(error), m_text("SubtitleException: " + subtitleErrorName(error).toStdString()) {}
