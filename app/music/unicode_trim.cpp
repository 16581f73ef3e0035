/*
 * Trims by moving indexes inward past the units isSpace accepts, then cutting once with mid, so
 * the caller's string is never modified.
 */
#include "app/music/unicode_trim.h"

namespace unicode_trim {

bool isSpace(char16_t unit) {
    return (unit >= 9 && unit <= 13) || unit == 32 || unit == 0x85 || unit == 0xA0 ||
           unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 ||
           unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000 || unit == 0xFEFF;
}

QString trim(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text[start].unicode())) {
        ++start;
    }
    // Stopping at start keeps the indexes from crossing on all-blank text: three spaces give start
    // 3, end 3 and an empty result.
    while (end > start && isSpace(text[end - 1].unicode())) {
        --end;
    }
    return start == 0 && end == text.size() ? text : text.mid(start, end - start);
}

QString trimStart(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && isSpace(text[start].unicode())) {
        ++start;
    }
    return start == 0 ? text : text.mid(start);
}

} // namespace unicode_trim
