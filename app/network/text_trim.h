#pragma once

// Trimming of text that peers send: removes from both ends the white-space code points 9 to 13,
// 32, 0x85, 0xA0, 0x1680, 0x2000 to 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000 and the
// byte-order mark 0xFEFF (which QString::trimmed keeps). Pure; any thread.

#include <QString>

QString trimText(const QString& text);
