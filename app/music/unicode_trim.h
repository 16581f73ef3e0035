#pragma once

// Trimming of lyrics and tag texts: removes the white-space code points 9 to 13, 32, 0x85, 0xA0,
// 0x1680, 0x2000 to 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000 and the byte-order mark
// 0xFEFF (which QString::trimmed keeps). Qt Core only, so the fuzz build links it. Pure; any
// thread.

#include <QString>

namespace unicode_trim {

bool isSpace(char16_t unit);
// Both ends.
QString trim(const QString& text);
// The start only.
QString trimStart(const QString& text);

} // namespace unicode_trim
