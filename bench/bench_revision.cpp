// The security review ("Revisión de seguridad") on the loopback test
// server: 500 users of the suite, each with a server account whose
// password is its code (as Alt+F2 leaves them), and 50 company databases,
// each holding 100 users with the full tree of rights. Measured, each
// beside its anchor:
// - the review (F9): both trial attachments, the server's accounts, who
//   may write the guarded tables in every database and the
//   reconciliation's inventory (each company on one attachment, three at a
//   time) and the findings; target <= 2 s; beside isql-fb running the
//   privileges statement on every database one after another, and beside
//   the inventory alone;
// - the page's F9 up to the list shown;
// - the password trial (F7) of the 500 accounts, every one entering: four
//   attempts at a time; target <= 10 s; beside the same attempts one after
//   another;
// - the trial of accounts that do not enter with their code: the server
//   delays failed logins (past 16 accounts failing within 8 s it answers
//   each failure only after 8 s), so the trial keeps to that pace; beside
//   the same attempts one after another with no pace, which run into the
//   delay.
// With BENCH_REDUCIDO set: 10 company databases, 100 accounts, 32 failing.
#include "juego.h"
#include "medicion.h"
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "tabla.h"
#include "users/conciliacion.h"
#include "users/seguridad/lecturarevision.h"
#include "users/seguridad/paginarevision.h"
#include "users/seguridad/pruebaclaves.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace juego;
using namespace seguridad;

