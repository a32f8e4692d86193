// Screenshots of the real window and what the scale tests read from them.
//   shot_check grab WINDOW OUT.png         the window's pixels as the X server has them
//   shot_check ink SHOT.png K              ink of the Start, End and ホームページ
//                                          captions, per pixel of the window
//                                          at full size (K: device pixels per
//                                          window pixel)
//   shot_check compare FULL.png SMALL.png  FULL resampled to SMALL's size:
//                                          mean difference (0-255) and the
//                                          share of pixels more than 64 apart
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/model.h"
#include "view/geometry.h"

// After Qt: Xlib defines names Qt uses.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int grab(const char* window, const char* out) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const ::Window id = std::strtoul(window, nullptr, 0);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, id, &a)) return 1;
    XImage* x = XGetImage(d, id, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!x) return 1;
    QImage img(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y)
        for (int xx = 0; xx < a.width; ++xx) img.setPixel(xx, y, QRgb(0xFF000000u | (XGetPixel(x, xx, y) & 0xFFFFFFu)));
    XDestroyImage(x);
    XCloseDisplay(d);
    return img.save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

// Darkness against the button's face, row by row (the face is a vertical
// gradient; text only darkens it), over the button inside its bevel.
double ink(const QImage& img, const QRect& button, double k) {
    const QRect in(int(std::lround((button.left() + 3) * k)), int(std::lround((button.top() + 3) * k)),
                   int(std::lround((button.width() - 6) * k)), int(std::lround((button.height() - 6) * k)));
    double sum = 0;
    for (int y = in.top(); y <= in.bottom(); ++y) {
        int face = 0;
        for (int x = in.left(); x <= in.right(); ++x) face = std::max(face, qGray(img.pixel(x, y)));
        for (int x = in.left(); x <= in.right(); ++x) sum += (face - qGray(img.pixel(x, y))) / 255.0;
    }
    return sum / (k * k);
}

int inks(const char* shot, double k) {
    const QImage img(QString::fromLocal8Bit(shot));
    if (img.isNull()) return 1;
    const kd::Window w;
    for (const kd::Button* b : {&w.Start, &w.End, &w.Command1})
        std::printf("%s %.1f\n", std::string(b->name).c_str(), ink(img, kd::view::pixelRect(b->r), k));
    return 0;
}

int compare(const char* full, const char* small) {
    const QImage a(QString::fromLocal8Bit(full)), b(QString::fromLocal8Bit(small));
    if (a.isNull() || b.isNull()) return 1;
    const QImage r = a.scaled(b.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage s = b.convertToFormat(QImage::Format_RGB32);
    double diff = 0;
    long far = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const QRgb p = r.pixel(x, y), q = s.pixel(x, y);
            const int d = (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))) / 3;
            diff += d;
            far += d > 64;
        }
    const double n = double(s.width()) * s.height();
    std::printf("%.2f %.4f\n", diff / n, double(far) / n);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "grab") == 0) return grab(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "ink") == 0) return inks(argv[2], std::atof(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: shot_check grab WINDOW OUT.png | ink SHOT.png K | compare FULL.png SMALL.png\n");
    return 2;
}
