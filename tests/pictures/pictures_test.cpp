// Every picture the window holds is compiled in at its resource path, in the
// format and pixel size of the window's tables; the icon holds its sizes.
#include "model/model.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Loads the window's pictures and the program's icons from the compiled-in resources and checks
// format, size and transparency. The picture tests walk distinctPictures(), which asks a new
// Window for its pictures and keeps one per resource path; path() and formatName() turn the
// model's values into what Qt takes and reports. The file has its own main because a
// QGuiApplication is set up before the tests run.
QString path(const kd::Picture& p) {
    return QString::fromUtf8(p.resource.data(), static_cast<qsizetype>(p.resource.size()));
}

// Gives the names QImageReader::format() uses, so the two can be compared directly. A value
// outside the enumerators gives an empty name, which no readable picture matches.
QByteArray formatName(kd::PictureFormat f) {
    switch (f) {
    case kd::PictureFormat::Jpeg: return "jpeg";
    case kd::PictureFormat::Gif: return "gif";
    case kd::PictureFormat::Bmp: return "bmp";
    }
    return {};
}

// One entry per distinct file; the own copies name the same files as the stores.
std::vector<kd::Picture> distinctPictures() {
    const kd::Window w;
    std::vector<kd::Picture> out;
    QSet<QString> seen;
    for (const kd::Picture* p : w.pictures())
        if (!seen.contains(path(*p))) {
            seen.insert(path(*p));
            // The picture is copied because the pointers lead into w, which is gone once the
            // function returns.
            out.push_back(*p);
        }
    return out;
}

int countAlpha(const QImage& img, int alpha) {
    // After this conversion an image without an alpha channel reads as 255 everywhere, so opaque
    // pictures can be counted the same way as GIFs.
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) n += qAlpha(argb.pixel(x, y)) == alpha;
    return n;
}

TEST(Pictures, WindowNamesFortySixFiles) {
    // 14 symbols, 20 backgrounds, 2 spears, 2 rings, 2 rainbow rings, 6 characters.
    EXPECT_EQ(distinctPictures().size(), 46u);
}

TEST(Pictures, EachLoadsInItsFormatAndSize) {
    for (const kd::Picture& p : distinctPictures()) {
        // Adds the path to any failure in this round of the loop, as the checks themselves do not
        // say which picture they are on.
        SCOPED_TRACE(path(p).toStdString());
        QImageReader reader(path(p));
        ASSERT_TRUE(reader.canRead());
        EXPECT_EQ(reader.format(), formatName(p.format));
        // This is the size the reader reports before decoding; the check after read() is on the
        // decoded image.
        EXPECT_EQ(reader.size(), QSize(p.width, p.height));
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(p.width, p.height));
    }
}

TEST(Pictures, GifsShowAFigureOnClearGroundOthersAreOpaque) {
    for (const kd::Picture& p : distinctPictures()) {
        SCOPED_TRACE(path(p).toStdString());
        const QImage img(path(p));
        ASSERT_FALSE(img.isNull());
        const int pixels = p.width * p.height;
        const int clear = countAlpha(img, 0), solid = countAlpha(img, 255);
        if (p.format == kd::PictureFormat::Gif) {
            EXPECT_TRUE(img.hasAlphaChannel());
            // The limits scale with the picture: one of 100 x 100 needs more than 1000 clear and
            // more than 500 solid pixels.
            EXPECT_GT(clear, pixels / 10) << "too few transparent pixels";
            EXPECT_GT(solid, pixels / 20) << "too few opaque pixels";
            // Any half-transparent pixel would be in neither count and leave the sum short.
            EXPECT_EQ(clear + solid, pixels) << "GIF transparency is all or nothing";
            // a figure, not a frame: the corners are clear
            EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(img.pixel(p.width - 1, p.height - 1)), 0);
        } else {
            EXPECT_EQ(solid, pixels);
        }
    }
}

TEST(Icon, HoldsFifteenSquareSizesFrom16To256) {
    QImageReader reader(":/icons/kd.ico");
    ASSERT_TRUE(reader.canRead());
    ASSERT_EQ(reader.imageCount(), 15);
    QSet<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        // Moves the reader to the i-th image in the icon, so that the read() below decodes that
        // one.
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << "image " << i << ": " << reader.errorString().toStdString();
        EXPECT_EQ(img.width(), img.height());
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "corner of size " << img.width() << " is not clear";
        EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 255) << "centre of size " << img.width();
        sizes.insert(img.width());
    }
    // Fifteen images and fifteen different widths mean that no size occurs twice.
    EXPECT_EQ(sizes.size(), 15);
    EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()), 16);
    EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()), 256);
}

TEST(Icon, DesktopPngsHaveTheirSizes) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage img(QString(":/icons/kd-%1.png").arg(size));
        // An image that fails to load is null and has size 0 x 0, so this also catches a missing
        // file.
        EXPECT_EQ(img.size(), QSize(size, size));
        EXPECT_TRUE(img.hasAlphaChannel());
    }
}

}  // namespace

// GoogleTest takes its own flags out of argv first, so Qt sees only what is left. A platform
// already set in the environment is kept.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No display needed; test discovery runs this too, outside the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable has to be set before it.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