namespace {

constexpr int kPorCompania = 100;
constexpr int kOpciones = 727;

// The users, the first 100 granted every company, and their accounts with
// the code as password.
void crearGeneral(const QString& ubicacion, int companias, int usuarios) {
    QString sql = filasCompania(companias);
    for (int u = 1; u <= usuarios; ++u) {
        sql += QStringLiteral("insert into usuario values ('%1', 'Usuario %2', 'N');\n")
                   .arg(codigo(u))
                   .arg(u);
        for (int c = 1; u <= kPorCompania && c <= companias; ++c)
            sql += QStringLiteral("insert into compania_usuario values ('%1', '%2');\n")
                       .arg(compania(c), codigo(u));
        sql += QStringLiteral("create or alter user %1 password '%1' using plugin Srp;\n")
                   .arg(codigo(u));
    }
    isql(ServidorPrueba::ruta(ubicacion, QStringLiteral("general.fdb")), sql + "commit;");
}

// The whole trial, up to its end; `entran` gets how many entered.
double probar(const QString& base, const QList<Candidato>& candidatos, int* entran) {
    QElapsedTimer reloj;
    reloj.start();
    PruebaClaves prueba(base, candidatos, kIntentosALaVez);
    QEventLoop espera;
    QObject::connect(&prueba, &PruebaClaves::terminada, &espera, &QEventLoop::quit);
    espera.exec();
    const double ms = medicion::ms(reloj);
    *entran = int(prueba.resultado().conCodigo.size());
    return ms;
}

// The same attempts one after another, with no pace.
double enSerie(const QString& base, const QList<Candidato>& candidatos) {
    QElapsedTimer reloj;
    reloj.start();
    for (const Candidato& c : candidatos)
        probarClave(base, c.cuenta, c.codigo);
    return medicion::ms(reloj);
}

// Failed logins older than the server's window are forgotten.
void olvidarFallos() {
    QThread::sleep(9);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int companias = int(tabla::tamano(50, 10));
    const int cuentas = int(tabla::tamano(500, 100));
    const int fallidas = int(tabla::tamano(100, 32));
    const QString tamano = QStringLiteral("%1 usuarios, %2 compañías").arg(cuentas).arg(companias);
    std::printf("Preparando %s...\n", qPrintable(tamano));
    std::fflush(stdout);

    ServidorPrueba& servidor = ServidorPrueba::instancia();
    const QString ubicacion = servidor.crearDatos(true);
    companiasConDerechos(ubicacion, ubicacion.section(QLatin1Char(':'), 1), companias, kPorCompania,
                         kOpciones);
    crearGeneral(ubicacion, companias, cuentas);
    const QString general = ServidorPrueba::ruta(ubicacion, QStringLiteral("general.fdb"));

    QTemporaryDir aplicacion;
    Sesion sesion;
    iniciarSesion(sesion, ubicacion, QStringLiteral("SYSDBA"), servidor.claveSysdba(),
                  QStringLiteral("001"), aplicacion.path());
    const auto nada = [](const QString&) {};

    int hallados = 0;
    const double revision = medicion::medianaMs(
        5, [&] { hallados = int(hallazgos(leerRevision(sesion, 3, nada)).size()); });
    const double inventario =
        medicion::medianaMs(5, [&] { usuarios::leerInventario(sesion, nada); });
    // The anchor: isql-fb reading the privileges of every database in turn.
    const double ancla = isqlBasePorBase(
        QStringList{general} + basesDeCompanias(ubicacion, companias), sentenciaPermisos());
    std::printf("Revisión: mediana %.0f ms (%d hallazgos); el inventario solo %.0f ms; isql-fb, "
                "permisos base por base %.0f ms\n",
                revision, hallados, inventario, ancla);
    double pagina = 0;
    {
        PaginaRevision p(sesion, nullptr);
        p.resize(1180, 600);
        p.show();
        QApplication::processEvents();
        pagina = medicion::medianaMs(3, [&] {
            p.SBRevisarClick();
            QApplication::processEvents();
        });
    }
    std::printf("F9 hasta la lista: mediana %.0f ms\n", pagina);

    const QList<Candidato> candidatos = candidatosClave(sesion);
    int entran = 0;
    const double claves = medicion::medianaMs(3, [&] { probar(general, candidatos, &entran); });
    const double clavesEnSerie = enSerie(general, candidatos);
    std::printf("Prueba de claves, %lld cuentas que entran: mediana %.0f ms (%d entran); una tras "
                "otra %.0f ms\n",
                qint64(candidatos.size()), claves, entran, clavesEnSerie);

    // Accounts whose password is no longer their code.
    QString cambiar;
    QList<Candidato> conClave;
    for (int u = 1; u <= fallidas; ++u) {
        cambiar += QStringLiteral("alter user %1 password 'Otra.Clave' using plugin Srp;\n")
                       .arg(codigo(u));
        conClave.append({codigo(u), codigo(u)});
    }
    isql(general, cambiar + "commit;");
    olvidarFallos();
    const double fallos = probar(general, conClave, &entran);
    olvidarFallos();
    const double fallosEnSerie = enSerie(general, conClave);
    std::printf(
        "Prueba de claves, %d cuentas que no entran: %.0f ms (%d entran); una tras otra, sin "
        "ritmo, %.0f ms\n",
        fallidas, fallos, entran, fallosEnSerie);

    tabla::fila(QStringLiteral("revision: F9, leer y hallar"), tamano, revision,
                QStringLiteral("ms"), QStringLiteral("isql-fb, permisos base por base"), ancla,
                QStringLiteral("<= 2 s"));
    tabla::fila(QStringLiteral("revision: F9, leer y hallar"), tamano, revision,
                QStringLiteral("ms"), QStringLiteral("inventario de la conciliación solo"),
                inventario, QStringLiteral("<= 2 s"));
    tabla::fila(QStringLiteral("revision: F9 hasta la lista"), tamano, pagina, QStringLiteral("ms"),
                QString(), 0, QStringLiteral("<= 2 s"));
    tabla::fila(QStringLiteral("revision: prueba de claves, todas entran"),
                QStringLiteral("%1 cuentas").arg(candidatos.size()), claves / 1000,
                QStringLiteral("s"), QStringLiteral("una tras otra"), clavesEnSerie / 1000,
                QStringLiteral("<= 10 s"));
    tabla::fila(QStringLiteral("revision: prueba de claves, ninguna entra"),
                QStringLiteral("%1 cuentas").arg(fallidas), fallos / 1000, QStringLiteral("s"),
                QStringLiteral("una tras otra, sin ritmo"), fallosEnSerie / 1000,
                QStringLiteral("16 fallos / 8 s"));

    // The accounts live in the server's own list, shared with whatever else
    // runs on it.
    QString borrar;
    for (int u = 1; u <= cuentas; ++u)
        borrar += QStringLiteral("drop user %1 using plugin Srp;\n").arg(codigo(u));
    isql(general, borrar + "commit;");
    return 0;
}
