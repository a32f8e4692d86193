// Prints "<width> <height>" of a picture that Qt can decode; exit 1 if it
// cannot. With "red" after the file, prints the number of the plot's red
// (line) pixels instead.
#include <QImageReader>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "red") == 0)) return 2;
    QImageReader r(QString::fromLocal8Bit(argv[1]));
    const QImage img = r.read();
    if (img.isNull()) return 1;
    if (argc == 3) {
        long red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++red;
            }
        std::printf("%ld\n", red);
        return 0;
    }
    std::printf("%d %d\n", img.width(), img.height());
    return 0;
}
