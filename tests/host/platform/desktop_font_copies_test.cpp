// The web font copies of faces that a desktop font file holds too leave fontconfig's list; a face
// installed only as a web font, or only in another style, stays.
#include "host/platform/desktop_font_copies.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using desktop_font_copies::FontFile;

FontFile font(const char* family, const char* style, const QString& path) {
    return {QString::fromUtf8(family), QString::fromUtf8(style), path};
}

TEST(DesktopFontCopiesTest, FindsTheWebCopiesOfDesktopFaces) {
    const QString ttf = QStringLiteral("/fonts/truetype/Icons-Regular.ttf");
    const QString woff2 = QStringLiteral("/fonts/woff/Icons-Regular.woff2");
    const QString woff = QStringLiteral("/fonts/woff/Icons-Regular.woff");
    const QString upper = QStringLiteral("/fonts/woff/ICONS-REGULAR.WOFF2");
    const QString otf = QStringLiteral("/fonts/opentype/Sans-Bold.otf");
    const QString webOnly = QStringLiteral("/fonts/woff/Web-Regular.woff2");
    const QString otherStyle = QStringLiteral("/fonts/woff/Sans-Italic.woff2");
    const QString noName = QStringLiteral("/fonts/woff/Unnamed.woff2");
    const struct {
        const char* what;
        QList<FontFile> files;
        QStringList copies;
    } cases[] = {
        {"both web formats beside a TrueType file",
         {font("Material Icons", "Regular", woff2), font("Material Icons", "Regular", ttf),
          font("Material Icons", "Regular", woff)},
         {woff2, woff}},
        {"family and style compared without case; the suffix too",
         {font("Material Icons", "Regular", ttf), font("material icons", "REGULAR", upper)},
         {upper}},
        {"an OpenType file holds the face",
         {font("Sans", "Bold", otf), font("Sans", "Bold", QStringLiteral("/w/Sans-Bold.woff"))},
         {QStringLiteral("/w/Sans-Bold.woff")}},
        {"a face only a web font holds stays", {font("Web", "Regular", webOnly)}, {}},
        {"another style of a desktop family stays",
         {font("Sans", "Bold", otf), font("Sans", "Italic", otherStyle)},
         {}},
        {"files without a family are not matched",
         {font("", "Regular", QStringLiteral("/x/a.ttf")), font("", "Regular", noName)},
         {}},
        {"desktop files alone", {font("Sans", "Bold", otf), font("Icons", "Regular", ttf)}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktop_font_copies::webCopies(c.files), c.copies) << c.what;
    }
}

// The files fontconfig now lists for `family`.
QStringList listedFiles(const char* family) {
    QStringList files;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                files.append(QString::fromUtf8(reinterpret_cast<const char*>(file)));
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return files;
}

// On this machine's fonts: Debian installs the icon font the views draw as TrueType, WOFF and
// WOFF2; after the leave-out only the TrueType file is listed, and every other family keeps its
// files.
TEST(DesktopFontCopiesTest, LeavesTheIconFontsWebCopiesOutOfFontconfigsList) {
    const QStringList before = listedFiles("Material Icons");
    const bool hasWeb = std::any_of(before.cbegin(), before.cend(), [](const QString& file) {
        return file.endsWith(QLatin1String(".woff")) || file.endsWith(QLatin1String(".woff2"));
    });
    const bool hasDesktop = std::any_of(before.cbegin(), before.cend(), [](const QString& file) {
        return file.endsWith(QLatin1String(".ttf"));
    });
    if (!hasWeb || !hasDesktop) {
        GTEST_SKIP() << "the icon font is not installed as both a web and a desktop font here";
    }
    const qsizetype sansFiles = listedFiles("Noto Sans").size();

    desktop_font_copies::leaveOutWebCopies();

    const QStringList after = listedFiles("Material Icons");
    ASSERT_FALSE(after.isEmpty());
    for (const QString& file : after) {
        EXPECT_TRUE(file.endsWith(QLatin1String(".ttf"))) << file.toStdString();
    }
    EXPECT_EQ(listedFiles("Noto Sans").size(), sansFiles);
}

// The first font use waits for an expected leave-out, and not for one never expected.
TEST(DesktopFontCopiesTest, AwaitingReturnsOnceTheExpectedLeaveOutHasEnded) {
    desktop_font_copies::awaitLeftOut(); // none expected: at once

    desktop_font_copies::expectLeaveOut();
    std::atomic<bool> begun = false;
    std::thread worker([&begun] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        begun = true;
        desktop_font_copies::leaveOutWebCopies();
    });
    desktop_font_copies::awaitLeftOut();
    EXPECT_TRUE(begun.load()); // it waited for the worker rather than return at once
    worker.join();
    desktop_font_copies::awaitLeftOut(); // ended: at once again
}

} // namespace
