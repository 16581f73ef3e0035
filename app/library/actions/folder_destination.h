#pragma once

// A folder that may receive videos on the phone road: the name shown to the user and its path
// relative to the phone's shared storage, ending with "/" ("Movies/Trips/"). The empty value
// (both texts empty) marks the "New folder..." entry of the destination sheet.

#include <QString>

struct FolderDestination {
    QString name;
    QString relativePath;

    bool isMarker() const { return name.isEmpty() && relativePath.isEmpty(); }
    friend bool operator==(const FolderDestination&, const FolderDestination&) = default;
};
