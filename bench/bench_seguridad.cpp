// "Seguridad de accesos" on the loopback test server: 500 users of the
// suite, 50 company databases, each holding every user with the 727 rows
// of the full tree of rights (18 million ACCESO_USUARIO rows), a tenth of
// them granted. Measured, each beside its anchor:
// - the read the window makes when it opens (the general database, then
//   every company on attachments of its own, three at a time), beside
//   isql-fb running the same per-company statement on each company one
//   after another in one session; target at most half of it and < 10 s;
//   and the CPU the server and the console spend in one read, beside the
//   server's for the anchor;
// - where the server spends a company's read: the scan alone (a count of
//   the granted rows) beside the statement that sends them;
// - a company's read without the index on the code and module (every row
//   is sent and the first one of each option told apart here);
// - "¿Quién puede?" for an option over every company (target <= 50 ms), a
//   company's matrix (<= 1 s), 20 incompatibility rules over every company
//   (<= 1 s);
// - the memory of what is kept (a bit per right) beside the granted rows
//   written as CSV;
// - the console's index on the granted rights (F11) made in every company:
//   how long that takes, then the read at opening and a company's
//   statement again, beside the same without it and beside isql-fb's serial
//   run on the indexed databases.
// With BENCH_REDUCIDO set: 10 company databases.
#include "juego.h"
#include "medicion.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "tabla.h"
#include "users/catalogo.h"
#include "users/seguridad/consultas.h"
#include "users/seguridad/indiceconcedidos.h"
#include "users/seguridad/lectura.h"
#include "users/seguridad/reglas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

using namespace juego;
using namespace seguridad;

