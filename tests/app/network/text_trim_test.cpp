/*
 * Runs trimText over a table of texts, to fix which characters it strips from both ends and that
 * it leaves the inside alone.
 */
#include "app/network/text_trim.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

struct TrimCase {
    const char* name;
    QString text;
    QString trimmed;
};

// The byte order mark needs its own case because Qt does not count it as a space, so
// QString::trimmed would leave it in front of "#EXTM3U".
const TrimCase kTrimCases[] = {
    {"AsciiSpaceAndControls", QStringLiteral("\t\n\v\f\r  a b \r\n"), QStringLiteral("a b")},
    {"ByteOrderMark", QStringLiteral("\uFEFF#EXTM3U"), QStringLiteral("#EXTM3U")},
    {"IdeographicSpace", QStringLiteral("\u3000CCTV-1\u3000"), QStringLiteral("CCTV-1")},
    {"NoBreakAndNextLine", QStringLiteral("\u00A0\u0085x\u00A0"), QStringLiteral("x")},
    {"GeneralPunctuationSpaces",
     QStringLiteral("\u2000\u200A\u2028\u2029\u202F\u205F\u1680x\u2000"), QStringLiteral("x")},
    // Format characters that are not white space stay.
    {"ZeroWidthSpaceStays", QStringLiteral("\u200Bx\u180E"), QStringLiteral("\u200Bx\u180E")},
    {"InnerSpacesStay", QStringLiteral(" a\u3000b "), QStringLiteral("a\u3000b")},
    {"OnlySpaces", QStringLiteral(" \uFEFF\u3000 "), QString()},
    {"Empty", QString(), QString()},
};

class TextTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TextTrim, RemovesTheListedWhiteSpaceFromBothEnds) {
    // A null and an empty QString compare equal, so either may be returned for blank text.
    EXPECT_EQ(trimText(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextTrim, ::testing::ValuesIn(kTrimCases),
                         testing_support::CaseName{});

} // namespace
