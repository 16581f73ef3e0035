// The shader paths on a real renderer (OpenGL under an X server): the shared blur behind glass
// panels and the navigation bar's lens, with its fallback when the lens program is missing.
#include "app/look/glass_blur_pool.h"
#include "app/look/glass_effects.h"
#include "app/look/liquid_lens.h"

#include "support/run_task.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

const QString kViews = QStringLiteral("qrc:/widgets_test/");

QStringList& warnings() {
    static QStringList list;
    return list;
}

void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        warnings().append(message);
    }
}

class GlassDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        // These tests check the blur itself, which the software rasteriser here would not get.
        qputenv("VEXALUNE_GLASS", "blur");
        // Rendering on this thread, whose allocations are not leak-checked: Mesa's software
        // rasteriser leaks a little from code it generates at run time, where no suppression
        // by library name can match.
        qputenv("QSG_RENDER_LOOP", "basic");
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }

    void SetUp() override {
        warnings().clear();
        previous = qInstallMessageHandler(collect);
    }

    void TearDown() override {
        view.reset();
        qInstallMessageHandler(previous);
    }

    void show(const QString& file) {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setSource(QUrl(kViews + file));
        ASSERT_TRUE(view->rootObject());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QImage frame() {
        // Two frames, so that every layer has been rendered once.
        QTest::qWait(50);
        return view->grabWindow();
    }

    static int grey(const QImage& image, int x, int y) {
        return qGray(image.pixel(x, y));
    }

    QtMessageHandler previous = nullptr;
    std::unique_ptr<QQuickView> view;
};

TEST_F(GlassDisplay, RealRendererBlursBehindPanels) {
    show(QStringLiteral("PanelView.qml"));
    EXPECT_TRUE(GlassEffects::instance().blur());
    EXPECT_TRUE(GlassEffects::instance().shaders());
    auto* panel = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("panel"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(testing_support::waitUntil([&] { return panel->property("blurred").toBool(); }));

    QImage image;
    // The edge between black (x < 200) and white runs through the panel (x 100..300, y 100..200).
    ASSERT_TRUE(testing_support::waitUntil([&] {
        image = frame();
        return grey(image, 190, 150) > 20;
    })) << "no blur reached the panel";
    // Outside the panel the edge stays sharp.
    EXPECT_LT(grey(image, 190, 50), 8);
    EXPECT_GT(grey(image, 210, 50), 247);
    // Inside it, the brightness climbs gradually across the edge.
    const int a = grey(image, 170, 150);
    const int b = grey(image, 195, 150);
    const int c = grey(image, 205, 150);
    const int d = grey(image, 230, 150);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
    EXPECT_GT(b, 40);
    EXPECT_LT(c, 235);
    EXPECT_TRUE(warnings().filter(QStringLiteral("qrc:")).isEmpty())
        << warnings().join(u'\n').toStdString();
}

TEST_F(GlassDisplay, PanelsOverOneLayerShareOneBlurredCopyAtTheStrongestStrength) {
    show(QStringLiteral("PoolView.qml"));
    auto* layer = view->rootObject()->property("blurLayer").value<QQuickItem*>();
    ASSERT_TRUE(layer);
    EXPECT_EQ(GlassBlurPool::instance().copies(), 1);
    EXPECT_EQ(GlassBlurPool::instance().sigmaOf(layer), 22);
    delete view->rootObject()->findChild<QQuickItem*>(QStringLiteral("second"));
    EXPECT_EQ(GlassBlurPool::instance().sigmaOf(layer), 18);
    view.reset();
    EXPECT_TRUE(testing_support::waitUntil([] { return GlassBlurPool::instance().copies() == 0; }));
}

TEST_F(GlassDisplay, LensLoadsOnceAndRefractsTheEntries) {
    LiquidLens::instance().resetForTesting(
        QStringLiteral(":/Vexalune/look/shaders/liquid_lens.frag.qsb"));
    show(QStringLiteral("NavBarView.qml"));
    auto* bar = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("bar"));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(testing_support::waitUntil([] { return LiquidLens::instance().settled(); }));
    EXPECT_TRUE(LiquidLens::instance().ready());
    ASSERT_TRUE(testing_support::waitUntil([&] { return bar->property("lensActive").toBool(); }));
    frame();
    EXPECT_TRUE(warnings().filter(QStringLiteral("ShaderEffect")).isEmpty())
        << warnings().join(u'\n').toStdString();
    // A second bar takes the program already loaded.
    LiquidLens::instance().load();
    EXPECT_TRUE(LiquidLens::instance().ready());
}

TEST_F(GlassDisplay, MissingLensProgramLeavesTheGrowingEntries) {
    LiquidLens::instance().resetForTesting(QStringLiteral(":/no/such/lens.frag.qsb"));
    show(QStringLiteral("NavBarView.qml"));
    auto* bar = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("bar"));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(testing_support::waitUntil([] { return LiquidLens::instance().settled(); }));
    EXPECT_FALSE(LiquidLens::instance().ready());
    EXPECT_FALSE(bar->property("lensActive").toBool());
    LiquidLens::instance().resetForTesting(
        QStringLiteral(":/Vexalune/look/shaders/liquid_lens.frag.qsb"));
}

} // namespace
