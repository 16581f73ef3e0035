#pragma once

// Text helpers shared by the network sources' parsers (channel lists, WebDAV listings, device
// descriptions). Pure functions, any thread.

#include <QString>
#include <QStringView>

namespace NetworkText {

// True for the white space that trim() removes: the code points 9 to 13, 32, 0x85, 0xA0, 0x1680,
// 0x2000 to 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000 and 0xFEFF (a byte-order mark).
bool isTrimmedSpace(char16_t c);

// The text without that white space at either end. Unlike QString::trimmed it also drops a
// byte-order mark, and it keeps other format characters (U+200B, U+180E) that are not spaces.
QStringView trim(QStringView text);
QString trimmed(QStringView text);

} // namespace NetworkText
