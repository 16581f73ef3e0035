// The application font's generic family pinned to the face it resolves to: the same face draws
// the texts, other scripts fall back to the same faces, and a theme change on the window pins the
// desktop's font again.
#include "host/platform/default_font_family.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The application font is shared by the whole process, so each test's change to it is undone
// afterwards.
class DefaultFontFamilyTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = QGuiApplication::font(); }
    void TearDown() override { QGuiApplication::setFont(saved_); }

    // Changes only the family and size; the other attributes stay those of the current application
    // font.
    static QFont generic(int pixelSize = 13) {
        QFont font = QGuiApplication::font();
        font.setFamily(QStringLiteral("Sans Serif"));
        font.setPixelSize(pixelSize);
        return font;
    }

    QWindow window_;

private:
    QFont saved_;
};

// The faces that draw each word of `text` in `font`, fallbacks included.
QString facesDrawing(const QString& text, const QFont& font) {
    QStringList faces;
    for (const QString& word : text.split(u' ')) {
        QTextLayout layout(word, font);
        // A layout has glyph runs only after a line has been created between beginLayout and
        // endLayout.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList wordFaces;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            wordFaces.append(run.rawFont().familyName());
        }
        // Sorted so that the order of the runs within a word does not count as a difference.
        wordFaces.sort();
        faces.append(word + QStringLiteral(": ") + wordFaces.join(QStringLiteral(", ")));
    }
    return faces.join(QStringLiteral("; "));
}

TEST_F(DefaultFontFamilyTest, AGenericFamilyBecomesTheFaceItResolvesTo) {
    QGuiApplication::setFont(generic());
    // QFontInfo tells the face that was matched, whereas QFont::family gives back the name that
    // was asked for.
    const QFontInfo before(generic());

    DefaultFontFamily(window_).pin();

    const QFont pinned = QGuiApplication::font();
    EXPECT_EQ(pinned.family(), before.family());
    EXPECT_NE(pinned.family(), QStringLiteral("Sans Serif"));
    EXPECT_EQ(pinned.pixelSize(), 13);
    const QFontInfo after(pinned);
    EXPECT_EQ(after.family(), before.family());
    EXPECT_EQ(after.styleName(), before.styleName());
    // Pinned again, nothing changes.
    DefaultFontFamily(window_).pin();
    EXPECT_EQ(QGuiApplication::font(), pinned);
}

TEST_F(DefaultFontFamilyTest, TextsOfOtherScriptsFallBackToTheSameFaces) {
    QGuiApplication::setFont(generic());
    const QString text =
        QStringLiteral("Abc \u65E5\u672C\u8A9E \u0645\u0631\u062D\u0628\u0627 \u0416\u0443\u043A");
    // Taken before pinning, so that it shows the fallbacks of the generic family.
    const QString before = facesDrawing(text, generic());

    DefaultFontFamily(window_).pin();

    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(facesDrawing(text, QGuiApplication::font()).toStdString(), before.toStdString());
}

TEST_F(DefaultFontFamilyTest, AThemeChangePinsTheDesktopsFontAgain) {
    auto* follower = new DefaultFontFamily(window_);
    follower->pin();
    // A size of 31 marks a font the theme change has to replace.
    QGuiApplication::setFont(generic(31));

    QEvent themeChange(QEvent::ThemeChange);
    // sendEvent returns after the event is handled, so the font can be checked without waiting.
    QCoreApplication::sendEvent(&window_, &themeChange);

    EXPECT_EQ(QGuiApplication::font(),
              DefaultFontFamily::resolved(QFontDatabase::systemFont(QFontDatabase::GeneralFont)));
    // With the marker size gone, the font came from the desktop's setting and not from pinning the
    // current application font again.
    EXPECT_NE(QGuiApplication::font().pixelSize(), 31);
}

} // namespace
