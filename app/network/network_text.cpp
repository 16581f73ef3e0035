/*
 * Strips whitespace from both ends of a text, using its own fixed set of code points.
 */
#include "app/network/network_text.h"

namespace NetworkText {

bool isTrimmedSpace(char16_t c) {
    if ((c >= 9 && c <= 13) || c == 32) {
        return true;
    }
    if (c < 0x85) {
        return false;
    }
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Returns a view into the caller's text, which must outlive it. For three spaces, begin reaches 3,
// end stays 3 and the result is empty.
QStringView trim(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text[begin].unicode())) {
        ++begin;
    }
    while (end > begin && isTrimmedSpace(text[end - 1].unicode())) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

QString trimmed(QStringView text) {
    return trim(text).toString();
}

} // namespace NetworkText
