// What the picture cache holds: every small picture, but of the backgrounds
// only the one on show, and a few stretched sizes per picture.
#include <gtest/gtest.h>

#include <QImage>

#include "machine/machine.h"
#include "machine/random.h"
#include "tests/view/support.h"
#include "view/main_window.h"

namespace kd::view {
namespace {

using Idle = WindowRig;  // the driver paused: nothing runs

TEST(PictureCache, KeepsOnlyTheBackgroundOnShowDecoded) {
    Idle idle;
    PictureCache& cache = idle.window.pictures();
    while (cache.decodeNext()) {
    }
    const std::size_t small = cache.decodedBytes();
    EXPECT_LT(small, std::size_t(6) << 20) << "the small pictures are decoded ahead, no background";
    const std::size_t background = 710 * 710 * 4;
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        const Picture* p = idle.model.Image1[k];
        ASSERT_TRUE(PictureCache::large(*p));
        idle.model.setBackground(p);
        const QImage shown = idle.window.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage& decoded = cache.image(p);
        ASSERT_FALSE(decoded.isNull());
        // A corner no widget covers shows the new background.
        EXPECT_EQ(shown.pixel(2, 660), decoded.pixel(2, 660));
        EXPECT_LE(cache.decodedBytes(), small + background);
    }
}

TEST(PictureCache, KeepsAFewStretchedSizesPerPicture) {
    Idle idle;
    PictureCache& cache = idle.window.pictures();
    const Picture* p = idle.model.Youso[3];
    for (int s = 50; s < 150; s += 10) EXPECT_FALSE(cache.stretched(p, QSize(s, s)).isNull());
    const std::size_t last3 = 4 * (130 * 130 + 140 * 140 + 120 * 120);
    EXPECT_EQ(cache.stretchedBytes(), last3);
    // The most recently used stay: asking for 140 again keeps it, 50 is new.
    cache.stretched(p, QSize(140, 140));
    cache.stretched(p, QSize(50, 50));
    EXPECT_EQ(cache.stretchedBytes(), std::size_t(4 * (50 * 50 + 140 * 140 + 130 * 130)));
}

}  // namespace
}  // namespace kd::view
