// Dialogs and sheets read over any page: over a busy grid of black and white tiles titled in the
// opposite colour, every text of a popup keeps WCAG AA contrast (4.5:1) against each composited
// pixel behind it, and the page around the popup is dimmed by its scrim. Built twice: on the
// software scene graph (offscreen) and on OpenGL under an X server (llvmpipe there, which draws
// the glass without its blur, like the software renderer; run once more with the blur forced),
// failing on any QML warning.
#include "app/look/app_theme.h"
#include "app/look/glass_dialog.h"
#include "app/look/glass_effects.h"
#include "app/look/glass_popup_host.h"
#include "app/look/glass_sheet.h"

#include "support/find_item.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"
#include "support/temporary_preferences.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QVariantAnimation>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

const QString kViews = QStringLiteral("qrc:/widgets_test/");
constexpr double kWcagAA = 4.5;

QStringList& warnings() {
    static QStringList list;
    return list;
}

void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        warnings().append(message);
    }
}

// WCAG 2 relative luminance of an sRGB colour.
double luminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text colour as drawn over a pixel: blended by its own alpha.
QColor over(const QColor& text, const QColor& pixel) {
    const double a = text.alphaF();
    return QColor::fromRgbF(static_cast<float>(text.redF() * a + pixel.redF() * (1 - a)),
                            static_cast<float>(text.greenF() * a + pixel.greenF() * (1 - a)),
                            static_cast<float>(text.blueF() * a + pixel.blueF() * (1 - a)));
}

// Ends a running theme animation at its last step.
void settleTheme() {
    QVariantAnimation& animation = AppTheme::colorAnimation();
    if (animation.state() != QAbstractAnimation::Stopped) {
        animation.setCurrentTime(animation.duration());
    }
}

// A text item's rectangle in the scene, with its padded content, which may reach past it (a
// dialog's title padded within a header sized without the padding).
QRect textArea(QQuickItem* text) {
    const QRectF content(
        text->property("leftPadding").toDouble(), text->property("topPadding").toDouble(),
        text->property("contentWidth").toDouble(), text->property("contentHeight").toDouble());
    return text->mapRectToScene(text->boundingRect() | content).toAlignedRect();
}

// Where a text's glyphs lie within its area, grown by a few pixels: the pixels that change when
// it is hidden. Its padding can reach past the rounded corners of the panel it sits on, where no
// glyph is ever drawn. The whole area when nothing changes (a text drawn in its background's own
// colour, which then fails).
QRect glyphBox(const QImage& shown, const QImage& behind, const QRect& item) {
    QRect glyphs;
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x <= item.right(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = behind.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) >
                24) {
                glyphs |= QRect(x, y, 1, 1);
            }
        }
    }
    return glyphs.isEmpty() ? item : glyphs.adjusted(-3, -3, 3, 3) & item;
}

bool isText(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
}

void textsUnder(QQuickItem* item, QList<QQuickItem*>& texts) {
    if (!item->isVisible() || item->opacity() <= 0) {
        return;
    }
    if (isText(item) && !item->property("text").toString().trimmed().isEmpty() &&
        item->width() > 0 && item->height() > 0) {
        texts.append(item);
    }
    for (QQuickItem* child : item->childItems()) {
        textsUnder(child, texts);
    }
}

// PlainDialog: the controls style's Dialog (the update dialog's), over nothing that blurs.
enum class PopupKind { Dialog, Sheet, PlayerSheet, PlainDialog };

struct ContrastCase {
    const char* name;
    PopupKind kind;
    bool light;
};

// Small tiles put both extremes under every line of text; wide ones leave a blur nothing to
// average, so a bright or dark region stays so under the fill.
struct Backdrop {
    const char* name;
    int tileWidth;
};

const Backdrop kBackdrops[] = {{"OverSmallTiles", 40}, {"OverWideTiles", 400}};

using ContrastParam = std::tuple<ContrastCase, Backdrop>;

