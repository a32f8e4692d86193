// kd-pictures OUT STAGE: draws every picture of the window. JPEG and BMP files
// and the desktop icon PNGs go straight to OUT/pictures and OUT/icons; the
// pictures that end up as GIF or ICO go to STAGE as PNG for ImageMagick.
#include "common.h"
#include "pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

namespace {

void save(const QImage& img, const QString& path, const char* format, int quality = -1) {
    QImageWriter w(path, format);
    if (quality >= 0) w.setQuality(quality);
    if (!w.write(img)) {
        std::fprintf(stderr, "kd-pictures: cannot write %s: %s\n", qPrintable(path), qPrintable(w.errorString()));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kd-pictures OUT STAGE\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QDir stage(QString::fromLocal8Bit(argv[2]));
    out.mkpath("pictures");
    out.mkpath("icons");
    stage.mkpath(".");
    const QString pic = out.filePath("pictures/");

    struct Size {
        int w, h;
    };
    const Size symbolSizes[14] = {{200, 150}, {90, 95}, {90, 95}, {90, 95}, {90, 95},   {90, 95},   {90, 95},
                                  {90, 95},   {90, 95}, {90, 95}, {200, 170}, {200, 185}, {200, 200}, {200, 160}};
    for (int n = 0; n < 14; ++n)
        save(pics::symbol(n, symbolSizes[n].w, symbolSizes[n].h), pic + QString::asprintf("youso%02d.jpg", n), "jpg",
             94);

    for (int k = 0; k < 20; ++k) save(pics::background(k), pic + QString::asprintf("image1_%02d.jpg", k), "jpg", 90);

    save(pics::smallRing().convertToFormat(QImage::Format_RGB888), pic + "ame1.bmp", "bmp");

    save(pics::spear(0), stage.filePath("hre0.png"), "png");
    save(pics::spear(1), stage.filePath("hre1.png"), "png");
    save(pics::jewelRing(), stage.filePath("ame0.png"), "png");
    save(pics::rainbowRing(true), stage.filePath("niji1.png"), "png");
    save(pics::rainbowRing(false), stage.filePath("niji2.png"), "png");
    const Size gunSizes[6] = {{90, 116}, {77, 116}, {98, 116}, {67, 116}, {49, 116}, {277, 300}};
    for (int k = 0; k < 6; ++k)
        save(pics::runner(k, gunSizes[k].w, gunSizes[k].h), stage.filePath(QString::asprintf("gun%d.png", k)), "png");

    for (int s : {16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 128, 256}) {
        const QImage icon = pics::appIcon(s).convertToFormat(QImage::Format_ARGB32);
        save(icon, stage.filePath(QString::asprintf("icon-%03d.png", s)), "png");
        if (s == 16 || s == 32 || s == 48 || s == 64 || s == 128 || s == 256)
            save(icon, out.filePath(QString::asprintf("icons/kd-%d.png", s)), "png");
    }
    // The installed web app's icons: larger than an ICO holds, and a
    // maskable one whose jewel keeps inside the circle a launcher may cut
    // (the middle 80 %), on the page's own background.
    for (int s : {192, 512})
        save(pics::appIcon(s).convertToFormat(QImage::Format_ARGB32),
             out.filePath(QString::asprintf("icons/kd-%d.png", s)), "png");
    {
        QImage maskable(512, 512, QImage::Format_ARGB32);
        maskable.fill(QColor(0x20, 0x20, 0x20));
        QPainter p(&maskable);
        p.drawImage(76, 76, pics::appIcon(360));
        p.end();
        save(maskable, out.filePath("icons/kd-maskable-512.png"), "png");
    }
    return 0;
}
