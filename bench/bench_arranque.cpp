// Start-up: from the start of the process to the login dialog on screen.
// Each run starts a fresh process (this program with --hijo), which builds
// the console as the real program does and reports when the login dialog
// shows; the time is taken by the parent around the whole process start.
// Beside it, the floor of any Qt program: a process that shows an empty
// dialog (--vacio).
#include "medicion.h"
#include "platform/ui/application.h"
#include "shell/aspecto.h"
#include "shell/principal.h"
#include "tabla.h"

#include <QDialog>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

// Reports once the modal dialog named `nombre` is on screen, then ends.
void avisarAlMostrar(const QString& nombre) {
    auto* vigia = new QTimer(qApp);
    QObject::connect(vigia, &QTimer::timeout, [nombre] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == nombre && modal->isVisible()) {
            std::puts("mostrado");
            std::fflush(stdout);
            std::_Exit(0);
        }
    });
    vigia->start(1);
}

int hijo(int argc, char** argv) {
    platform::Application app(argc, argv);
    aplicarAspecto(app);
    Tfprincipal principal;
    avisarAlMostrar(QStringLiteral("facceso"));
    principal.showMaximized();
    return app.exec();
}

int vacio(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialogo;
    dialogo.setObjectName(QStringLiteral("vacio"));
    avisarAlMostrar(dialogo.objectName());
    QTimer::singleShot(0, &dialogo, &QDialog::exec);
    return app.exec();
}

// Median milliseconds from starting this program with `modo` to its report.
double arrancar(const char* programa, const char* modo) {
    std::vector<double> muestras;
    for (int i = 0; i < (tabla::reducido() ? 3 : 9); ++i) {
        QProcess proceso;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        proceso.setProcessEnvironment(env);
        QElapsedTimer reloj;
        reloj.start();
        proceso.start(QString::fromLocal8Bit(programa), {QString::fromLatin1(modo)});
        proceso.waitForReadyRead(30000);
        muestras.push_back(medicion::ms(reloj));
        const bool visto = proceso.readAll().contains("mostrado");
        proceso.waitForFinished(5000);
        if (!visto)
            qFatal("%s: the dialog was not shown", modo);
    }
    return medicion::mediana(muestras);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--hijo") == 0)
        return hijo(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--vacio") == 0)
        return vacio(argc, argv);
    const double consola = arrancar(argv[0], "--hijo");
    const double qt = arrancar(argv[0], "--vacio");
    std::printf("inicio hasta el diálogo de acceso  %.1f ms   (programa Qt vacío %.1f ms)\n",
                consola, qt);
    tabla::fila(QStringLiteral("arranque: inicio hasta el diálogo de acceso"),
                QStringLiteral("1 proceso"), consola, QStringLiteral("ms"),
                QStringLiteral("programa Qt con un diálogo vacío"), qt, QStringLiteral("-"));
    return 0;
}