std::string contrastName(const ::testing::TestParamInfo<ContrastParam>& info) {
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

const ContrastCase kCases[] = {
    {"DialogDark", PopupKind::Dialog, false},
    {"DialogLight", PopupKind::Dialog, true},
    {"SheetDark", PopupKind::Sheet, false},
    {"SheetLight", PopupKind::Sheet, true},
    {"PlayerSheetInTheLightTheme", PopupKind::PlayerSheet, true},
    {"PlayerSheetInTheDarkTheme", PopupKind::PlayerSheet, false},
    {"PlainDialogDark", PopupKind::PlainDialog, false},
    {"PlainDialogLight", PopupKind::PlainDialog, true},
};

class PopupContrast : public ::testing::TestWithParam<ContrastParam> {
protected:
    static void SetUpTestSuite() {
#if defined(VEXALUNE_CONTRAST_OPENGL)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        // Rendering on this thread, whose allocations are not leak-checked: Mesa's software
        // rasteriser leaks a little from code it generates at run time.
        qputenv("QSG_RENDER_LOOP", "basic");
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
#else
        testing_support::useSoftwareSceneGraph();
#endif
    }

    void SetUp() override {
        warnings().clear();
        previous = qInstallMessageHandler(collect);
        AppTheme::setMode(popup().light ? AppThemeMode::Light : AppThemeMode::Dark);
        settleTheme();
    }

    void TearDown() override {
        view.reset();
        AppTheme::setMode(AppThemeMode::Dark);
        settleTheme();
        qInstallMessageHandler(previous);
    }

    static const ContrastCase& popup() {
        return std::get<0>(GetParam());
    }

    QCoro::Task<QVariant> open() {
        const QUrl dialog(kViews + QStringLiteral("TestDialog.qml"));
        const QUrl sheet(kViews + QStringLiteral("ContrastSheet.qml"));
        switch (popup().kind) {
        case PopupKind::Dialog:
            return showGlassDialog(dialog);
        case PopupKind::Sheet:
            return showGlassSheet(sheet);
        case PopupKind::PlayerSheet:
        case PopupKind::PlainDialog:
            break;
        }
        GlassSheetOptions options;
        options.backgroundColor = QColor::fromRgba(0xFF1C1C1E);
        options.isScrollControlled = true;
        options.dark = true;
        return showGlassSheet(sheet, {}, options);
    }

    // The popup, fully open.
    QObject* openedPopup() {
        QObject* popup = nullptr;
        const bool opened = testing_support::waitUntil([&] {
            const QObjectList popups = host->children() + view->rootObject()->children();
            for (QObject* child : popups) {
                if (child->inherits("QQuickPopup") && child->property("opened").toBool()) {
                    popup = child;
                }
            }
            return popup != nullptr;
        });
        EXPECT_TRUE(opened) << "the popup never finished opening";
        return popup;
    }

    QImage frame() {
        QTest::qWait(50);
        return view->grabWindow().convertToFormat(QImage::Format_RGB32);
    }

    testing_support::TemporaryPreferences preferences;
    QtMessageHandler previous = nullptr;
    std::unique_ptr<QQuickView> view;
    GlassPopupHost* host = nullptr;
};

TEST_P(PopupContrast, EveryTextReadsOverTheBusiestPage) {
    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setSource(QUrl(kViews + QStringLiteral("BusyGrid.qml")));
    ASSERT_TRUE(view->rootObject()) << view->errors().value(0).toString().toStdString();
    view->rootObject()->setProperty("tileWidth", std::get<1>(GetParam()).tileWidth);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    host = qobject_cast<GlassPopupHost*>(
        testing_support::findItem(view->contentItem(), QStringLiteral("host")));
    ASSERT_TRUE(host);
    // Flat on both renderers here unless the blur is asked for (the run named "blur:").
    EXPECT_EQ(GlassEffects::instance().blur(), qgetenv("VEXALUNE_GLASS") == "blur");

    std::optional<QCoro::Task<QVariant>> task;
    QObject* plain = view->rootObject()->findChild<QObject*>(QStringLiteral("plainDialog"));
    ASSERT_TRUE(plain);
    if (popup().kind == PopupKind::PlainDialog) {
        QMetaObject::invokeMethod(plain, "open");
    } else {
        task = open();
    }
    QObject* shownPopup = openedPopup();
    ASSERT_TRUE(shownPopup);
    QQuickItem* body = nullptr;
    if (popup().kind == PopupKind::PlainDialog) {
        // Title, content and buttons all lie on the popup's own item, the background's parent.
        body = shownPopup->property("background").value<QQuickItem*>()->parentItem();
    } else {
        ASSERT_TRUE(testing_support::waitUntil([&] {
            body = testing_support::findItem(view->contentItem(), QStringLiteral("contrastBody"));
            return body && body->isVisible() && body->height() > 0;
        }));
    }
    QList<QQuickItem*> texts;
    textsUnder(body, texts);
    ASSERT_GE(texts.size(), 3);

    // The page around the popup is dimmed: a white tile in the corner is well below white.
    const QImage shown = frame();
    EXPECT_LT(qGray(shown.pixel(2, 2)), 160) << "no scrim over the page";

    // What lies behind each text, as composited: the same frame with the texts hidden.
    QList<QColor> colours;
    for (QQuickItem* text : texts) {
        colours.append(text->property("color").value<QColor>());
        text->setOpacity(0);
    }
    const QImage behind = frame();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QRect item = textArea(texts[i]) & behind.rect();
        ASSERT_FALSE(item.isEmpty());
        const QRect box = glyphBox(shown, behind, item);
        double worst = 1e9;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor pixel(behind.pixel(x, y));
                worst = std::min(worst, contrast(over(colours[i], pixel), pixel));
            }
        }
        EXPECT_GE(worst, kWcagAA) << '"' << texts[i]->property("text").toString().toStdString()
                                  << "\" in " << colours[i].name(QColor::HexArgb).toStdString();
    }
    for (QQuickItem* text : texts) {
        text->setOpacity(1);
    }

    // A tap on the page dismisses the popup.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(2, 2));
    if (task) {
        EXPECT_FALSE(testing_support::runTask(std::move(*task)).isValid());
    } else {
        EXPECT_TRUE(
            testing_support::waitUntil([&] { return !plain->property("visible").toBool(); }));
    }
    EXPECT_TRUE(warnings().filter(QStringLiteral("qrc:")).isEmpty())
        << warnings().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PopupContrast,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::ValuesIn(kBackdrops)),
                         contrastName);

} // namespace
