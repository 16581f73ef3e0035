// The texture of one thumbnail: decoded at most at the size asked for, and, after its texture is
// made (when it lets its decoded copy go), still able to give its picture and to make the
// texture again, as a scene graph made anew asks.
#include "app/library/thumbnails/thumbnail_texture.h"

#include "support/encoded_image.h"
#include "support/software_scene_graph.h"

#include <QImage>
#include <QQuickWindow>
#include <QSGTexture>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage redPicture() {
    QImage image(400, 225, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

TEST(ThumbnailTexture, DecodesAtMostAtTheSizeAskedFor) {
    const QByteArray jpeg = testing_support::encodedImage(redPicture(), "JPEG");
    struct Case {
        const char* what;
        QByteArray bytes;
        QSize asked;
        QSize expected;
    } cases[] = {
        {"a smaller size", jpeg, QSize(160, 90), QSize(160, 90)},
        {"a larger size", jpeg, QSize(800, 450), QSize(400, 225)},
        {"no size", jpeg, QSize(), QSize(400, 225)},
        // Covers the box asked for, keeping its shape.
        {"a narrower box", jpeg, QSize(90, 90), QSize(160, 90)},
        {"a PNG", testing_support::encodedImage(redPicture(), "PNG"), QSize(200, 113),
         QSize(200, 113)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<ThumbnailTexture> texture(ThumbnailTexture::decode(c.bytes, c.asked));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->textureSize(), c.expected);
        EXPECT_EQ(texture->image().size(), c.expected);
        EXPECT_EQ(texture->textureByteCount(), c.expected.width() * c.expected.height() * 4);
    }
    EXPECT_FALSE(ThumbnailTexture::decode(QByteArray("not a picture"), QSize(160, 90)));
    EXPECT_FALSE(ThumbnailTexture::decode(QByteArray(), QSize()));
    EXPECT_FALSE(ThumbnailTexture::decode(jpeg.left(jpeg.size() / 8), QSize()));
}

TEST(ThumbnailTexture, GivesItsPictureAndTextureAgainAfterItsFirstTexture) {
    testing_support::useSoftwareSceneGraph();
    QQuickWindow window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isSceneGraphInitialized(); }));

    const std::unique_ptr<ThumbnailTexture> texture(ThumbnailTexture::decode(
        testing_support::encodedImage(redPicture(), "JPEG"), QSize(160, 90)));
    ASSERT_TRUE(texture);
    for (int made = 0; made < 2; ++made) {
        SCOPED_TRACE(made);
        const std::unique_ptr<QSGTexture> drawn(texture->createTexture(&window));
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->textureSize(), QSize(160, 90));
        const QImage picture = texture->image();
        ASSERT_EQ(picture.size(), QSize(160, 90));
        const QColor middle = picture.pixelColor(80, 45);
        EXPECT_GT(middle.red(), 240);
        EXPECT_LT(middle.green(), 20);
        EXPECT_EQ(texture->textureSize(), QSize(160, 90));
    }
}

} // namespace
