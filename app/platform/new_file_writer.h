#pragma once

// Puts a new file into a folder without ever replacing one: the name "<base><extension>", else
// "<base> (2)<extension>", "<base> (3)<extension>"... The content is written to a temporary file
// in that folder first and then renamed to the first free name with a rename that refuses to
// replace (renameat2 with RENAME_NOREPLACE), so nobody sees a half-written file, two savers never
// take the same name, and a failure leaves nothing behind. Blocking file work: call it off the UI
// thread. Stateless.

#include <QByteArray>
#include <QString>

#include <optional>

class NewFileWriter {
public:
    // The path written, or none when the folder cannot be made or the file cannot be written.
    static std::optional<QString> write(const QString& folder, const QString& base,
                                        const QString& extension, const QByteArray& bytes);
    // Moves a finished file of the same folder to the first free name; the path it took, or none
    // (the file is then removed).
    static std::optional<QString> place(const QString& finished, const QString& folder,
                                        const QString& base, const QString& extension);
    // A name for a temporary file in the folder that no other file has yet (it is created
    // empty), or none.
    static std::optional<QString> temporaryIn(const QString& folder, const QString& extension);
};
