// The application font's generic family pinned to the face it resolves to: the same face draws
// the texts, and a font that already names a face is left alone.
#include "host/platform/default_font_family.h"

#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

class DefaultFontFamily : public ::testing::Test {
protected:
    void SetUp() override { saved_ = QGuiApplication::font(); }
    void TearDown() override { QGuiApplication::setFont(saved_); }

private:
    QFont saved_;
};

TEST_F(DefaultFontFamily, AGenericFamilyBecomesTheFaceItResolvesTo) {
    QFont generic = QGuiApplication::font();
    generic.setFamily(QStringLiteral("Sans Serif"));
    generic.setPixelSize(13);
    QGuiApplication::setFont(generic);
    const QFontInfo before(generic);

    default_font_family::pinToResolvedFace();

    const QFont pinned = QGuiApplication::font();
    EXPECT_EQ(pinned.family(), before.family());
    EXPECT_NE(pinned.family(), QStringLiteral("Sans Serif"));
    EXPECT_EQ(pinned.pixelSize(), 13);
    const QFontInfo after(pinned);
    EXPECT_EQ(after.family(), before.family());
    EXPECT_EQ(after.styleName(), before.styleName());
}

TEST_F(DefaultFontFamily, AFaceAlreadyNamedIsLeftAsItIs) {
    QFont generic = QGuiApplication::font();
    generic.setFamily(QStringLiteral("Sans Serif"));
    QGuiApplication::setFont(generic);
    default_font_family::pinToResolvedFace();
    const QFont pinned = QGuiApplication::font();

    default_font_family::pinToResolvedFace();
    EXPECT_EQ(QGuiApplication::font(), pinned);
}

// The faces that draw each word of `text` in `font`, fallbacks included.
QStringList facesDrawing(const QString& text, const QFont& font) {
    QStringList faces;
    for (const QString& word : text.split(u' ')) {
        QTextLayout layout(word, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList wordFaces;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            wordFaces.append(run.rawFont().familyName());
        }
        wordFaces.sort();
        faces.append(word + QStringLiteral(": ") + wordFaces.join(QStringLiteral(", ")));
    }
    return faces;
}

TEST_F(DefaultFontFamily, TextsOfOtherScriptsFallBackToTheSameFaces) {
    QFont generic = QGuiApplication::font();
    generic.setFamily(QStringLiteral("Sans Serif"));
    QGuiApplication::setFont(generic);
    const QString text =
        QStringLiteral("Abc \u65E5\u672C\u8A9E \u0645\u0631\u062D\u0628\u0627 \u0416\u0443\u043A");
    const QStringList before = facesDrawing(text, generic);

    default_font_family::pinToResolvedFace();

    EXPECT_EQ(facesDrawing(text, QGuiApplication::font()).join(QStringLiteral("; ")).toStdString(),
              before.join(QStringLiteral("; ")).toStdString());
}

} // namespace
