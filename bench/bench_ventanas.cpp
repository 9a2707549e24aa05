// Windows at the sizes of a large installation, on the loopback test server,
// each from the call that opens it (as the main window's button does) to the
// window painted:
// - the user list with 2,000 users: under 200 ms;
// - the configuration editor with 5,000 parameters: under 200 ms; also the
//   choice of a category, which reads the table again;
// - the company assignment of a user across 50 company databases: the
//   window, then F2 granting every company (the user's row made in each
//   company's database) and F2 withdrawing them: under 2 s each, beside a
//   script of isql-fb doing the same statements.
// BENCH_REDUCIDO runs 500 users, 1,000 parameters and 10 companies.
#include "config/configuracion.h"
#include "medicion.h"
#include "platform/data/dataset.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "tabla.h"
#include "users/compusuario.h"
#include "users/usuarios.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

namespace {

const int kUsuarios = int(tabla::tamano(2000, 500));
const int kParametros = int(tabla::tamano(5000, 1000));
const int kCompanias = int(tabla::tamano(50, 10));
const int kVeces = tabla::reducido() ? 3 : 9;

void fila(const QString& que, const QString& tamano, double ms, const QString& objetivo,
          const QString& ancla = {}, double anclaMs = 0) {
    std::printf("%-48s %-18s %9.1f ms", qPrintable(que), qPrintable(tamano), ms);
    if (!ancla.isEmpty())
        std::printf("   (%s %.1f ms)", qPrintable(ancla), anclaMs);
    std::printf("\n");
    tabla::fila(que, tamano, ms, QStringLiteral("ms"), ancla, anclaMs, objetivo);
}

QStringList codigosNuevos() {
    QStringList codigos;
    for (int i = 0; i < kCompanias; ++i)
        codigos << QString::number(100 + i);
    return codigos;
}

// Demo databases with many users, parameters and companies more.
QString preparar() {
    ServidorPrueba& servidor = ServidorPrueba::instancia();
    const QString ubicacion = servidor.crearDatos();
    servidor.isql(ServidorPrueba::ruta(ubicacion, QStringLiteral("general.fdb")),
                  insertarFilas(QStringLiteral("usuario"), kUsuarios,
                                QStringLiteral("'U' || lpad(:i, 5, '0'), 'Usuario de prueba número "
                                               "' || :i, iif(mod(:i, 20) = 0, 'S', 'N')")));
    // 14 modules of 20 categories each.
    servidor.isql(
        ServidorPrueba::ruta(ubicacion, QStringLiteral("001/contabil.fdb")),
        insertarFilas(QStringLiteral("configuracion"), kParametros,
                      QStringLiteral("'MÓDULO ' || lpad(mod(:i, 14), 2, '0'), 'CATEGORÍA ' || "
                                     "lpad(mod(:i / 14, 20), 2, '0'), 'PARÁMETRO ' || lpad(:i, 5, "
                                     "'0'), iif(mod(:i, 3) = 0, 'S', '10'), iif(mod(:i, 3) = 0, "
                                     "'S,N', ''), 'Ayuda del parámetro ' || :i || ': qué controla "
                                     "y qué valores toma.'")));
    servidor.agregarCompanias(ubicacion, codigosNuevos());
    return ubicacion;
}

void listaDeUsuarios(SesionPrueba& sp) {
    const double ms = medicion::mediana([&] {
        std::vector<double> muestras;
        for (int i = 0; i < kVeces; ++i)
            muestras.push_back(medicion::hastaPintada(QStringLiteral("fusuarios"), [&] {
                auto* lista = new Tfusuarios(*sp.sesion, sp.marco.get());
                lista->setAttribute(Qt::WA_DeleteOnClose);
                lista->exec();
            }));
        return muestras;
    }());
    fila(QStringLiteral("usuarios: abrir la lista"), QStringLiteral("%1 usuarios").arg(kUsuarios),
         ms, QStringLiteral("< 200 ms"));
}

void configuracion(SesionPrueba& sp) {
    const QString tamano = QStringLiteral("%1 parámetros").arg(kParametros);
    std::vector<double> muestras;
    for (int i = 0; i < kVeces; ++i) {
        muestras.push_back(medicion::hastaPintada(QStringLiteral("fconfiguracion"), [&] {
            sp.abrir(new Tfconfiguracion(*sp.sesion, nullptr), true);
        }));
        sp.ultima<Tfconfiguracion>()->close();
        QCoreApplication::processEvents();
    }
    fila(QStringLiteral("configuración: abrir"), tamano, medicion::mediana(muestras),
         QStringLiteral("< 200 ms"));

    // Two categories of the same module in turn: each choice reads again.
    auto* ventana = sp.abrir(new Tfconfiguracion(*sp.sesion, nullptr), true);
    QTreeWidgetItem* modulo =
        ventana->TreeView1->findItems(QStringLiteral("MÓDULO 00"), Qt::MatchExactly).value(0);
    int i = 0;
    int filas = 0;
    const double elegir = medicion::medianaMs(kVeces, [&] {
        ventana->TreeView1->setCurrentItem(modulo->child(++i % 2));
        ventana->repaint();
        filas = ventana->Cconfigura->rowCount();
    });
    if (filas == 0)
        qFatal("no category was shown");
    fila(QStringLiteral("configuración: elegir una categoría"), tamano, elegir,
         QStringLiteral("-"));
    ventana->close();
    QCoreApplication::processEvents();
}

// The company window of CAJERO with the new companies set to `acceso`.
Tfcompusuario* companias(SesionPrueba& sp, bool acceso, double* ms = nullptr) {
    Tfcompusuario* ventana = nullptr;
    const double abrir = medicion::hastaPintada(QStringLiteral("fcompusuario"), [&] {
        ventana = new Tfcompusuario(*sp.sesion, sp.marco.get(), QStringLiteral("CAJERO"));
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        ventana->show();
    });
    if (ms)
        *ms = abrir;
    platform::DataSet& lista = *ventana->Provisional;
    for (const QString& codigo : codigosNuevos()) {
        lista.locate({QStringLiteral("CODCIA")}, {codigo});
        lista.edit();
        lista.setValue(QStringLiteral("ACCESO"),
                       acceso ? QStringLiteral("S") : QStringLiteral("N"));
        lista.post();
    }
    return ventana;
}

// The same work as a script of isql-fb, the administrator's other tool: the
// grants in one transaction of the general database, then each company's
// row in its own database. Milliseconds.
double scriptIsql(const QString& ubicacion, bool otorgar) {
    const QString codigos =
        QLatin1Char('\'') + codigosNuevos().join(QStringLiteral("', '")) + QLatin1Char('\'');
    QString sql = QStringLiteral("CONNECT '%1';\n")
                      .arg(ServidorPrueba::ruta(ubicacion, QStringLiteral("general.fdb")));
    if (otorgar)
        for (const QString& codigo : codigosNuevos())
            sql += QStringLiteral("INSERT INTO COMPANIA_USUARIO VALUES ('%1', 'CAJERO');\n")
                       .arg(codigo);
    else
        sql += QStringLiteral("DELETE FROM COMPANIA_USUARIO WHERE USUA_COD = 'CAJERO' AND "
                              "COMP_COD IN (%1);\n")
                   .arg(codigos);
    sql += QStringLiteral("COMMIT;\n");
    for (const QString& codigo : codigosNuevos())
        sql += QStringLiteral("CONNECT '%1';\n%2COMMIT;\n")
                   .arg(ServidorPrueba::ruta(ubicacion, codigo + QStringLiteral("/contabil.fdb")),
                        otorgar ? QStringLiteral("INSERT INTO USUARIO (USER_COD, USER_ANOCNT, "
                                                 "USER_PERCNT, SUCU_ID) VALUES ('CAJERO', "
                                                 "'2026', 11, 0);\n")
                                : QStringLiteral("DELETE FROM USUARIO WHERE USER_COD = "
                                                 "'CAJERO';\n"));
    QElapsedTimer reloj;
    reloj.start();
    bool ok = false;
    const QString salida = ServidorPrueba::instancia().isql(QString(), sql, &ok);
    const double ms = medicion::ms(reloj);
    if (!ok)
        qFatal("isql: %s", qPrintable(salida));
    return ms;
}

double pasada(Tfcompusuario* ventana) {
    QElapsedTimer reloj;
    reloj.start();
    QTest::keyClick(ventana, Qt::Key_F2);
    return medicion::ms(reloj);
}

void asignacion(SesionPrueba& sp) {
    const QString tamano = QStringLiteral("%1 compañías").arg(kCompanias);
    std::vector<double> abrir, otorgar, retirar, otorgarIsql, retirarIsql;
    for (int i = 0; i < (tabla::reducido() ? 1 : 3); ++i) {
        otorgarIsql.push_back(scriptIsql(sp.ubicacion, true));
        retirarIsql.push_back(scriptIsql(sp.ubicacion, false));
        double ms = 0;
        Tfcompusuario* ventana = companias(sp, true, &ms);
        abrir.push_back(ms);
        otorgar.push_back(pasada(ventana)); // closes the window
        QCoreApplication::processEvents();
        ventana = companias(sp, false);
        retirar.push_back(pasada(ventana));
        ventana->close();
        QCoreApplication::processEvents();
    }
    fila(QStringLiteral("compañías de un usuario: abrir"), tamano, medicion::mediana(abrir),
         QStringLiteral("< 200 ms"));
    const QString isql = QStringLiteral("script de isql-fb");
    fila(QStringLiteral("compañías de un usuario: otorgar todas (F2)"), tamano,
         medicion::mediana(otorgar), QStringLiteral("< 2000 ms"), isql,
         medicion::mediana(otorgarIsql));
    fila(QStringLiteral("compañías de un usuario: retirar todas (F2)"), tamano,
         medicion::mediana(retirar), QStringLiteral("< 2000 ms"), isql,
         medicion::mediana(retirarIsql));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SesionPrueba sp;
    sp.iniciarEn(preparar(), QStringLiteral("SYSDBA"), ServidorPrueba::instancia().claveSysdba());
    listaDeUsuarios(sp);
    configuracion(sp);
    asignacion(sp);
    return 0;
}
