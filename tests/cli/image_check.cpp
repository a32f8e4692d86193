// Prints "<width> <height>" of a picture that Qt can decode; exit 1 if it cannot.
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QImageReader r(QString::fromLocal8Bit(argv[1]));
    const QImage img = r.read();
    if (img.isNull()) return 1;
    std::printf("%d %d\n", img.width(), img.height());
    return 0;
}
