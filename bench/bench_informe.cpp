// The audit report "PorUsuario" at the sizes of a large installation:
// 10,000, 100,000 and 1,000,000 audit rows (with BENCH_REDUCIDO 5,000 and
// 20,000), read from the test server as the audit window reads them, then
// run through the report system to each output:
// - "páginas": the pages counted (the whole report laid out once);
// - PDF, plain text, page snapshot (ndr) and the printer driver's output
//   (prn) written to files, counting included; the PDF also as Qt's
//   QPdfWriter writes it (fonts embedded), the obvious design;
// - the preview, from the start of the run to its first page drawn.
// Each output runs in a process of its own (this program started again
// with --salida), so that the peak of resident memory it reports is its
// own: the rows read plus what the output holds. Targets: under 300 MB
// at 1,000,000 rows in every output, the PDF of 1,000,000 rows under 30 s,
// the preview of 100,000 rows showing its first page within 2 s.
//
// Anchor: isql-fb running the same query and writing its rows as text to a
// file, as an administrator would get them without the console.
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/reports/renderers.h"
#include "platform/reports/reportpreview.h"
#include "platform/reports/reportproject.h"
#include "platform/reports/reportsystem.h"
#include "support/servidor.h"
#include "tabla.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform;

namespace {

const QString kConsulta = QStringLiteral(
    "select * from rep_auditoria('', '01/01/2000', '31/12/2100', 0, '') order by usuario, fecha, "
    "hora");

// The resident memory of the process now, and its peak so far, in MB.
double residenteMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) /
           1048576.0;
}
double picoMB() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_maxrss) / 1024.0;
}
// The processor time of the process so far (user and system), in seconds:
// on a shared machine, what the output itself costs.
double segundosCpu() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    const auto segundos = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return segundos(uso.ru_utime) + segundos(uso.ru_stime);
}

QString miles(long long n) {
    return QLocale(QLocale::English).toString(n);
}

// ------------------------------------------------------------- one output

// The window's parts of a report run over the rows read.
struct Corrida {
    QWidget ventana;
    DataSet* auditoria;
    ReportSystem* sistema;
    ReportProject* proyecto;
    PdfRenderer* pdf;
    TextRenderer* texto;

    explicit Corrida(Connection& conexion) {
        auditoria = new DataSet(QStringLiteral("CRepauditor"), &conexion, &ventana);
        auditoria->setCommandText(kConsulta);
        auditoria->open();
        new DataConnection(QStringLiteral("RAuditor"), auditoria, &ventana);
        sistema = new ReportSystem(&ventana, QStringLiteral("RvSystem1"));
        sistema->systemSetups &= ~ReportSystem::AllowSetup;
        sistema->systemOptions &= ~ReportSystem::ShowStatus;
        proyecto = new ReportProject(&ventana, QStringLiteral("RvProject1"));
        proyecto->engine = sistema;
        proyecto->projectFile = QStringLiteral(SOURCE_DIR "/resources/auditoria.rav");
        proyecto->open();
        proyecto->selectReport(QStringLiteral("PorUsuario"));
        proyecto->setParam(QStringLiteral("Compania"), QStringLiteral("Comercializadora Andina"));
        proyecto->setParam(QStringLiteral("Titulo"), QStringLiteral("Usuario:Todos"));
        proyecto->setParam(QStringLiteral("Usuario"), QStringLiteral("GERENTE"));
        pdf = new PdfRenderer(&ventana);
        texto = new TextRenderer(&ventana);
    }

    void aArchivo(const QString& archivo, Renderer* renderizador, bool nativo) {
        sistema->defaultDest = ReportSystem::Destination::File;
        sistema->outputFileName = archivo;
        sistema->renderObject = renderizador;
        sistema->doNativeOutput = nativo;
        proyecto->execute();
    }

