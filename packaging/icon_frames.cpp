// Writes every image of the application icon (an ICO) as a PNG into a
// hicolor tree: <out>/<n>x<n>/apps/<id>.png. Usage: icon_frames ICO OUT ID
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const QString out = QString::fromLocal8Bit(argv[2]), id = QString::fromLocal8Bit(argv[3]);
    int written = 0;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i)) break;
        const QImage img = reader.read();
        if (img.isNull()) return 1;
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(img.width());
        QDir().mkpath(dir);
        if (!img.save(dir + "/" + id + ".png", "PNG")) return 1;
        ++written;
    }
    std::printf("%d icon sizes\n", written);
    return written > 0 ? 0 : 1;
}
