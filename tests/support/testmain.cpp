#include "support/testmain.h"

#include "platform/ui/application.h"
#include "support/fakedialogs.h"

#include <QLocale>
#include <QTest>
#include <QThreadPool>

namespace prueba {
std::vector<std::pair<const char*, Fabrica>>& clases() {
    static std::vector<std::pair<const char*, Fabrica>> lista;
    return lista;
}
} // namespace prueba

// Runs every registered class; "-class Name" runs one of them, the other
// arguments go to Qt Test.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    platform::Application app(argc, argv);
    platform::installSpanishTranslations();
    // A Spanish workstation, whatever the machine running the tests says:
    // numbers as 1.234,50 and times with "a. m." and "p. m.".
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Colombia));
    QStringList args = app.arguments();
    QString solo;
    const qsizetype at = args.indexOf(QStringLiteral("-class"));
    if (at >= 0 && at + 1 < args.size()) {
        solo = args[at + 1];
        args.remove(at, 2);
    }
    int fallos = 0;
    int corridas = 0;
    for (auto& [nombre, fabrica] : prueba::clases()) {
        if (!solo.isEmpty() && solo != QLatin1String(nombre))
            continue;
        ++corridas;
        FakeDialogs::instalar();
        QObject* objeto = fabrica();
        fallos += QTest::qExec(objeto, args);
        delete objeto;
    }
    // Qt's pooled threads are let go before the end, so that a leak check at
    // exit does not meet threads still winding down.
    QThreadPool::globalInstance()->waitForDone();
    if (corridas == 0) {
        qCritical("No test class is called %s.", qPrintable(solo));
        return 1;
    }
    return fallos == 0 ? 0 : 1;
}