    // The run up to the preview's first page drawn; the preview is closed then.
    void vistaPreliminar() {
        sistema->defaultDest = ReportSystem::Destination::Preview;
        QTimer espera;
        espera.setInterval(1);
        QObject::connect(&espera, &QTimer::timeout, [&espera] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialogo = qobject_cast<ReportPreviewDialog*>(w);
                    dialogo && dialogo->isVisible()) {
                    espera.stop();
                    dialogo->preview()->viewport()->grab();
                    dialogo->reject();
                }
        });
        espera.start();
        proyecto->execute();
    }
};

// Reads the rows, runs one output and prints
// "resultado|seconds|peak MB|MB after the read|pages|processor seconds".
int hijo(const QString& salida, const QString& base) {
    auto conexion = ServidorPrueba::instancia().conexionSysdba(base, QStringLiteral("ConMantenim"));
    Corrida corrida(*conexion);
    const double leidas = residenteMB();
    const double cpuAntes = segundosCpu();
    QTemporaryDir carpeta;
    QElapsedTimer reloj;
    reloj.start();
    int paginas = 0;
    if (salida == QLatin1String("paginas")) {
        paginas = corrida.proyecto->pages()->pageCount();
    } else if (salida == QLatin1String("pdf")) {
        corrida.aArchivo(carpeta.filePath("a.pdf"), corrida.pdf, false);
    } else if (salida == QLatin1String("pdfqt")) {
        corrida.pdf->embedFonts = true;
        corrida.aArchivo(carpeta.filePath("a.pdf"), corrida.pdf, false);
    } else if (salida == QLatin1String("texto")) {
        corrida.aArchivo(carpeta.filePath("a.txt"), corrida.texto, false);
    } else if (salida == QLatin1String("ndr")) {
        corrida.aArchivo(carpeta.filePath("a.ndr"), nullptr, false);
    } else if (salida == QLatin1String("prn")) {
        corrida.aArchivo(carpeta.filePath("a.prn"), nullptr, true);
    } else if (salida == QLatin1String("vista")) {
        corrida.vistaPreliminar();
    }
    const double segundos = double(reloj.nsecsElapsed()) / 1e9;
    std::printf("resultado|%.3f|%.1f|%.1f|%d|%.3f\n", segundos, picoMB(), leidas, paginas,
                segundosCpu() - cpuAntes);
    return 0;
}

// ------------------------------------------------------------- the sizes

struct Resultado {
    double segundos = 0, picoMB = 0, leidasMB = 0, cpu = 0;
    int paginas = 0;
};

Resultado enOtroProceso(const QString& salida, const QString& base) {
    QProcess proceso;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("FB_PORT"),
                   QString::number(ServidorPrueba::instancia().puerto()));
    entorno.insert(QStringLiteral("FB_PASSWORD"), ServidorPrueba::instancia().claveSysdba());
    proceso.setProcessEnvironment(entorno);
    proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--salida"), salida, QStringLiteral("--base"), base});
    proceso.waitForFinished(-1);
    Resultado r;
    for (const QByteArray& linea : proceso.readAllStandardOutput().split('\n'))
        if (linea.startsWith("resultado|")) {
            const QList<QByteArray> campos = linea.split('|');
            r.segundos = campos.value(1).toDouble();
            r.picoMB = campos.value(2).toDouble();
            r.leidasMB = campos.value(3).toDouble();
            r.paginas = campos.value(4).toInt();
            r.cpu = campos.value(5).toDouble();
        }
    return r;
}

// A company database whose audit trail holds `filas` rows: the demo's
// 3,000 and copies of them over the same users and days.
QString prepararBase(int filas) {
    ServidorPrueba& servidor = ServidorPrueba::instancia();
    const QString base = ServidorPrueba::ruta(servidor.crearDatos(), "001/contabil.fdb");
    bool bien = false;
    const QString salida = servidor.isql(
        base,
        QStringLiteral("SET TERM ^ ;\n"
                       "EXECUTE BLOCK AS DECLARE I INTEGER = 3001; BEGIN\n"
                       "  WHILE (I <= %1) DO BEGIN\n"
                       "    INSERT INTO AUDITORIA SELECT :I, AUDI_USUARIO, AUDI_FECHA, "
                       "AUDI_HORA, TIDO_COD, AUDI_NUMERO, AUDI_OPERACION, AUDI_RAZON, "
                       "AUDI_EQUIPO FROM AUDITORIA WHERE AUDI_ID = MOD(:I, 3000) + 1;\n"
                       "    I = I + 1; END END^\n"
                       "SET TERM ; ^\nCOMMIT;")
            .arg(filas),
        &bien);
    if (!bien)
        std::fprintf(stderr, "%s\n", qPrintable(salida));
    return base;
}

