#pragma once

// One row of the preferences table: a value with the name of its type beside it; a string list is
// stored as a JSON array of strings.

#include "app/platform/preferences.h"

#include <QByteArray>

#include <optional>

struct sqlite3_stmt;

namespace preference_row {

// The row the statement stands on (its type name in column 1, its value in column 2) as a value;
// nullopt when the row does not hold what its type says.
std::optional<PreferenceValue> decodeRow(sqlite3_stmt* statement);
// Binds the type name (?2) and the value (?3); text is bound from storage without a copy, so
// storage must outlive the step.
bool bindValue(sqlite3_stmt* statement, const PreferenceValue& value, QByteArray& storage);

} // namespace preference_row
