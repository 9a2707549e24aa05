// The reports' print-options dialog ("F2: Imprimir" of the access report),
// from the call that runs a report to the dialog painted, as the report
// panel opens it: with no print server running (the workstation says "No
// hay impresoras instaladas!"), with one that lists three printers (the
// private CUPS scheduler of the tests) and with a print server that does not
// answer (it holds each request a second and closes it unanswered). Target:
// under 200 ms in every case; the printers come in when the print system
// answers.
//
// Each case is measured twice: the first opening in a process of its own
// (this program started again with --primera), where the printing
// libraries are loaded and asked for the first time, and the median of
// several openings after it.
//
// Anchor: an empty dialog of the same size opened the same way, which is
// what any dialog of the console costs to appear.
#include "common/informes.h"
#include "medicion.h"
#include "platform/reports/reportsystem.h"
#include "support/cups.h"
#include "tabla.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <cstdio>
#include <memory>

namespace {

const int kVeces = tabla::reducido() ? 5 : 15;

// The print-options dialog of one report run, closed as soon as it is painted.
double abrirOpciones() {
    QObject dueno;
    const PiezasInforme piezas = piezasInforme(&dueno, true);
    return medicion::hastaPintada(QStringLiteral("dtSetupForm"), [&] {
        piezas.RvSystem1->execute([]() -> std::unique_ptr<platform::PageSource> { return {}; });
    });
}

double abrirVacio() {
    return medicion::hastaPintada(QStringLiteral("vacio"), [] {
        QDialog vacio;
        vacio.setObjectName(QStringLiteral("vacio"));
        vacio.setWindowTitle(QStringLiteral("Opciones"));
        vacio.resize(520, 260);
        vacio.exec();
    });
}

enum class Caso { SinServidor, ConServidor, ServidorMudo };

QString nombre(Caso caso) {
    switch (caso) {
    case Caso::SinServidor:
        return QStringLiteral("sin servidor");
    case Caso::ConServidor:
        return QStringLiteral("con servidor, 3 impresoras");
    case Caso::ServidorMudo:
        return QStringLiteral("servidor que no responde");
    }
    return {};
}

// Runs `medir` with the printers of the case in place.
double conImpresoras(Caso caso, const std::function<double()>& medir) {
    std::unique_ptr<SinImpresoras> ninguna;
    std::unique_ptr<ImpresorasLentas> mudo;
    if (caso == Caso::ConServidor)
        ServidorCups::instancia();
    else if (caso == Caso::SinServidor)
        ninguna = std::make_unique<SinImpresoras>();
    else
        mudo = std::make_unique<ImpresorasLentas>(1000);
    const double ms = medir();
    // The answer the dialog did not wait for, before the next case.
    platform::PrinterDevice::instance().waitForRefresh();
    return ms;
}

// The first opening of a process: this program again, with --primera.
double primeraApertura(Caso caso, bool vacio) {
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--primera"), QString::number(int(caso)),
                   vacio ? QStringLiteral("vacio") : QString()});
    if (!proceso.waitForFinished(120000))
        qFatal("the first opening did not end");
    // The figure is the last line: the scheduler's start-up says its own before.
    return proceso.readAllStandardOutput().trimmed().split('\n').last().toDouble();
}

void medir(Caso caso) {
    const QString tamano = nombre(caso);
    const double primeraVacio = primeraApertura(caso, true);
    const double primera = primeraApertura(caso, false);
    std::vector<double> muestras, vacias;
    conImpresoras(caso, [&] {
        for (int i = 0; i < kVeces; ++i) {
            // Each opening asks the print system again, as each report run does.
            platform::PrinterDevice::instance().waitForRefresh();
            muestras.push_back(abrirOpciones());
            vacias.push_back(abrirVacio());
        }
        return 0.0;
    });
    const QString ancla = QStringLiteral("diálogo vacío");
    std::printf("%-40s primera %8.1f ms (vacío %.1f), mediana %8.1f ms (vacío %.1f)\n",
                qPrintable(tamano), primera, primeraVacio, medicion::mediana(muestras),
                medicion::mediana(vacias));
    tabla::fila(QStringLiteral("opciones de impresión: abrir, primera vez"), tamano, primera,
                QStringLiteral("ms"), ancla, primeraVacio, QStringLiteral("< 200 ms"));
    tabla::fila(QStringLiteral("opciones de impresión: abrir"), tamano, medicion::mediana(muestras),
                QStringLiteral("ms"), ancla, medicion::mediana(vacias), QStringLiteral("< 200 ms"));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--primera")); i >= 0) {
        const bool vacio = args.contains(QStringLiteral("vacio"));
        const double ms = conImpresoras(Caso(args.value(i + 1).toInt()),
                                        [vacio] { return vacio ? abrirVacio() : abrirOpciones(); });
        std::printf("%.3f\n", ms);
        return 0;
    }
    for (Caso caso : {Caso::SinServidor, Caso::ConServidor, Caso::ServidorMudo})
        medir(caso);
    return 0;
}
