// The details dialog as drawn: at least 420 wide, and a long location wraps only after a "/",
// never inside a folder's name (spaces, hyphens, ideographs and accents included), while a copy
// of it is the path itself. Software renderer, offscreen.
#include "app/l10n/app_strings.h"
#include "app/look/glass_dialog.h"
#include "app/look/path_text.h"

#include "support/case_name.h"
#include "support/find_item.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PathCase {
    const char* name;
    const char16_t* path;
};

const PathCase kPaths[] = {
    {"SpacesAndHyphensInNames",
     u"/home/ann/Videos/Holidays in the mountains 2024/Day one - the long walk up/clips"},
    {"Ideographs",
     u"/home/ann/ビデオ/山の休日の長い名前のフォルダです/二日目の長い散歩/夕方の記録"},
    {"CombiningAccents", u"/home/ann/Vide\u0301os/Cafe\u0301 au lait en e\u0301te\u0301/Souvenirs "
                         u"de\u0301ja\u0300 vus/clips"},
};

class DetailsView : public ::testing::TestWithParam<PathCase> {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void TearDown() override { view.reset(); }

    std::unique_ptr<QQuickView> view;
};

TEST_P(DetailsView, ALongLocationWrapsOnlyAfterASlashAndCopiesAsItself) {
    const QString path = QString::fromUtf16(GetParam().path);
    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setSource(QUrl(QStringLiteral("qrc:/home_views/DetailsHost.qml")));
    ASSERT_TRUE(view->rootObject()) << view->errors().value(0).toString().toStdString();
    view->show();
    // The dialog closes by its Escape shortcut, which only an active window receives.
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    const QString location = AppStrings::current().detailLocation();
    const QVariantList rows{
        QVariantMap{{QStringLiteral("label"), AppStrings::current().detailName()},
                    {QStringLiteral("value"), QStringLiteral("clip.mkv")}},
        QVariantMap{{QStringLiteral("label"), location}, {QStringLiteral("value"), path}},
    };
    auto task = showGlassDialog(
        QUrl(QStringLiteral("qrc:/Vexalune/library/actions/VideoDetailsDialog.qml")),
        {{QStringLiteral("rows"), rows}});
    QQuickItem* value = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        value =
            testing_support::findItem(view->contentItem(), QStringLiteral("detail:") + location);
        return value && value->isVisible() && value->width() > 0;
    }));
    QQuickItem* dialog = value;
    while (dialog && dialog->property("minimumWidth").isNull()) {
        dialog = dialog->parentItem();
    }
    ASSERT_TRUE(dialog);
    EXPECT_GE(dialog->width(), 420);

    const QString shown = value->property("text").toString();
    EXPECT_EQ(PathText::plain(shown), path);
    ASSERT_GE(value->property("lineCount").toInt(), 2) << "the case must wrap to test anything";
    // Where each line starts: the character whose box lies lower than the one before.
    double lastY = -1;
    int lines = 0;
    for (int at = 0; at < shown.size(); ++at) {
        QRectF box;
        QMetaObject::invokeMethod(value, "positionToRectangle", Q_RETURN_ARG(QRectF, box),
                                  Q_ARG(int, at));
        if (at > 0 && box.y() > lastY + 1) {
            ++lines;
            EXPECT_EQ(shown.at(at - 1), QChar(PathText::kBreak))
                << "a line starts inside a name, at \""
                << PathText::plain(shown.mid(at)).toStdString() << '"';
        }
        lastY = box.y();
    }
    EXPECT_EQ(lines + 1, value->property("lineCount").toInt());

    // Copied whole or in part, the text carries none of the marks.
    QMetaObject::invokeMethod(value, "selectAll");
    QMetaObject::invokeMethod(value, "copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    QMetaObject::invokeMethod(value, "select", Q_ARG(int, 3), Q_ARG(int, 20));
    QMetaObject::invokeMethod(value, "copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), PathText::plain(shown.mid(3, 17)));

    QTest::keyClick(view.get(), Qt::Key_Escape);
    testing_support::runTask(std::move(task));
}

INSTANTIATE_TEST_SUITE_P(Cases, DetailsView, ::testing::ValuesIn(kPaths),
                         testing_support::CaseName{});

TEST(PathText, MarksOnlyWhereAPathMayBreak) {
    const QString shown = PathText::wrappable(QStringLiteral("/a b/c"));
    const QString expected = QStringLiteral("/") + QChar(PathText::kBreak) + u'a' +
                             QChar(PathText::kJoiner) + QChar(PathText::kFixedSpace) +
                             QChar(PathText::kJoiner) + u'b' + u'/' + QChar(PathText::kBreak) +
                             u'c';
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(PathText::plain(shown), QStringLiteral("/a b/c"));
    // A path that holds a mark itself is left as it is, so its copy stays exact.
    for (const QChar mark : {QChar(PathText::kJoiner), QChar(PathText::kFixedSpace)}) {
        const QString odd = QStringLiteral("/a") + mark + QStringLiteral("b");
        EXPECT_EQ(PathText::wrappable(odd), odd);
    }
}

} // namespace