// isql-fb running the query and writing its rows as text to a file.
double segundosIsql(const QString& base) {
    QTemporaryDir carpeta;
    const QString script = carpeta.filePath(QStringLiteral("consulta.sql"));
    QFile s(script);
    s.open(QIODevice::WriteOnly);
    s.write(kConsulta.toUtf8() + ";\n");
    s.close();
    QElapsedTimer reloj;
    reloj.start();
    if (!ServidorPrueba::instancia().isqlScript(base, script,
                                                carpeta.filePath(QStringLiteral("filas.txt"))))
        std::fprintf(stderr, "isql-fb failed\n");
    return double(reloj.nsecsElapsed()) / 1e9;
}

struct Salida {
    const char* nombre;
    const char* titulo;
};
const Salida kSalidas[] = {{"paginas", "informe: páginas contadas"},
                           {"pdf", "informe: PDF"},
                           {"pdfqt", "informe: PDF por QPdfWriter (fuentes incrustadas)"},
                           {"texto", "informe: texto plano"},
                           {"ndr", "informe: instantánea ndr"},
                           {"prn", "informe: salida de impresora prn"},
                           {"vista", "informe: vista previa, 1a página"}};

QString objetivoTiempo(const QString& salida, int filas) {
    if (salida == QLatin1String("pdf") && filas >= 1000000)
        return QStringLiteral("< 30 s");
    if (salida == QLatin1String("vista") && filas >= 100000 && filas < 1000000)
        return QStringLiteral("< 2 s");
    return QStringLiteral("-");
}

void medir(int filas) {
    const QString base = prepararBase(filas);
    const double isql = segundosIsql(base);
    const QString tamano = miles(filas) + QStringLiteral(" filas");
    tabla::fila(QStringLiteral("informe: isql-fb texto (ancla)"), tamano, filas / isql,
                QStringLiteral("filas/s"), QString(), 0, QStringLiteral("-"));
    for (const Salida& s : kSalidas) {
        const QString salida = QString::fromLatin1(s.nombre);
        const Resultado r = enOtroProceso(salida, base);
        const QString titulo = QString::fromUtf8(s.titulo);
        const QString conPaginas =
            r.paginas > 0 ? tamano + QStringLiteral(", %1 págs").arg(miles(r.paginas)) : tamano;
        tabla::fila(titulo, conPaginas, r.segundos, QStringLiteral("s"), QStringLiteral("isql-fb"),
                    isql, objetivoTiempo(salida, filas));
        if (salida == QLatin1String("pdf"))
            tabla::fila(titulo + QStringLiteral(" (tiempo de procesador)"), tamano, r.cpu,
                        QStringLiteral("s"), QString(), 0, objetivoTiempo(salida, filas));
        tabla::fila(titulo + QStringLiteral(" (memoria pico)"), tamano, r.picoMB,
                    QStringLiteral("MB"), QStringLiteral("filas leídas"), r.leidasMB,
                    filas >= 1000000 ? QStringLiteral("< 300 MB") : QStringLiteral("-"));
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype salida = args.indexOf(QStringLiteral("--salida"));
    const qsizetype base = args.indexOf(QStringLiteral("--base"));
    if (salida > 0 && base > 0)
        return hijo(args.value(salida + 1), args.value(base + 1));
    const QList<int> tamanos =
        tabla::reducido() ? QList<int>{5000, 20000} : QList<int>{10000, 100000, 1000000};
    for (int filas : tamanos)
        medir(filas);
    return 0;
}
