#pragma once

// Why an online subtitle search or download failed, and the text the search sheet shows for it.
// Plain values, any thread.

#include <QString>

class AppStrings;

enum class SubtitleError { noKey, badKey, quota, network };

// The member's name ("noKey", "badKey", "quota", "network").
QString subtitleErrorName(SubtitleError error);
// The text the user reads for the error.
QString subtitleErrorText(SubtitleError error, const AppStrings& strings);
