// The pickers' Qt Quick road under the software renderer (offscreen, where Qt draws its own
// dialogs in the window): DesktopMedia's default pickers open a real FolderDialog or FileDialog
// through the window's PickerHost, and whatever ends the dialog (accept, reject, the window going)
// answers the caller; a picker that cannot be shown answers none at once.
#include "app/library/scan/desktop_media.h"
#include "app/platform/picker_host.h"
#include "app/platform/quick_pickers.h"

#include "support/case_name.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Each test starts a pick and keeps its task unfinished, finds the dialog that opened under the
// host by object name, ends it with accept or reject, then runs the task to read the optional
// path. The fixture owns the window, and the host lives inside it, so a pick that should open a
// dialog needs show() first. Two tests call QuickPickers directly where no dialog can open, and a
// table of URLs checks the path conversion without a window.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// These must equal the object names of the dialogs, because openDialog finds a dialog by this name
// alone; dialogsGone looks for the same two names.
const char* dialogName(PickerHost::Kind kind) {
    return kind == PickerHost::Kind::Folder ? "folderPicker" : "filePicker";
}

QCoro::Task<std::optional<QString>> pick(PickerHost::Kind kind) {
    return kind == PickerHost::Kind::Folder ? DesktopMedia::pickFolder() : DesktopMedia::pickFile();
}

class PickerViews : public ::testing::Test {
protected:
    // Runs before the suite's first window, since Qt Quick settles its scene graph backend when
    // the first window is made.
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override { DesktopMedia::resetForTesting(); }
    void TearDown() override {
        // The window goes first, so a dialog that a failed test left open ends before DesktopMedia
        // is reset.
        view.reset();
        DesktopMedia::resetForTesting();
    }

    // A failed ASSERT here returns from this helper only, not from the test that called it;
    // openDialog therefore copes with a null host.
    void show() {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setSource(QUrl(QStringLiteral("qrc:/pickers_test/PickerView.qml")));
        ASSERT_TRUE(view->rootObject()) << view->errors().value(0).toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        host = view->rootObject()->findChild<PickerHost*>(QStringLiteral("pickers"));
        ASSERT_TRUE(host);
        ASSERT_EQ(PickerHost::current(), host);
    }

    // The open dialog of the kind, once it shows.
    QObject* openDialog(PickerHost::Kind kind) {
        QObject* dialog = nullptr;
        // Looks the dialog up again on each round, as it may not exist yet when the pick returns,
        // and waits for it to be visible too. On a timeout the failure is recorded and the result
        // is null, so callers assert on it before use.
        const bool shown = waitUntil([&] {
            dialog =
                host ? host->findChild<QObject*>(QString::fromLatin1(dialogName(kind))) : nullptr;
            return dialog && dialog->property("visible").toBool();
        });
        EXPECT_TRUE(shown) << "no open " << dialogName(kind) << " dialog";
        return shown ? dialog : nullptr;
    }

    // Chooses the URL in the open dialog as a user would before pressing its button: Qt's own
    // file dialog takes the file of its drawn dialog on accept, so the file is chosen there.
    void choose(QObject* dialog, PickerHost::Kind kind, const QUrl& url) {
        if (kind == PickerHost::Kind::Folder) {
            ASSERT_TRUE(dialog->setProperty("selectedFolder", url));
            return;
        }
        QObject* drawn = drawnFileDialog();
        ASSERT_TRUE(drawn) << "no drawn file dialog";
        ASSERT_TRUE(drawn->setProperty("currentFolder", url.adjusted(QUrl::RemoveFilename)));
        ASSERT_TRUE(drawn->setProperty("selectedFile", url));
    }

    // The file dialog Qt draws: a popup in the window's overlay, its items' owner.
    QObject* drawnFileDialog() {
        // Walks the visual tree with a list used as a stack. A popup is not an item itself, so it
        // is recognised as the QObject parent of one of its items, and by class name because its
        // type is private to Qt.
        QList<QQuickItem*> items{view->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem* item = items.takeLast();
            if (item->parent() && item->parent()->inherits("QQuickFileDialogImpl")) {
                return item->parent();
            }
            items.append(item->childItems());
        }
        return nullptr;
    }

