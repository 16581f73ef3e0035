#pragma once

// The preferences database on disk: its access rights, its header and setting a damaged one
// aside together with SQLite's companion files.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace preferences_file {

// Creates the file with owner-only access, whatever the umask says.
void createPrivateFile(const QByteArray& path);
// Takes group and other access away from an existing file; owner bits stay as they are, so a
// file the user made read-only stays read-only.
void removeForeignAccess(const QByteArray& path);
// SQLite's companion files of a database. A journal left beside a new file would be replayed
// into it, so they always move together with the database.
const QStringList& companionSuffixes();
// True for an empty file (a new database) and for one that starts like an SQLite database.
bool hasDatabaseHeader(const QString& path);
// True also for a dangling symbolic link.
bool pathExists(const QString& path);
// Renames the database and its companions to "<path>.damaged-<timestamp>[-n]" (so the copy can
// still be opened with its WAL). Nothing is deleted. Returns the new name, or empty on failure.
QString setAside(const QString& path);

} // namespace preferences_file
