// The reconciliation of users and server accounts on the loopback test
// server: 500 users of the suite and 50 company databases, each holding 100
// users with the full tree of rights (727 rows each). Measured:
// - the whole read the window makes when it opens (server accounts, the
//   general database, every company database on a connection of its own);
//   target a few seconds;
// - the same read with the obvious query for the codes with rights
//   (SELECT DISTINCT over the rights table) as the anchor;
// - opening and closing the 50 company connections alone, the cost to watch;
// - turning what was read into the rows of the grid;
// - the window's own read, with its waiting panel and the grid filled, and
//   filling the grid alone ("Mostrar todos" ticked and unticked): the rows
//   go in at once, not one insertion per row (about 30 times slower).
// With BENCH_REDUCIDO set: 10 company databases.
#include "juego.h"
#include "medicion.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "tabla.h"
#include "users/conciliacion.h"
#include "users/conciliar.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace juego;

namespace {

constexpr int kUsuarios = 500;
constexpr int kPorCompania = 100;
constexpr int kOpciones = 727;
constexpr int kRepeticiones = 5;

// 500 users; the first 100 granted every company; the server accounts of
// all but every tenth user.
QStringList crearGeneral(const QString& ubicacion, int companias) {
    QString sql = filasCompania(companias);
    sql += paraCadaUsuario(kUsuarios,
                           QStringLiteral("    insert into usuario values (:codigo, 'Usuario ' || "
                                          ":u, 'N');\n"
                                          "    i = 1;\n"
                                          "    while (u <= %1 and i <= %2) do begin\n"
                                          "      insert into compania_usuario values (lpad(:i, 3, "
                                          "'0'), :codigo);\n"
                                          "      i = i + 1;\n"
                                          "    end\n")
                               .arg(kPorCompania)
                               .arg(companias));
    QStringList cuentas;
    for (int i = 1; i <= kUsuarios; ++i)
        if (i % 10 != 0)
            cuentas << codigo(i);
    for (const QString& c : cuentas)
        sql +=
            QStringLiteral("create or alter user %1 password 'clave' using plugin Srp;\n").arg(c);
    isql(ServidorPrueba::ruta(ubicacion, QStringLiteral("general.fdb")), sql + "commit;");
    return cuentas;
}

template <typename Paso> std::vector<double> medir(Paso paso) {
    std::vector<double> tiempos;
    for (int i = 0; i < kRepeticiones; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        paso();
        tiempos.push_back(medicion::ms(reloj));
    }
    return tiempos;
}

// The anchor: each company's users and the codes with rights by DISTINCT.
void leerConDistinct(Sesion& sesion, int companias) {
    for (int c = 1; c <= companias; ++c) {
        const auto conexion = sesion.conexionCompania(compania(c));
        platform::DataSet usuarios(QStringLiteral("U"), conexion.get());
        usuarios.setCommandText(QStringLiteral("select user_cod from usuario"));
        usuarios.open();
        platform::DataSet derechos(QStringLiteral("A"), conexion.get());
        derechos.setCommandText(QStringLiteral("select distinct user_cod from acceso_usuario"));
        derechos.open();
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int companias = int(tabla::tamano(50, 10));
    const QString tamano =
        QStringLiteral("%1 usuarios, %2 compañías").arg(kUsuarios).arg(companias);
    std::printf("Preparando %s...\n", qPrintable(tamano));
    std::fflush(stdout);

    ServidorPrueba& servidor = ServidorPrueba::instancia();
    const QString ubicacion = servidor.crearDatos(true);
    const QString carpeta = ubicacion.section(QLatin1Char(':'), 1);
    companiasConDerechos(ubicacion, carpeta, companias, kPorCompania, kOpciones);
    const QStringList cuentas = crearGeneral(ubicacion, companias);

    QTemporaryDir aplicacion;
    double lectura = 0, ancla = 0, conexiones = 0, filas = 0, ventana = 0, llenar = 0;
    int hallazgos = 0;
    {
        Sesion sesion;
        iniciarSesion(sesion, ubicacion, QStringLiteral("SYSDBA"), servidor.claveSysdba(),
                      QStringLiteral("001"), aplicacion.path());
        const auto nada = [](const QString&) {};
        usuarios::Inventario inventario;
        const std::vector<double> tiempos =
            medir([&] { inventario = usuarios::leerInventario(sesion, nada); });
        lectura = medicion::mediana(tiempos);
        std::printf("Lectura completa: primera %.0f ms, mediana %.0f ms\n", tiempos.front(),
                    lectura);
        ancla = medicion::mediana(medir([&] { leerConDistinct(sesion, companias); }));
        std::printf("Con SELECT DISTINCT: mediana %.0f ms\n", ancla);
        conexiones = medicion::mediana(medir([&] {
            for (int c = 1; c <= companias; ++c)
                sesion.conexionCompania(compania(c));
        }));
        std::printf("Abrir y cerrar %d conexiones: mediana %.0f ms (%.1f ms cada una)\n", companias,
                    conexiones, conexiones / companias);
        filas = medicion::mediana(
            medir([&] { hallazgos = int(usuarios::conciliar(inventario, true).size()); }));
        std::printf("Filas de la grilla (%d): mediana %.1f ms\n", hallazgos, filas);
        Tfconciliacion w(sesion, nullptr);
        w.show();
        QApplication::processEvents();
        ventana = medicion::mediana(medir([&] {
            w.leer();
            QApplication::processEvents();
        }));
        std::printf("Ventana: leer y mostrar: mediana %.0f ms\n", ventana);
        llenar = medicion::mediana(medir([&] {
            w.MostrarTodos->toggle();
            QApplication::processEvents();
        }));
        std::printf("Ventana: llenar la grilla: mediana %.0f ms\n", llenar);
    }
    tabla::fila(QStringLiteral("conciliacion: lectura al abrir"), tamano, lectura,
                QStringLiteral("ms"), QStringLiteral("SELECT DISTINCT"), ancla,
                QStringLiteral("unos segundos"));
    tabla::fila(QStringLiteral("conciliacion: ventana, leer y mostrar"), tamano, ventana,
                QStringLiteral("ms"), QString(), 0, QStringLiteral("unos segundos"));
    tabla::fila(QStringLiteral("conciliacion: llenar la grilla"), tamano, llenar,
                QStringLiteral("ms"), QString(), 0, QStringLiteral("< 100 ms"));
    tabla::fila(QStringLiteral("conciliacion: abrir las bases de las compañías"), tamano,
                conexiones, QStringLiteral("ms"), QString(), 0, QStringLiteral("-"));
    tabla::fila(QStringLiteral("conciliacion: filas de la grilla"), tamano, filas,
                QStringLiteral("ms"), QString(), 0, QStringLiteral("< 100 ms"));

    // The accounts live in the server's own list, shared with whatever else
    // runs on it.
    QString borrar;
    for (const QString& c : cuentas)
        borrar += QStringLiteral("drop user %1 using plugin Srp;\n").arg(c);
    isql(ServidorPrueba::ruta(ubicacion, QStringLiteral("general.fdb")), borrar + "commit;");
    return 0;
}
