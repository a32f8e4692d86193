// A window program with one leak of ours, made inside a Qt callback (a
// QTimer::singleShot lambda, as most window code runs under Qt frames). Run
// under LeakSanitizer with the project's suppressions, exactly this leak
// must be reported: the suppressions name system functions, never a whole
// library that our code runs beneath.
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstring>

namespace {

char* volatile lastBlock = nullptr;

[[gnu::noinline]] void plantLeak() {
    lastBlock = new char[256];
    std::memset(lastBlock, 1, 256);
    lastBlock = nullptr;  // the only pointer is gone: a direct leak
}

// Old copies of the pointer on the stack would hide the leak.
[[gnu::noinline]] void scrubStack() {
    volatile char junk[16384];
    for (char& c : const_cast<char(&)[16384]>(junk)) c = 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("パチンコ kd"));  // fonts, styles, the platform: the usual system allocations
    label.show();
    QTimer::singleShot(0, &app, [] { plantLeak(); });
    QTimer::singleShot(50, &app, &QCoreApplication::quit);
    const int status = app.exec();
    scrubStack();
    return status;
}