    // Waits instead of looking once, since a dialog may be deleted only when the event loop runs
    // again. The host is used unchecked, so the window must still be open.
    bool dialogsGone() {
        return waitUntil([&] {
            return !host->findChild<QObject*>(QStringLiteral("folderPicker")) &&
                   !host->findChild<QObject*>(QStringLiteral("filePicker"));
        });
    }

    std::unique_ptr<QQuickView> view;
    // Becomes null by itself when the view destroys its scene, so it never dangles after
    // view.reset().
    QPointer<PickerHost> host;
};

struct KindCase {
    const char* name;
    PickerHost::Kind kind;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of KindCase;
// without it a failure would print the raw bytes of the case.
void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.name;
}

const KindCase kKinds[] = {{"Folder", PickerHost::Kind::Folder}, {"File", PickerHost::Kind::File}};

// Adds only the parameter interface, because PickerViews already derives from Test and
// TestWithParam would bring in a second Test base.
class PickerKindViews : public PickerViews, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PickerKindViews, ARejectedDialogAnswersNoneAndIsDeleted) {
    show();
    auto task = pick(GetParam().kind);
    QObject* dialog = openDialog(GetParam().kind);
    ASSERT_TRUE(dialog);
    // Called by name, as the dialog is known here only as a QObject.
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);
    EXPECT_TRUE(dialogsGone());
}

TEST_P(PickerKindViews, AnAcceptedDialogAnswersTheLocalPathOfItsChoice) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const bool folder = GetParam().kind == PickerHost::Kind::Folder;
    // The space and the # show that the answer is decoded: "a b#1.mkv" travels in the URL as
    // a%20b%231.mkv, and a bare # would start a fragment.
    const QString chosen = folder ? QDir(files.path()).filePath(QStringLiteral("My Films"))
                                  : QDir(files.path()).filePath(QStringLiteral("a b#1.mkv"));
    ASSERT_TRUE(folder ? QDir().mkpath(chosen) : QFile(chosen).open(QIODevice::WriteOnly));
    show();
    auto task = pick(GetParam().kind);
    QObject* dialog = openDialog(GetParam().kind);
    ASSERT_TRUE(dialog);
    choose(dialog, GetParam().kind, QUrl::fromLocalFile(chosen));
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_EQ(runTask(std::move(task)), chosen);
    EXPECT_TRUE(dialogsGone());
}

TEST_P(PickerKindViews, APickWhileADialogIsOpenAnswersNoneAndOpensNoSecondDialog) {
    show();
    // The first pick is a folder in both cases, so the second one is tried with the same kind and
    // with the other kind.
    auto first = DesktopMedia::pickFolder();
    QObject* dialog = openDialog(PickerHost::Kind::Folder);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(runTask(pick(GetParam().kind)), std::nullopt);
    EXPECT_EQ(host->findChildren<QObject*>(QStringLiteral("folderPicker")).size(), 1);
    EXPECT_EQ(host->findChildren<QObject*>(QStringLiteral("filePicker")).size(), 0);
    // The refused pick must leave the first one waiting and able to answer.
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_EQ(runTask(std::move(first)), std::nullopt);
}

