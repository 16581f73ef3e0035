/*
 * Checks the arithmetic behind the skeleton grid and the sheets, and how popup answers are
 * normalised, without opening a window. The rules are static functions, so a test feeds in one row
 * of a table and compares the result, with no state carried between rows. Many rows sit on or next
 * to a boundary, where a changed comparison or rounding would show first.
 */
#include "app/look/glass_popup_relay.h"
#include "app/look/glass_sheet_layout.h"
#include "app/look/library_skeleton_layout.h"

#include "support/case_name.h"

#include <QJSValue>

#include <gtest/gtest.h>

namespace {

struct ColumnCase {
    const char* name;
    double width;
    int columns;
    double cellWidth;
};

// Cells share the width less the 12-pixel gaps, as few as keep each at most 260 wide.
const ColumnCase kColumns[] = {
    {"ThousandPixelsGiveFour", 1000, 4, 241},
    {"ExactlyOneFullCell", 260, 1, 260},
    {"JustOverOneCell", 261, 2, 124.5},
    {"OneCellAndAGapTakeTwo", 272, 2, 130},
    {"ExactlyTwoFullCells", 532, 2, 260},
    {"TwoCellsAndAGapTakeThree", 544, 3, 520.0 / 3},
    {"Narrow", 120, 1, 120},
    {"Wide", 1920, 8, 229.5},
    {"NoWidthStillOneColumn", 0, 1, 0},
};

class SkeletonColumns : public ::testing::TestWithParam<ColumnCase> {};

// The expected count is the width plus one gap, divided by 272 and rounded up: 1000 gives 1012 /
// 272 = 3.7, so 4 columns of (1000 - 36) / 4 = 241. The gap is added because n cells have only n -
// 1 gaps between them.
TEST_P(SkeletonColumns, FollowTheWidthWithCellsAtMost260Wide) {
    const ColumnCase& c = GetParam();
    EXPECT_EQ(LibrarySkeletonLayout::columns(c.width), c.columns);
    const QSizeF cell = LibrarySkeletonLayout::cellSize(c.width);
    EXPECT_NEAR(cell.width(), c.cellWidth, 1e-9);
    EXPECT_LE(cell.width(), 260);
    EXPECT_NEAR(cell.height(), c.cellWidth / 1.28, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkeletonColumns, ::testing::ValuesIn(kColumns),
                         testing_support::CaseName{});

struct SheetHeightCase {
    const char* name;
    double available;
    bool scrollControlled;
    double fraction;
    double maxHeight;
};

// A fraction of 0 stands for none, which is why the second row gets the full 800 and not 0. A
// fraction above 1 counts as 1, and negative space gives 0.
const SheetHeightCase kSheetHeights[] = {
    {"PlainSheetTakesNineSixteenths", 800, false, 0, 450},
    {"ScrollControlledTakesTheFullHeight", 800, true, 0, 800},
    {"CallersFractionLimitsAScrollControlledSheet", 800, true, 0.7, 560},
    {"CallersFractionAboveNineSixteenthsDoesNotLiftAPlainSheet", 800, false, 0.85, 450},
    {"FractionAboveOneIsTheFullHeight", 600, true, 3, 600},
    {"NoSpace", -5, true, 0, 0},
};

class SheetHeight : public ::testing::TestWithParam<SheetHeightCase> {};

TEST_P(SheetHeight, KeepsTheSheetWithinItsLimit) {
    const SheetHeightCase& c = GetParam();
    EXPECT_NEAR(GlassSheetLayout::maxHeight(c.available, c.scrollControlled, c.fraction),
                c.maxHeight, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetHeight, ::testing::ValuesIn(kSheetHeights),
                         testing_support::CaseName{});

struct SheetDragCase {
    const char* name;
    double dragged;
    double height;
    double velocity;
    bool closes;
};

// Half of 500 is 250, so 260 closes and 200 does not. A fling outweighs the distance: 20 is enough
// at 900 downwards, and 300 is not at -900. With no height the sheet stays, although 10 is past
// half of 0.
const SheetDragCase kSheetDrags[] = {
    {"PastHalfwayCloses", 260, 500, 0, true}, {"LessThanHalfwaySettlesBack", 200, 500, 0, false},
    {"FlingDownCloses", 20, 500, 900, true},  {"FlingUpStays", 300, 500, -900, false},
    {"NoHeightStays", 10, 0, 0, false},
};

class SheetDrag : public ::testing::TestWithParam<SheetDragCase> {};

TEST_P(SheetDrag, ClosesOnAFlingOrPastHalfway) {
    const SheetDragCase& c = GetParam();
    EXPECT_EQ(GlassSheetLayout::closesOnRelease(c.dragged, c.height, c.velocity), c.closes);
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetDrag, ::testing::ValuesIn(kSheetDrags),
                         testing_support::CaseName{});

TEST(SheetFill, GivenColourKeepsItsOwnAlpha) {
    // The player's dark grey is opaque, so no picture shows through its text.
    const QColor opaque = GlassSheetLayout::fill(true, QColor(0x1C, 0x1C, 0x1E), Qt::white);
    EXPECT_EQ(opaque, QColor(0x1C, 0x1C, 0x1E));
    EXPECT_EQ(opaque.alpha(), 255);
    const QColor half = QColor::fromRgbF(0.1F, 0.2F, 0.3F, 0.5F);
    EXPECT_EQ(GlassSheetLayout::fill(true, half, Qt::white), half);
}

TEST(SheetFill, WithoutAColourIsTheGlassSheet) {
    const QColor glass = QColor::fromRgbF(1, 1, 1, 0.68F);
    // The red must be ignored, because the flag says that no colour was given.
    EXPECT_EQ(GlassSheetLayout::fill(false, QColor(Qt::red), glass), glass);
    EXPECT_EQ(GlassSheetLayout::width(1280), 640);
    EXPECT_EQ(GlassSheetLayout::width(500), 500);
}

struct AnswerCase {
    const char* name;
    QVariant value;
    QVariant expected;
};

// A QVariant holding nullptr or a script null is itself valid, so normalised has to look inside
// it. False and empty text are real answers and must not be taken for none.
const AnswerCase kAnswers[] = {
    {"UndefinedIsNone", QVariant::fromValue(QJSValue(QJSValue::UndefinedValue)), QVariant()},
    {"ScriptNullIsNone", QVariant::fromValue(QJSValue(QJSValue::NullValue)), QVariant()},
    {"NullIsNone", QVariant::fromValue(nullptr), QVariant()},
    {"FalseStaysAnAnswer", QVariant(false), QVariant(false)},
    {"EmptyTextStaysAnAnswer", QVariant(QString()), QVariant(QString())},
    {"ScriptNumberBecomesPlain", QVariant::fromValue(QJSValue(3)), QVariant(3)},
};

class PopupAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PopupAnswer, KeepsEveryAnswerButNone) {
    const QVariant result = GlassPopupRelay::normalised(GetParam().value);
    EXPECT_EQ(result.isValid(), GetParam().expected.isValid());
    if (GetParam().expected.isValid()) {
        EXPECT_EQ(result, GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PopupAnswer, ::testing::ValuesIn(kAnswers),
                         testing_support::CaseName{});

} // namespace
