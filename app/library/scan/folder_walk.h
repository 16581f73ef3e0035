#pragma once

// The walk of the desktop scan: lists the media files of some folders, synchronously.
//
// Owns nothing and touches no state outside its arguments: DesktopMedia runs it on a background
// worker (QtConcurrent::run) with a copy of its options and takes the result list back whole.
// Links are never followed below a chosen folder, so a link loop cannot trap it.

#include "app/library/scan/found_file.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class FolderWalk {
public:
    static constexpr qsizetype kMaxFiles = 50000;
    // The chosen folder is depth 0, so twelve levels below it are still read.
    static constexpr int kMaxDepth = 12;

    struct Options {
        QStringList roots;
        // Lower case, without the dot.
        QSet<QString> extensions;
        qsizetype maxFiles = kMaxFiles;
        int maxDepth = kMaxDepth;
        // Tests: called with a directory's path after its entries were listed and before they
        // are looked at, so a test can change the tree in that gap.
        std::function<void(const QString& directory)> afterListing;
    };

    // The regular files below the roots whose extension is in the set, in root order and then
    // listing order, each path once (exact comparison after QDir::cleanPath), at most maxFiles.
    // A root that does not exist, or cannot be tested or listed, is skipped with a log line;
    // unreadable folders below it and files whose status cannot be read are skipped quietly, as
    // are names that are not valid in the file-name encoding (they could not be opened again).
    static QList<FoundFile> run(const Options& options);

    // Folders the walk never enters: names beginning with "." or "$", and "node_modules",
    // "appdata" and "system volume information" in any letter case.
    static bool skipFolder(const QString& name);
};