namespace {

constexpr int kUsuarios = 500;
constexpr int kHilos = 3;

// Company 001 filled once: every user with a row and the 727 rows of the
// tree (OPCION_MODULO, in catalogue order), one in ten granted; then copied
// to the others while the server has it closed.
void crearCompanias(const QString& ubicacion, const QString& carpeta, int companias) {
    const QString plantilla = ServidorPrueba::ruta(ubicacion, QStringLiteral("001/contabil.fdb"));
    isql(plantilla,
         paraCadaUsuario(kUsuarios,
                         QStringLiteral("    insert into usuario (user_cod, user_anocnt, "
                                        "user_percnt, sucu_id) values (:codigo, '2026', 3, 0);\n"
                                        "    i = 0;\n"
                                        "    for select modulo, codopc from opcion_modulo into "
                                        ":m, :o do begin\n"
                                        "      insert into acceso_usuario values (:codigo, :m, "
                                        ":o, iif(mod(:u * 7 + :i, 10) = 0, 'S', 'N'));\n"
                                        "      i = i + 1;\n"
                                        "    end\n"),
                         QStringLiteral("declare m varchar(20);\ndeclare o integer;\n")));
    copiarCompania(carpeta, companias);
}

// Every user granted every company; one in fifty an administrator.
void crearGeneral(const QString& ubicacion, int companias) {
    const QString sql =
        filasCompania(companias) +
        paraCadaUsuario(kUsuarios,
                        QStringLiteral("    insert into usuario values (:codigo, 'Usuario ' || "
                                       ":u, iif(mod(:u, 50) = 0, 'S', 'N'));\n"
                                       "    i = 1;\n"
                                       "    while (i <= %1) do begin\n"
                                       "      insert into compania_usuario values (lpad(:i, 3, "
                                       "'0'), :codigo);\n"
                                       "      i = i + 1;\n"
                                       "    end\n")
                            .arg(companias));
    isql(ServidorPrueba::ruta(ubicacion, QStringLiteral("general.fdb")), sql);
}

double leerUna(Sesion& sesion, const QString& sql) {
    const auto conexion = sesion.conexionCompania(QStringLiteral("002"));
    QElapsedTimer reloj;
    reloj.start();
    platform::DataSet datos(QStringLiteral("C"), conexion.get());
    datos.setCommandText(sql);
    datos.open();
    return medicion::ms(reloj);
}

QList<Regla> veinteReglas() {
    QList<Regla> reglas;
    const QList<catalogo::Opcion>& opciones = catalogo::opciones();
    auto* azar = QRandomGenerator::global();
    for (int r = 0; r < 20; ++r) {
        Regla regla{r + 1, QStringLiteral("Regla %1").arg(r + 1), {}, {{}, {}}};
        for (int lado = 0; lado < 2; ++lado)
            for (int k = 0; k < 5; ++k) {
                const catalogo::Opcion& o = opciones[azar->bounded(int(opciones.size()))];
                regla.lados[lado].append({o.modulo, o.numero});
            }
        reglas.append(regla);
    }
    return reglas;
}

// The granted rows as a spreadsheet would get them: user, company, module, option.
qint64 bytesCsv(const Accesos& accesos) {
    qint64 bytes = 0;
    const QList<catalogo::Opcion>& opciones = catalogo::opciones();
    for (const CompaniaAccesos& c : accesos.companias)
        for (const EnCompania& en : c.usuarios)
            for (qsizetype o = 0; o < opciones.size(); ++o)
                if (en.derechos.test(size_t(o)))
                    bytes += en.codigo.size() + c.codigo.size() + opciones[o].modulo.size() +
                             QString::number(opciones[o].numero).size() + 5;
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int companias = int(tabla::tamano(50, 10));
    const QString tamano =
        QStringLiteral("%1 usuarios × %2 compañías × 727").arg(kUsuarios).arg(companias);
    std::printf("Preparando %s...\n", qPrintable(tamano));
    std::fflush(stdout);

    ServidorPrueba& servidor = ServidorPrueba::instancia();
    const QString ubicacion = servidor.crearDatos(true);
    const QString carpeta = ubicacion.section(QLatin1Char(':'), 1);
    crearCompanias(ubicacion, carpeta, companias);
    crearGeneral(ubicacion, companias);

    QTemporaryDir aplicacion;
    Sesion sesion;
    iniciarSesion(sesion, ubicacion, QStringLiteral("SYSDBA"), servidor.claveSysdba(),
                  QStringLiteral("001"), aplicacion.path());

    Accesos accesos;
    const double abrir = medicion::medianaMs(3, [&] { accesos = leerAccesos(sesion, kHilos); });
    std::printf("Lectura al abrir: mediana %.0f ms\n", abrir);
    const double ancla = isqlBasePorBase(basesDeCompanias(ubicacion, companias),
                                         sentenciaCompania(true, QStringLiteral("WIN1252")));
    std::printf("isql-fb, la misma sentencia compañía por compañía: %.0f ms\n", ancla);

    // Where the time of a read goes: the server's CPU and the console's,
    // beside the server's for the anchor (the two cores bound the read to
    // half their sum).
    double cpuServidor = medicion::cpuServidorMs();
    double propia = medicion::cpuPropioMs();
    leerAccesos(sesion, kHilos);
    cpuServidor = medicion::cpuServidorMs() - cpuServidor;
    propia = medicion::cpuPropioMs() - propia;
    double cpuAncla = medicion::cpuServidorMs();
    isqlBasePorBase(basesDeCompanias(ubicacion, companias),
                    sentenciaCompania(true, QStringLiteral("WIN1252")));
    cpuAncla = medicion::cpuServidorMs() - cpuAncla;
    std::printf("CPU de una lectura: servidor %.0f ms, consola %.0f ms; del ancla, servidor %.0f "
                "ms\n",
                cpuServidor, propia, cpuAncla);

    // Where a company's read goes on the server.
    const double soloRecorrer = medicion::medianaMs(3, [&] {
        leerUna(sesion,
                QStringLiteral("select count(*) from acceso_usuario where acus_si = _WIN1252 'S'"));
    });
    const double sentencia = medicion::medianaMs(
        3, [&] { leerUna(sesion, sentenciaCompania(true, QStringLiteral("WIN1252"))); });
    const double sinIndice = medicion::medianaMs(
        3, [&] { leerUna(sesion, sentenciaCompania(false, QStringLiteral("WIN1252"))); });
    std::printf("Una compañía: recorrer %.0f ms, sentencia %.0f ms, sin índice %.0f ms\n",
                soloRecorrer, sentencia, sinIndice);

    // The console's index on the granted rights (F11) in every company: the
    // read at opening again, beside isql-fb's serial run on the same
    // databases, now indexed too.
    QStringList codigos;
    for (int c = 1; c <= companias; ++c)
        codigos << compania(c);
    QElapsedTimer creacion;
    creacion.start();
    if (!cambiarIndice(sesion, codigos, true, [](const QString&) {}).completo())
        qFatal("the console's index could not be made");
    const double crear = medicion::ms(creacion);
    const double abrirIndice =
        medicion::medianaMs(3, [&] { accesos = leerAccesos(sesion, kHilos); });
    const double anclaIndice = isqlBasePorBase(basesDeCompanias(ubicacion, companias),
                                               sentenciaCompania(true, QStringLiteral("WIN1252")));
    const double unaConIndice = medicion::medianaMs(
        3, [&] { leerUna(sesion, sentenciaCompania(true, QStringLiteral("WIN1252"))); });
    std::printf("Con el índice de F11 (creado en %.0f ms): lectura al abrir %.0f ms, isql-fb "
                "%.0f ms, una compañía %.0f ms\n",
                crear, abrirIndice, anclaIndice, unaConIndice);

    QList<int> azar;
    for (int i = 0; i < 100; ++i)
        azar << QRandomGenerator::global()->bounded(int(catalogo::opciones().size()));
    int vuelta = 0;
    const double quien =
        medicion::medianaMs(100, [&] { quienPuede(accesos, azar[vuelta++ % 100]); });
    const double unaMatriz = medicion::medianaMs(10, [&] { matriz(accesos, 0); });
    const QList<Regla> reglas = veinteReglas();
    int rotas = 0;
    const double reglasMs =
        medicion::medianaMs(5, [&] { rotas = int(incumplimientos(accesos, reglas).size()); });
    std::printf(
        "¿Quién puede?: %.2f ms; matriz: %.1f ms; 20 reglas: %.0f ms (%d incumplimientos)\n", quien,
        unaMatriz, reglasMs, rotas);
    const double memoria = double(accesos.memoria()) / 1e6;
    const double csv = double(bytesCsv(accesos)) / 1e6;
    std::printf("Memoria de los derechos: %.1f MB; las filas concedidas en CSV: %.1f MB\n", memoria,
                csv);

    tabla::fila(QStringLiteral("seguridad: lectura al abrir"), tamano, abrir, QStringLiteral("ms"),
                QStringLiteral("isql-fb, misma sentencia en serie"), ancla,
                QStringLiteral("<= 0.5x y < 10 s"));
    tabla::fila(QStringLiteral("seguridad: lectura al abrir, CPU"),
                QStringLiteral("servidor %1 s + consola %2 s")
                    .arg(cpuServidor / 1000, 0, 'f', 1)
                    .arg(propia / 1000, 0, 'f', 1),
                cpuServidor + propia, QStringLiteral("ms"),
                QStringLiteral("CPU del servidor con isql-fb"), cpuAncla, QStringLiteral("-"));
    tabla::fila(QStringLiteral("seguridad: una compañía, sentencia"), QStringLiteral("1 compañía"),
                sentencia, QStringLiteral("ms"), QStringLiteral("solo recorrer las filas"),
                soloRecorrer, QStringLiteral("-"));
    tabla::fila(QStringLiteral("seguridad: una compañía, sin índice"), QStringLiteral("1 compañía"),
                sinIndice, QStringLiteral("ms"), QStringLiteral("con índice"), sentencia,
                QStringLiteral("-"));
    tabla::fila(QStringLiteral("seguridad: crear el índice de F11"), tamano, crear,
                QStringLiteral("ms"), QString(), 0, QStringLiteral("-"));
    tabla::fila(QStringLiteral("seguridad: lectura al abrir, índice de F11"), tamano, abrirIndice,
                QStringLiteral("ms"), QStringLiteral("isql-fb en serie, con el índice"),
                anclaIndice, QStringLiteral("-"));
    tabla::fila(QStringLiteral("seguridad: lectura al abrir, índice de F11"), tamano, abrirIndice,
                QStringLiteral("ms"), QStringLiteral("la lectura sin el índice"), abrir,
                QStringLiteral("-"));
    tabla::fila(QStringLiteral("seguridad: una compañía, índice de F11"),
                QStringLiteral("1 compañía"), unaConIndice, QStringLiteral("ms"),
                QStringLiteral("sin el índice"), sentencia, QStringLiteral("-"));
    tabla::fila(QStringLiteral("seguridad: ¿Quién puede?"), tamano, quien, QStringLiteral("ms"),
                QString(), 0, QStringLiteral("<= 50 ms"));
    tabla::fila(QStringLiteral("seguridad: matriz de una compañía"), tamano, unaMatriz,
                QStringLiteral("ms"), QString(), 0, QStringLiteral("<= 1 s"));
    tabla::fila(QStringLiteral("seguridad: 20 reglas"), tamano, reglasMs, QStringLiteral("ms"),
                QString(), 0, QStringLiteral("<= 1 s"));
    tabla::fila(QStringLiteral("seguridad: memoria de los derechos"), tamano, memoria,
                QStringLiteral("MB"), QStringLiteral("filas concedidas en CSV"), csv,
                QStringLiteral("<= 50 MB"));
    return 0;
}
