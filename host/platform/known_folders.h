#pragma once

// The user's videos, music, downloads and pictures folders, from the desktop's user-dirs
// settings through QStandardPaths. Any thread.

#include <QString>

#include <utility>
#include <vector>

class KnownFolders {
public:
    // (name, path) for "videos", "music", "downloads" and "pictures" in this order. A folder
    // that does not resolve, or that resolves to the home folder itself (how user-dirs marks a
    // folder the user switched off), is left out: scanning the whole home is not what the user
    // asked for.
    static std::vector<std::pair<QString, QString>> lookup();
};
