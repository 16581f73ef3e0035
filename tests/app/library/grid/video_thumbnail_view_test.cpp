// The picture of one video as the grid and lists show it, under the software renderer: a cached
// picture shows at once (decoded at the size shown), one that arrives later fades in over the
// placeholder, and a video without a picture keeps its placeholder.
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_requests.h"
#include "app/library/thumbnails/thumbnail_source.h"

#include "support/encoded_image.h"
#include "support/find_item.h"
#include "support/gate.h"
#include "support/qml_view_helpers.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"
#include "tests/app/library/test_assets.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::findItem;
using testing_support::waitUntil;

// As large as the program's thumbnails.
QByteArray redJpeg() {
    QImage image(400, 225, QImage::Format_RGB32);
    image.fill(Qt::red);
    return testing_support::encodedImage(image, "JPEG");
}

// Answers "cached" and "late" with a picture ("late" once its gate opens) and anything else
// with none.
class PictureSource final : public ThumbnailSource {
public:
    QCoro::Task<std::optional<QByteArray>> thumbnail(MediaAssetPtr asset) override {
        asked << asset->id;
        if (asset->id == u"late") {
            co_await late.wait();
        }
        if (asset->id == u"missing") {
            co_return std::nullopt;
        }
        co_return redJpeg();
    }

    QStringList asked;
    testing_support::Gate late;
};

class VideoThumbnailView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override {
        ThumbnailCache::resetForTesting();
        ThumbnailCache::setSource(&source);
        for (const char* id : {"cached", "late", "missing"}) {
            const auto asset = home_testing::video(QString::fromLatin1(id), std::nullopt, 100);
            assets.insert(ThumbnailCache::keyFor(*asset), asset);
            keys.insert(QString::fromLatin1(id), ThumbnailCache::keyFor(*asset));
        }
        ThumbnailRequests::instance().setAssetFinderForTesting(
            [this](const QString& key) { return assets.value(key); });
    }

    void TearDown() override {
        source.late.open();
        testing_support::endView(view, std::chrono::milliseconds(300));
        ThumbnailRequests::instance().setAssetFinderForTesting({});
        ThumbnailCache::setSource(nullptr);
        ThumbnailCache::resetForTesting();
    }

    void show() {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        testing_support::collectWarnings(view->engine(), warnings);
        view->setInitialProperties({{QStringLiteral("cachedKey"), keys.value(u"cached"_qs)},
                                    {QStringLiteral("lateKey"), keys.value(u"late"_qs)},
                                    {QStringLiteral("missingKey"), keys.value(u"missing"_qs)}});
        view->setSource(QUrl(QStringLiteral("qrc:/home_views/ThumbnailsView.qml")));
        ASSERT_TRUE(view->rootObject()) << view->errors().value(0).toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QQuickItem* thumbnail(const char* name) {
        return findItem(view->contentItem(), QString::fromLatin1(name));
    }
    // Whether the placeholder under the picture is drawn.
    bool placeholderShown(QQuickItem* item) {
        QQuickItem* placeholder = findItem(item, QStringLiteral("thumbnailPlaceholder"));
        return placeholder && placeholder->isVisible();
    }
    // The picture's image item has its answer.
    static QQuickItem* picture(QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            if (child->inherits("QQuickImage")) {
                return child;
            }
        }
        return nullptr;
    }
    static bool answered(QQuickItem* item) {
        QQuickItem* image = picture(item);
        return image && image->property("status").toInt() == 1; // Image.Ready
    }

    PictureSource source;
    QHash<QString, MediaAssetPtr> assets;
    QHash<QString, QString> keys;
    std::unique_ptr<QQuickView> view;
    QStringList warnings;
};

TEST_F(VideoThumbnailView, CachedLateAndMissingPictures) {
    const auto cachedAsset = assets.value(keys.value(u"cached"_qs));
    ASSERT_TRUE(testing_support::runTask(ThumbnailCache::load(cachedAsset)).has_value());
    ASSERT_NO_FATAL_FAILURE(show());
    QQuickItem* cached = thumbnail("cached");
    QQuickItem* late = thumbnail("late");
    QQuickItem* missing = thumbnail("missing");
    ASSERT_TRUE(cached && late && missing);

    // A cached picture shows at once, with no fade and no placeholder under it.
    ASSERT_TRUE(waitUntil([&] { return cached->property("pictureShown").toBool(); }));
    EXPECT_FALSE(cached->property("fadeIn").toBool());
    EXPECT_FALSE(placeholderShown(cached));
    // Decoded at the size shown (160 px wide), not at the thumbnail's 400x225.
    EXPECT_EQ(picture(cached)->property("implicitWidth").toInt(), 160);
    EXPECT_EQ(picture(cached)->property("implicitHeight").toInt(), 90);

    // A video without a picture is answered, and its placeholder stays.
    ASSERT_TRUE(waitUntil([&] { return answered(missing); }));
    EXPECT_FALSE(missing->property("pictureShown").toBool());
    EXPECT_TRUE(placeholderShown(missing));

    // A picture still on its way leaves the placeholder, then fades in over it.
    ASSERT_TRUE(waitUntil([&] { return source.asked.contains(u"late"_qs); }));
    EXPECT_TRUE(late->property("fadeIn").toBool());
    EXPECT_FALSE(late->property("pictureShown").toBool());
    EXPECT_TRUE(placeholderShown(late));
    source.late.open();
    ASSERT_TRUE(waitUntil([&] { return late->property("pictureShown").toBool(); }));
    EXPECT_TRUE(waitUntil([&] { return !placeholderShown(late); }));

    EXPECT_TRUE(placeholderShown(missing));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

} // namespace