TEST_P(PickerKindViews, ClosingTheWindowWhileADialogIsOpenAnswersNone) {
    show();
    auto task = pick(GetParam().kind);
    ASSERT_TRUE(openDialog(GetParam().kind));
    // Destroys the host and its dialog while the task still waits, so the answer has to come from
    // their destruction, not from accept or reject.
    view.reset();
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);
    // The rule of one picker at a time was released: a new window's picker opens.
    show();
    auto next = pick(GetParam().kind);
    QObject* dialog = openDialog(GetParam().kind);
    ASSERT_TRUE(dialog);
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_EQ(runTask(std::move(next)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PickerKindViews, ::testing::ValuesIn(kKinds),
                         testing_support::CaseName{});

TEST_F(PickerViews, TheFilePickerOpensWhereAskedWithItsFiltersInTheHostsColours) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    show();
    // One colour is given as a QColor and the other as text; both must read back as colours from
    // the drawn dialog.
    host->setDialogPalette({{QStringLiteral("window"), QColor(QStringLiteral("#102030"))},
                            {QStringLiteral("text"), QStringLiteral("#e0e0e0")}});
    const QStringList filters = {QStringLiteral("Backups (*.json)"),
                                 QStringLiteral("All files (*)")};
    auto task = DesktopMedia::pickFile({files.path(), filters});
    QObject* dialog = openDialog(PickerHost::Kind::File);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(files.path()));
    EXPECT_EQ(dialog->property("nameFilters").toStringList(), filters);
    // Index 0 is the first filter passed, "Backups (*.json)". QQmlProperty is used because
    // QObject::property does not follow a dotted name.
    EXPECT_EQ(QQmlProperty(dialog, QStringLiteral("selectedNameFilter.index")).read().toInt(), 0);
    QObject* drawn = drawnFileDialog();
    ASSERT_TRUE(drawn) << "no drawn file dialog";
    EXPECT_EQ(QQmlProperty(drawn, QStringLiteral("palette.window")).read().value<QColor>(),
              QColor(QStringLiteral("#102030")));
    EXPECT_EQ(QQmlProperty(drawn, QStringLiteral("palette.text")).read().value<QColor>(),
              QColor(QStringLiteral("#e0e0e0")));
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);

    // Without options: the home folder, every file.
    auto plain = DesktopMedia::pickFile();
    dialog = openDialog(PickerHost::Kind::File);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(QDir::homePath()));
    EXPECT_TRUE(dialog->property("nameFilters").toStringList().isEmpty());
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_EQ(runTask(std::move(plain)), std::nullopt);
}

TEST_F(PickerViews, WithoutAHostAPickerAnswersNoneAtOnce) {
    // No view has been made in this test, so a host left behind by an earlier test would show up
    // here.
    ASSERT_EQ(PickerHost::current(), nullptr);
    QuickPickers pickers;
    EXPECT_EQ(runTask(pickers.pickFolder()), std::nullopt);
    EXPECT_EQ(runTask(pickers.pickFile({})), std::nullopt);
}

TEST_F(PickerViews, AHostInNoWindowAnswersNoneAtOnce) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import Vexalune\nPickerHost {}", QUrl());
    std::unique_ptr<QObject> windowless(component.create());
    ASSERT_TRUE(windowless) << component.errorString().toStdString();
    // Unlike the test above, a host is current here, so the lack of a window alone has to give the
    // empty answer.
    ASSERT_EQ(PickerHost::current(), windowless.get());
    QuickPickers pickers;
    EXPECT_EQ(runTask(pickers.pickFolder()), std::nullopt);
    EXPECT_EQ(runTask(pickers.pickFile({})), std::nullopt);
}

struct UrlCase {
    const char* name;
    QUrl url;
    // Empty when the URL must give no path.
    std::optional<QString> path;
};

void PrintTo(const UrlCase& c, std::ostream* out) {
    *out << c.name;
}

class PickedUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(PickedUrlTest, BecomesACleanLocalPathOrNone) {
    EXPECT_EQ(QuickPickers::pathOf(GetParam().url), GetParam().path);
}

// The escaped case turns %20 into a space and %23 into #; the folder cases lose the trailing slash
// and resolve x/.. away. "file:" has the local scheme but no path, so checking the scheme alone
// would not be enough to give none.
const UrlCase kUrlCases[] = {
    {"LocalFile", QUrl(QStringLiteral("file:///home/u/Films/clip.mkv")),
     QStringLiteral("/home/u/Films/clip.mkv")},
    {"EscapedCharacters", QUrl(QStringLiteral("file:///home/u/a%20b%231.mkv")),
     QStringLiteral("/home/u/a b#1.mkv")},
    {"FolderWithTrailingSlash", QUrl(QStringLiteral("file:///home/u/Films/")),
     QStringLiteral("/home/u/Films")},
    {"DotDotSegments", QUrl::fromLocalFile(QStringLiteral("/home/u/x/../Films")),
     QStringLiteral("/home/u/Films")},
    {"Empty", QUrl(), std::nullopt},
    {"RemoteAddress", QUrl(QStringLiteral("https://example.org/clip.mkv")), std::nullopt},
    {"FileSchemeWithoutPath", QUrl(QStringLiteral("file:")), std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Urls, PickedUrlTest, ::testing::ValuesIn(kUrlCases),
                         testing_support::CaseName{});

} // namespace
