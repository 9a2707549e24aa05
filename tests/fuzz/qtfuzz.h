#pragma once

// What the drivers share: one QApplication for the whole run (the painter
// and the PDF writer need fonts), offscreen, with Qt's warnings dropped so
// that only sanitizer and libFuzzer reports reach the output.
#include <QApplication>
#include <QtGlobal>

inline void startQt() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            fprintf(stderr, "%s\n", qPrintable(text));
            abort();
        }
    });
    // Kept for the whole run: reachable, so not a leak.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// A property of the code under test that does not hold: a finding.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);    \
            abort();                                                                               \
        }                                                                                          \
    } while (false)
