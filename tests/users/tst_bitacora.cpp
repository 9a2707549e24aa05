// The change log against the real server: each kind of change leaves its
// row with the right old and new values in the database where it happens;
// a change and its row are kept together or not at all when the server is
// killed in the middle; a row edited or deleted with isql breaks the chain
// at that row; and the access review finds a right changed with isql and
// says no row of the log explains it.
#include "apoyo.h"
#include "common/bitacora.h"
#include "common/cadena.h"
#include "common/tablaspropias.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/transaction.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/testmain.h"
#include "users/borrado.h"
#include "users/concesiones.h"
#include "users/conciliacion.h"
#include "users/controles.h"
#include "users/cuentas.h"
#include "users/operaciones.h"
#include "users/registro.h"
#include "users/seguridad/bitacoras.h"
#include "users/seguridad/comparacion.h"
#include "users/seguridad/lectura.h"
#include "users/seguridad/paginabitacora.h"
#include "users/seguridad/paginafirmas.h"
#include "users/seguridad/reglas.h"
#include "users/seguridad/revision.h"
#include "users/seguridad/ventana.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <thread>

using usuarios::Derecho;

namespace {

// A kind of change: what the test does, and the rows it must leave, each
// "BASE|TIPO|AFECTADO|OBJETO|ANTES|DESPUES" (BASE "general" or a company).
struct Caso {
    // The row name that unaFilaPorCambio_data gives to QTest::addRow, so each kind of change shows
    // as its own data row.
    const char* nombre;
    // Runs the change against the shared administrator session. A QVERIFY failing inside it
    // returns from this function only, but QtTest still records the failure.
    std::function<void(Sesion&)> hacer;
    // Expected rows in the order the test collects them: first by database (general, 001, 002,
    // 003), then by bita_id. A trailing '*' means only the text before it must match.
    QStringList filas;
};

// A fixed "today" handed to the company grant, creation and removal calls, so the expected rows
// can name the year 2026 whatever day the test runs.
const QString kHoy = QStringLiteral("2026-03-15");

} // namespace

// The functions share one server and one session and run in declaration order. Later functions
// rely on what earlier ones left: rows in 001's log, row 2 deleted, TB1's and TB2's rights.
class TstBitacora : public QObject {
    Q_OBJECT
    QString ubicacion;
    // Administrator session created once in initTestCase after the seed rows are committed. Every
    // test function uses it.
    std::unique_ptr<Sesion> p;

    // Maps a log's database name to its file. "general" gives general.fdb and any company code,
    // e.g. "002", gives "002/contabil.fdb".
    static QString archivo(const QString& base) {
        return base == "general" ? QStringLiteral("general.fdb") : base + "/contabil.fdb";
    }
    // Highest bita_id in that database's log, or 0 when the log is empty. Tests take it before
    // acting and compare after, as a watermark of what they added.
    qint64 ultima(const QString& base) {
        return apoyo::valor(ubicacion, archivo(base),
                            "select coalesce(max(bita_id), 0) from mant_bitacora")
            .toLongLong();
    }
    // The rows of a database's log after row `desde`, as the cases say them.
    QStringList filasDesde(const QString& base, qint64 desde) {
        // Builds "TIPO|AFECTADO|OBJETO|ANTES|DESPUES" in SQL with nulls turned into empty text. A
        // new user's null ANTES thus reads "Usuario nuevo|TB4|TB4||Nuevo".
        QStringList filas;
        for (const QString& f : apoyo::valores(
                 ubicacion, archivo(base),
                 QStringLiteral("select tipo || '|' || coalesce(afectado, '') || '|' || "
                                "coalesce(objeto, '') || '|' || coalesce(antes, '') || '|' || "
                                "coalesce(despues, '') from mant_bitacora where bita_id > %1 "
                                "order by bita_id")
                     .arg(desde)))
            filas << base + '|' + f;
        // Each row is prefixed with the database name, so rows from several databases can be
        // compared against one expected list.
        return filas;
    }
    // Returns "MODULO|OPCION|SI" strings for a user in one company. "order by 1" sorts by that
    // single concatenated column, so "BANCOS|3|S" comes before "CAJA|0|S".
    QStringList derechosGuardados(const QString& cia, const QString& codigo) {
        return apoyo::valores(ubicacion, cia + "/contabil.fdb",
                              QStringLiteral("select acus_modulo || '|' || acus_opcion || '|' || "
                                             "acus_si from acceso_usuario where user_cod = '%1' "
                                             "order by 1")
                                  .arg(codigo));
    }
    // Asks each database which of its own tables are missing and creates only those: general
    // first, then companies 001 to 003. The log tables must exist before any watermark query runs.
    void crearBitacoras() {
        comun::TablasPropias general("general");
        general.crear(p->orvilex, general.faltan(p->orvilex));
        for (const QString cia : {"001", "002", "003"}) {
            // Each company gets its own attachment from the session. It is dropped at the end of
            // each iteration.
            auto conexion = p->conexionCompania(cia);
            comun::TablasPropias propias("compania");
            propias.crear(*conexion, propias.faltan(*conexion));
        }
    }

    // Rebuilt on every call. The data function uses only names and count, and the test picks the
    // case by index, so the list must keep the same order on every call.
    static QList<Caso> casos() {
        // Log author for company 001, taken from whichever session the case is run with.
        const auto autor = [](Sesion& s) { return bitacora::autorDe(s, "001"); };
        return {
            {"derechos grabados",
             [=](Sesion& s) {
                 // TB1 started with CAJA 0 granted and CAJA 1 refused, so one grant before. Saving
                 // CAJA 1 and 2 granted and CAJA 0 refused gives two grants after, hence "1
                 // concedidas|2 concedidas; concede CAJA 1-2; retira CAJA 0".
                 QVERIFY(usuarios::grabarDerechos(
                             s.ConMantenim, autor(s), "TB1",
                             {{"CAJA", 0, false}, {"CAJA", 1, true}, {"CAJA", 2, true}})
                             .hecha);
             },
             {"001|Derechos|TB1|grabados|1 concedidas|2 concedidas; concede CAJA 1-2; retira "
              "CAJA 0"}},
            {"sucursal con los mismos derechos",
             [=](Sesion& s) {
                 // The same rights as the previous case, now with branch 5. Only the profile's
                 // SUCU_ID change 0→5 is logged, with no second Derechos row.
                 QVERIFY(usuarios::grabarDerechos(
                             s.ConMantenim, autor(s), "TB1",
                             {{"CAJA", 0, false}, {"CAJA", 1, true}, {"CAJA", 2, true}}, 5)
                             .hecha);
             },
             {"001|Perfil|TB1|SUCU_ID|0|5"}},
            {"derechos copiados",
             [=](Sesion& s) {
                 // TB2 had no rights in 001, so the copy logs 0 grants before and TB1's 2 after.
                 QVERIFY(usuarios::copiarDerechos(s.ConMantenim, autor(s), "TB1", "TB2").hecha);
             },
             {"001|Derechos|TB2|copiados de TB1|0 concedidas|2 concedidas; concede CAJA 1-2"}},
            {"compañía otorgada",
             [](Sesion& s) {
                 // One grant writes into two logs: the access row in general and the user's
                 // creation in company 002. The error callback ignores messages; fallos() must be
                 // empty.
                 QVERIFY(!usuarios::guardarCompanias(s, "TB2", {{"002", true}},
                                                     QDate::fromString(kHoy, Qt::ISODate),
                                                     [](const QString&) {})
                              .fallos());
             },
             {"general|Acceso a compañía|TB2|otorgado|sin acceso|con acceso",
              "002|Usuario en compañía|TB2|creado al dar acceso||año 2026, periodo 2, sucursal 0"}},
            {"compañía retirada",
             [](Sesion& s) {
                 // Undoes the previous case. ANTES and DESPUES swap places, and the 002 row keeps
                 // the profile text as the "before" value.
                 QVERIFY(!usuarios::guardarCompanias(s, "TB2", {{"002", false}},
                                                     QDate::fromString(kHoy, Qt::ISODate),
                                                     [](const QString&) {})
                              .fallos());
             },
             {"general|Acceso a compañía|TB2|retirado|con acceso|sin acceso",
              "002|Usuario en compañía|TB2|borrado al quitar el acceso|año 2026, periodo 2, "
              "sucursal 0|"}},
            {"usuario nuevo, nombre, administrador y borrado por el formulario",
             [](Sesion& s) {
                 // The dataset is owned by the unique_ptr from here on, so it is freed even when a
                 // check below returns early from the lambda.
                 platform::DataSet* d = usuarios::usuariosGenerales(s, nullptr, "CUsuario");
                 std::unique_ptr<platform::DataSet> dueno(d);
                 // Hooks log writing onto applyUpdates with the user-table entries, so each apply
                 // leaves rows in general.
                 bitacora::anotarAlAplicar(*d, bitacora::autorDe(s), registro::entradasUsuarios);
                 d->open();
                 d->append();
                 d->setValue("USUA_COD", "TB4");
                 d->setValue("USUA_NOMBRE", "Nuevo");
                 d->setValue("USUA_ADMIN", "N");
                 // The insert logs two rows, "Usuario nuevo" and "Administrador" with value N.
                 // Each applyUpdates must return 0 before the next step.
                 d->post();
                 QCOMPARE(d->applyUpdates(0), 0);
                 // The row is found again by code after the apply before it is edited, and again
                 // before removal.
                 QVERIFY(d->locate({"USUA_COD"}, {"TB4"}));
                 d->edit();
                 d->setValue("USUA_NOMBRE", "Renombrado");
                 d->setValue("USUA_ADMIN", "S");
                 d->post();
                 // The edit changes name and admin flag at once and must log one row per field:
                 // Nombre, then Administrador N→S.
                 QCOMPARE(d->applyUpdates(0), 0);
                 QVERIFY(d->locate({"USUA_COD"}, {"TB4"}));
                 d->remove();
                 QCOMPARE(d->applyUpdates(0), 0);
             },
             {"general|Usuario nuevo|TB4|TB4||Nuevo", "general|Administrador|TB4|TB4||N",
              "general|Nombre|TB4|TB4|Nuevo|Renombrado", "general|Administrador|TB4|TB4|N|S",
              "general|Usuario borrado|TB4|TB4|Renombrado|"}},
            {"cuenta del servidor creada, rechazada, clave cambiada y borrada",
             [](Sesion& s) {
                 using usuarios::OperacionCuenta;
                 // All passwords start with "Secreto", so the scan at the end of unaFilaPorCambio
                 // would find any password written into the log.
                 QVERIFY(usuarios::cuentaServidor(s, OperacionCuenta::Crear, "TBC", "SecretoTB1")
                             .hecha);
                 // Creating an existing account must fail and still leave a "rechazado:" row. Its
                 // tail is the server's text, matched by prefix.
                 QVERIFY(!usuarios::cuentaServidor(s, OperacionCuenta::Crear, "TBC", "SecretoTB2")
                              .hecha);
                 QVERIFY(
                     usuarios::cuentaServidor(s, OperacionCuenta::CambiarClave, "TBC", "SecretoTB3")
                         .hecha);
                 QVERIFY(usuarios::cuentaServidor(s, OperacionCuenta::Borrar, "TBC").hecha);
             },
             {"general|Cuenta del servidor|TBC|crear||hecho",
              "general|Cuenta del servidor|TBC|crear||rechazado: *",
              "general|Cuenta del servidor|TBC|cambiar la clave||hecho",
              "general|Cuenta del servidor|TBC|borrar||hecho"}},
            {"conciliación: usuario creado y quitado en una compañía",
             [](Sesion& s) {
                 // Puts TB5 into company 003 through the reconciliation path, using the fixed
                 // date.
                 const auto hoy = QDate::fromString(kHoy, Qt::ISODate);
                 QVERIFY(usuarios::crearEnCompanias(s, {{"TB5", "003"}}, hoy).value(0).hecho);
                 // The general link is removed with isql rather than by the console, so no general
                 // row is expected. Only the two 003 rows are.
                 apoyo::sql(s.ubicaciondb(), "general.fdb",
                            "delete from compania_usuario where usua_cod = 'TB5'; commit;");
                 // Takes TB5 out of 003 again. The expected text keeps the profile as the "before"
                 // value and leaves "after" empty.
                 QVERIFY(usuarios::quitarDeCompanias(s, {{"TB5", "003"}}).value(0).hecho);
             },
             {"003|Usuario en compañía|TB5|creado por la conciliación||año 2026, periodo 2, "
              "sucursal 0",
              "003|Usuario en compañía|TB5|borrado por la conciliación|año 2026, periodo 2, "
              "sucursal 0|"}},
            {"regla creada, cambiada y borrada",
             [](Sesion& s) {
                 // The rule is saved, changed and deleted by its id. The expected texts list side
                 // 2 as "BANCOS 3 · C. X PAGAR 10", although BANCOS was added after C. X PAGAR.
                 const bitacora::Autor autor = bitacora::autorDe(s);
                 seguridad::Regla regla{0, "Pagos", "Registrar y aprobar", {}};
                 regla.lados = {{{"COMPRAS", 0}, {"COMPRAS", 1}}, {{"C. X PAGAR", 10}}};
                 seguridad::grabarRegla(s.orvilex, regla, autor);
                 regla.descripcion = "Registrar y pagar";
                 regla.lados[1] = {{"C. X PAGAR", 10}, {"BANCOS", 3}};
                 seguridad::grabarRegla(s.orvilex, regla, autor);
                 seguridad::borrarRegla(s.orvilex, regla.id, autor);
             },
             {"general|Regla de incompatibilidad||Pagos||Nombre: Pagos. Descripción: Registrar "
              "y aprobar. Lado 1: COMPRAS 0-1. Lado 2: C. X PAGAR 10.",
              "general|Regla de incompatibilidad||Pagos|Nombre: Pagos. Descripción: Registrar y "
              "aprobar. Lado 1: COMPRAS 0-1. Lado 2: C. X PAGAR 10.|Nombre: Pagos. Descripción: "
              "Registrar y pagar. Lado 1: COMPRAS 0-1. Lado 2: BANCOS 3 · C. X PAGAR 10.",
              "general|Regla de incompatibilidad||Pagos|Nombre: Pagos. Descripción: Registrar y "
              "pagar. Lado 1: COMPRAS 0-1. Lado 2: BANCOS 3 · C. X PAGAR 10.|"}},
        };
    }

private slots:
    // Seeds TB1, TB2 and TB5 in general, links TB1 and TB2 to 001 and TB5 to 003, and gives TB1
    // CAJA 0 'S' and CAJA 1 'N'. The first case's "1 concedidas" counts these.
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('TB1', 'Uno', 'N');"
                   "insert into usuario values ('TB2', 'Dos', 'N');"
                   "insert into usuario values ('TB5', 'Cinco', 'N');"
                   "insert into compania_usuario values ('001', 'TB1');"
                   "insert into compania_usuario values ('001', 'TB2');"
                   "insert into compania_usuario values ('003', 'TB5'); commit;");
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "insert into usuario (user_cod, sucu_id) values ('TB1', 0);"
                   "insert into usuario (user_cod, sucu_id) values ('TB2', 0);"
                   "insert into acceso_usuario values ('TB1', 'CAJA', 0, 'S');"
                   "insert into acceso_usuario values ('TB1', 'CAJA', 1, 'N'); commit;");
        // The session is opened only after the seed rows are committed. crearBitacoras needs it.
        p = apoyo::sesionAdministrador(ubicacion);
        crearBitacoras();
    }
    // Clears queued answers and recorded texts of the fake dialogs, so one function's dialogs do
    // not leak into the next.
    void init() { FakeDialogs::actual().limpiar(); }
    // Restarts the server if a function killed it, so a failure in muertoAMitadDeGrabar does not
    // stop every later function.
    void cleanup() { ServidorPrueba::instancia().asegurarArrancado(); }

    // Each row carries only the index into casos(). The Caso itself holds a std::function that
    // QTest data columns do not carry.
    void unaFilaPorCambio_data() {
        QTest::addColumn<int>("caso");
        const QList<Caso> lista = casos();
        for (int i = 0; i < lista.size(); ++i)
            QTest::addRow("%s", lista[i].nombre) << i;
    }
    // The cases run in order: each starts from what the one before left.
    void unaFilaPorCambio() {
        // Takes every database's watermark before the change, so rows already present from earlier
        // cases are left out.
        QFETCH(int, caso);
        const Caso c = casos()[caso];
        QMap<QString, qint64> antes;
        for (const QString base : {"general", "001", "002", "003"})
            antes[base] = ultima(base);
        c.hacer(*p);
        QStringList filas;
        for (const QString base : {"general", "001", "002", "003"})
            filas += filasDesde(base, antes[base]);
        // The count is compared first, so the loop below never indexes past either list.
        QCOMPARE(filas.size(), c.filas.size());
        for (int i = 0; i < filas.size(); ++i) {
            // A refusal's message is the server's: only its start is fixed.
            const QString esperada = c.filas[i];
            // For "…|rechazado: *" the '*' is chopped and the actual row must start with
            // "…|rechazado: ". Any other expected row must match exactly.
            QVERIFY2(esperada.endsWith('*') ? filas[i].startsWith(esperada.chopped(1))
                                            : filas[i] == esperada,
                     qPrintable(filas[i] + " <> " + esperada));
        }
        // Who acted (the login user), and never a password.
        for (const QString base : {"general", "001", "002", "003"}) {
            // Scans the whole log, not only the new rows. A database whose log is still empty
            // passes with an empty list.
            const QStringList quienes = apoyo::valores(
                ubicacion, archivo(base), "select distinct usuario from mant_bitacora");
            QVERIFY(quienes.isEmpty() || quienes == QStringList{"SYSDBA"});
            // Any column holding text with "Secreto" fails the count check. That covers every
            // password used by the cases above.
            QCOMPARE(apoyo::cuenta(ubicacion, archivo(base),
                                   "select count(*) from mant_bitacora where antes like "
                                   "'%Secreto%' or despues like '%Secreto%' or objeto like "
                                   "'%Secreto%'"),
                     0);
        }
    }

    // With the log, a save reads the stored rows and rewrites only what
    // changes where it can; the rows left are always the new ones, each
    // once per right, as a delete and insert of every right leaves them.
    void grabarDejaLasFilasNuevas_data() {
        // SQL inserts that set up TB7's stored rights before the save.
        QTest::addColumn<QString>("guardadas");
        // Rights to save, as "MODULO|OPCION|SI". They are also the rows expected to remain
        // afterwards.
        QTest::addColumn<QStringList>("nuevas");
        // Builds one insert. A null `si` writes SQL null into acus_si; any other value is quoted
        // as given.
        const auto fila = [](const char* codigo, const char* modulo, int opcion, const char* si) {
            return QStringLiteral("insert into acceso_usuario values ('%1', '%2', %3, %4);")
                .arg(codigo, modulo)
                .arg(opcion)
                .arg(si ? QStringLiteral("'%1'").arg(si) : QStringLiteral("null"));
        };
        // Stored CAJA 0 'S' and CAJA 1 'N' are swapped, so both rows must be rewritten.
        QTest::newRow("otras concesiones")
            << fila("TB7", "CAJA", 0, "S") + fila("TB7", "CAJA", 1, "N")
            << QStringList{"CAJA|0|N", "CAJA|1|S"};
        // Nothing differs, so the save may leave the rows alone. The final check then allows no
        // new log row.
        QTest::newRow("sin cambios") << fila("TB7", "CAJA", 0, "S") + fila("TB7", "CAJA", 1, "N")
                                     << QStringList{"CAJA|0|S", "CAJA|1|N"};
        // Two stored rows share NOMINA 90. The new list keeps both numbers with different values,
        // so the count per right must hold.
        QTest::newRow("número compartido, concesiones distintas")
            << fila("TB7", "NOMINA", 90, "S") + fila("TB7", "NOMINA", 90, "S") +
                   fila("TB7", "CAJA", 0, "N")
            << QStringList{"NOMINA|90|S", "NOMINA|90|N", "CAJA|0|S"};
        QTest::newRow("número compartido, la misma concesión")
            << fila("TB7", "NOMINA", 90, "S") + fila("TB7", "NOMINA", 90, "N")
            << QStringList{"NOMINA|90|N", "NOMINA|90|N"};
        // Stored nulls, lower case and blanks must come out as the exact 'N' or 'S' the new list
        // asks for.
        QTest::newRow("concesión nula, en minúscula o en blanco")
            << fila("TB7", "CAJA", 0, nullptr) + fila("TB7", "CAJA", 1, "s") +
                   fila("TB7", "CAJA", 2, " ")
            << QStringList{"CAJA|0|N", "CAJA|1|S", "CAJA|2|N"};
        // A duplicated stored row must be reduced to one, while CAJA 1 changes from 'N' to 'S'.
        QTest::newRow("una fila de más")
            << fila("TB7", "CAJA", 0, "S") + fila("TB7", "CAJA", 0, "S") +
                   fila("TB7", "CAJA", 1, "N")
            << QStringList{"CAJA|0|S", "CAJA|1|S"};
        QTest::newRow("una fila de menos")
            << fila("TB7", "CAJA", 0, "S") << QStringList{"CAJA|0|N", "CAJA|1|S"};
        // The stored 'TB7 ' row is caught by the like 'TB7%' query below. The expected list has no
        // code with a blank, so the save must replace it.
        QTest::newRow("código con un blanco detrás")
            << fila("TB7 ", "CAJA", 0, "S") + fila("TB7", "CAJA", 1, "N")
            << QStringList{"CAJA|0|N", "CAJA|1|N"};
        // CAJA 0 'S' already stored with a blank after the module must come out as plain "CAJA".
        QTest::newRow("módulo con un blanco detrás")
            << fila("TB7", "CAJA ", 0, "S") << QStringList{"CAJA|0|S"};
    }
    // Replaces TB7's rows with the setup, saves the new list, and compares every stored row of any
    // TB7-like code with the list.
    void grabarDejaLasFilasNuevas() {
        QFETCH(QString, guardadas);
        QFETCH(QStringList, nuevas);
        // The like pattern also removes the 'TB7 ' row left by an earlier data row.
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "delete from acceso_usuario where user_cod like 'TB7%';" + guardadas +
                       "commit;");
        QList<Derecho> derechos;
        for (const QString& n : nuevas)
            derechos.append(
                {n.section('|', 0, 0), n.section('|', 1, 1).toInt(), n.section('|', 2, 2) == "S"});
        const qint64 filaAntes = ultima("001");
        QVERIFY(
            usuarios::grabarDerechos(p->ConMantenim, bitacora::autorDe(*p, "001"), "TB7", derechos)
                .hecha);
        // Every value whole: a blank left after the code or the module shows.
        QStringList quedan = apoyo::valores(
            ubicacion, "001/contabil.fdb",
            "select '[' || user_cod || '|' || acus_modulo || '|' || acus_opcion || '|' || "
            "coalesce(cast(acus_si as varchar(1)), '<null>') || ']' from acceso_usuario where "
            "user_cod like 'TB7%'");
        QStringList esperadas;
        for (const QString& n : nuevas)
            esperadas << "[TB7|" + n + "]";
        // The query has no order, so both lists are sorted before comparing.
        quedan.sort();
        esperadas.sort();
        QCOMPARE(quedan, esperadas);
        // A save writes at most one log row. The "sin cambios" row may write none.
        QVERIFY(ultima("001") <= filaAntes + 1);
    }

    // A rights save waits for the log's head, which another transaction
    // holds; the server is killed then. Neither the rights nor a row of the
    // log are kept, and the same save afterwards keeps both.
    void muertoAMitadDeGrabar() {
        // The rights and the watermark are taken first, so after the kill both can be shown
        // unchanged.
        const QStringList derechosAntes = derechosGuardados("001", "TB1");
        const qint64 filaAntes = ultima("001");
        // A second attachment to 001 updates the head row to the same value and holds it
        // uncommitted. The save's own head write then has to wait.
        auto otra = p->conexionCompania("001");
        QSqlDatabase db = otra->database();
        QVERIFY(db.transaction());
        QSqlQuery bloqueo(db);
        QVERIFY(bloqueo.exec("update mant_bitacora_cabeza set hash = hash where unica = 1"));
        // The kill comes 1.5 s later, while the save is still waiting on the lock.
        std::thread matar([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            ServidorPrueba::instancia().matar();
        });
        const QList<Derecho> nuevos{{"CAJA", 0, true}, {"CAJA", 1, false}, {"BANCOS", 3, true}};
        QElapsedTimer reloj;
        reloj.start();
        const usuarios::Escritura escrita =
            usuarios::grabarDerechos(p->ConMantenim, bitacora::autorDe(*p, "001"), "TB1", nuevos);
        // It waited for the head until the server went.
        QVERIFY(reloj.elapsed() >= 1000);
        // Joined before the checks, so the kill has surely happened.
        matar.join();
        QVERIFY(!escrita.hecha);
        // The query and attachment from before the kill are released before the restart.
        bloqueo = QSqlQuery();
        otra.reset();
        ServidorPrueba::instancia().reiniciar();
        // The general database's attachment died with the server; it is not
        // made again here: the security window of the next tests must.
        QCOMPARE(derechosGuardados("001", "TB1"), derechosAntes);
        QCOMPARE(ultima("001"), filaAntes);
        QVERIFY(
            usuarios::grabarDerechos(p->ConMantenim, bitacora::autorDe(*p, "001"), "TB1", nuevos)
                .hecha);
        // Retried after the restart, the same save succeeds and adds exactly one row.
        QCOMPARE(ultima("001"), filaAntes + 1);
        QCOMPARE(derechosGuardados("001", "TB1"),
                 (QStringList{"BANCOS|3|S", "CAJA|0|S", "CAJA|1|N"}));
    }

    // A row edited with isql breaks the chain at that row; the original put
    // back mends it; a row deleted leaves its number missing.
    void cadenaRotaDondeSeToco() {
        // Opens a fresh attachment on each call, so each read sees only what isql has committed.
        const auto cadena = [&] {
            auto conexion = p->conexionCompania("001");
            return bitacora::leer(*conexion).roturas;
        };
        // Starts from an intact chain with at least three rows in 001, left by the cases and saves
        // before this function.
        QVERIFY(cadena().isEmpty());
        QVERIFY(ultima("001") >= 3);
        const QString original = apoyo::valor(
            ubicacion, "001/contabil.fdb", "select despues from mant_bitacora where bita_id = 2");
        // Changing DESPUES of row 2 must make the reader report a break at that row, and only
        // there.
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "update mant_bitacora set despues = '99 concedidas' where bita_id = 2; commit;");
        QList<bitacora::Rotura> roturas = cadena();
        QCOMPARE(roturas.size(), 1);
        QCOMPARE(roturas[0].id, 2);
        QVERIFY2(roturas[0].motivo.contains("se modificó fuera de la consola"),
                 qPrintable(roturas[0].motivo));
        // Putting the old value back must clear the break. The check goes by the row's content,
        // not by whether the row was ever touched.
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   QStringLiteral("update mant_bitacora set despues = '%1' where bita_id = 2; "
                                  "commit;")
                       .arg(original));
        QVERIFY(cadena().isEmpty());
        // What the viewer says of it.
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "delete from mant_bitacora where bita_id = 2; commit;");
        roturas = cadena();
        QVERIFY(!roturas.isEmpty());
        QCOMPARE(roturas[0].id, 2);
        QVERIFY2(roturas[0].motivo.contains("falta la fila 2"), qPrintable(roturas[0].motivo));
        // The window loads in the background. Nothing is touched until `leido` fires, with a 20 s
        // limit.
        seguridad::Tfseguridad w(*p, nullptr);
        QSignalSpy leido(&w, &seguridad::Tfseguridad::leido);
        w.show();
        QVERIFY(leido.wait(20000));
        w.Paginas->setCurrentWidget(w.bitacoraCambios);
        // A date range from 2000 to 2100 lets no row be left out by date.
        w.bitacoraCambios->Desde->setDate(QDate(2000, 1, 1));
        w.bitacoraCambios->Hasta->setDate(QDate(2100, 1, 1));
        // After F2, the line above the list must name company 001 and the missing row 2.
        QTest::keyClick(&w, Qt::Key_F2);
        const QString texto = w.bitacoraCambios->LCadena->text();
        QVERIFY2(texto.contains("Cadena rota en la compañía 001 en la fila 2: falta la fila 2"),
                 qPrintable(texto));
        QVERIFY(w.bitacoraCambios->lista.datos->rowCount() > 0);
        // Newest first, the rows of every database read among each other.
        const platform::DataSet& lista = *w.bitacoraCambios->lista.datos;
        QSet<QString> bases;
        // Each row's first column must be no greater as text than the row above it. That is the
        // "newest first" order.
        for (int fila = 0; fila < lista.rowCount(); ++fila) {
            bases.insert(lista.textAt(fila, lista.fieldIndex("BASE")));
            if (fila > 0)
                QVERIFY2(lista.textAt(fila - 1, 0) >= lista.textAt(fila, 0),
                         qPrintable(lista.textAt(fila, 0)));
        }
        // At least two databases must appear, so rows from different logs are merged into one
        // list.
        QVERIFY(bases.size() >= 2);
        // The current change whole under the list.
        const QString despues = w.bitacoraCambios->lista.datos->value("DESPUES").toString();
        QVERIFY(!despues.isEmpty());
        QVERIFY2(w.bitacoraCambios->LDetalle->text().contains(despues.toHtmlEscaped()),
                 qPrintable(w.bitacoraCambios->LDetalle->text()));
        QVERIFY(w.bitacoraCambios->Panel3->isHidden());
    }

    // The viewer's filters: the days from and to, both whole, by the
    // row's stored time; who acted and the user affected by a part of
    // their names, in any case; the company and the kind as they are.
    void filtroDelVisor_data() {
        // Stored time as the log keeps it, with four decimal places of a second.
        QTest::addColumn<QString>("fecha");
        // "campo=valor" pairs separated by ';'. An unknown field name is ignored.
        QTest::addColumn<QString>("filtro"); // "campo=valor;..."
        QTest::addColumn<bool>("pasa");
        // The first instant of the "from" day is included.
        QTest::newRow("primer instante del día desde") << "2026-03-10 00:00:00.0000"
                                                       << "desde=2026-03-10" << true;
        // The last instant of the day before is excluded.
        QTest::newRow("día antes") << "2026-03-09 23:59:59.9999"
                                   << "desde=2026-03-10" << false;
        QTest::newRow("último instante del día hasta") << "2026-03-12 23:59:59.9999"
                                                       << "hasta=2026-03-12" << true;
        QTest::newRow("día después") << "2026-03-13 00:00:00.0000"
                                     << "hasta=2026-03-12" << false;
        QTest::newRow("otro año") << "2025-12-31 10:00:00.0000"
                                  << "desde=2026-01-01" << false;
        // "dba" matches "SYSDBA": the match is on part of the name and ignores case.
        QTest::newRow("quién, en parte") << "2026-03-10 10:00:00.0000"
                                         << "quien=dba" << true;
        QTest::newRow("quién, otro") << "2026-03-10 10:00:00.0000"
                                     << "quien=GERENTE" << false;
        // "cajero" matches the row's "CAJERO".
        QTest::newRow("afectado") << "2026-03-10 10:00:00.0000"
                                  << "afectado=cajero" << true;
        QTest::newRow("compañía") << "2026-03-10 10:00:00.0000"
                                  << "compania=001" << true;
        QTest::newRow("otra compañía") << "2026-03-10 10:00:00.0000"
                                       << "compania=002" << false;
        // The kind must match as a whole: "Usuario" does not pass a "Derechos" row.
        QTest::newRow("tipo") << "2026-03-10 10:00:00.0000"
                              << "tipo=Derechos" << true;
        QTest::newRow("otro tipo") << "2026-03-10 10:00:00.0000"
                                   << "tipo=Usuario" << false;
    }
    // Builds the filter from the pairs and tests one fixed row, SYSDBA / 001 / Derechos / CAJERO,
    // against it.
    void filtroDelVisor() {
        QFETCH(QString, fecha);
        QFETCH(QString, filtro);
        QFETCH(bool, pasa);
        seguridad::FiltroBitacora f;
        for (const QString& par : filtro.split(';')) {
            // section('=', 1) takes everything after the first '=', so a value containing '='
            // stays whole.
            const QString campo = par.section('=', 0, 0), valor = par.section('=', 1);
            if (campo == "desde")
                f.desde = QDate::fromString(valor, Qt::ISODate);
            else if (campo == "hasta")
                f.hasta = QDate::fromString(valor, Qt::ISODate);
            else if (campo == "quien")
                f.quien = valor;
            else if (campo == "afectado")
                f.afectado = valor;
            else if (campo == "compania")
                f.compania = valor;
            else if (campo == "tipo")
                f.tipo = valor;
        }
        bitacora::Fila fila;
        fila.fecha = fecha;
        fila.usuario = "SYSDBA";
        fila.compania = "001";
        fila.tipo = "Derechos";
        fila.afectado = "CAJERO";
        // The filter receives the row together with the instant segundoDe derives from its stored
        // text.
        QCOMPARE(f.pasa(fila, seguridad::segundoDe(fila.fecha)), pasa);
    }

    // The logs of several companies are read a few at once: each in its
    // place, a company whose database cannot be opened told by name while
    // the others are read whole.
    void companiaQueNoAbre() {
        // The page is used without the window. 998 and 999 are put among 001, 002 and 003.
        seguridad::PaginaBitacora pagina(*p, nullptr);
        pagina.ponerCompanias({"001", "998", "002", "999", "003"});
        pagina.Desde->setDate(QDate(2000, 1, 1));
        pagina.Hasta->setDate(QDate(2100, 1, 1));
        // Runs the query directly, as the page's query button would.
        pagina.SBConsultarClick();
        const QString texto = pagina.LCadena->text();
        // Both failing companies must be named in the line, in the order given, separated by "; ".
        QVERIFY2(texto.contains("No se pudieron leer: la compañía 998 (") &&
                     texto.contains("; la compañía 999 ("),
                 qPrintable(texto));
        const platform::DataSet& lista = *pagina.lista.datos;
        QSet<QString> leidas;
        for (int fila = 0; fila < lista.rowCount(); ++fila)
            leidas.insert(lista.textAt(fila, lista.fieldIndex("BASE")));
        // The list labels the general log "General". The general and 001 logs must still be read.
        for (const char* base : {"General", "001"})
            QVERIFY2(leidas.contains(base), qPrintable(QStringList(leidas.values()).join(',')));
        QVERIFY(!leidas.contains("998") && !leidas.contains("999"));
        QVERIFY(pagina.Panel3->isHidden());
    }

    // A log broken at every row (its rows rewritten by another program):
    // the line above the list tells a few breaks and counts the rest, and
    // stays a few lines long; the list marks each row.
    void cadenaRotaEnTodas() {
        // Built in memory with no database. The head is marked as present, and all 5000 rows carry
        // a break.
        seguridad::BitacoraDe rota{QStringLiteral("001"), {}, {}};
        rota.lectura.cabeza.hay = true;
        for (qint64 id = 1; id <= 5000; ++id)
            rota.lectura.roturas.append({id, QStringLiteral("la fila %1 se modificó").arg(id)});
        const QStringList lineas = seguridad::textoCadenas({rota}, "SYSDBA").split('\n');
        // Three breaks are told in full and the fourth line counts the rest: 5000 − 3 = 4997.
        QCOMPARE(lineas.size(), 4);
        QCOMPARE(lineas[0], QStringLiteral("Cadena rota en la compañía 001 en la fila 1: la fila 1 "
                                           "se modificó."));
        QCOMPARE(lineas[3], QStringLiteral("Cadena rota en la compañía 001 en 4997 puntos más, "
                                           "marcados «rota aquí» en la lista."));
    }

    // A review signed, then a right granted with isql and another by the
    // console: the first is "sin registro", the second joined to its row.
    void revisionVeLoHechoFuera() {
        // Signs a review, grants one right with isql and one through the console, then compares.
        seguridad::Tfseguridad w(*p, nullptr);
        QSignalSpy leido(&w, &seguridad::Tfseguridad::leido);
        w.show();
        QVERIFY(leido.wait(20000));
        w.Paginas->setCurrentWidget(w.revisionAccesos);
        w.revisionAccesos->Nota->setText("Revisión trimestral");
        // The logs were broken by the tests before: the sign-off asks first.
        FakeDialogs::actual().respuestas.enqueue(true);
        QTest::keyClick(&w, Qt::Key_F2);
        // The first dialog text must be the broken-log warning, and one signed review must be in
        // the history.
        QVERIFY(FakeDialogs::actual().textos().value(0).startsWith("La bitácora está rota en "));
        QCOMPARE(w.revisionAccesos->historial.datos->rowCount(), 1);
        // TB2 gets BANCOS 1 behind the console's back, so no log row exists for it.
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "insert into acceso_usuario values ('TB2', 'BANCOS', 1, 'S'); commit;");
        // TB1's current rights are read back and COMPRAS 0 is added, so the save changes one right
        // and logs a "Derechos grabados" row.
        QList<Derecho> tb1;
        for (const QString& f : derechosGuardados("001", "TB1"))
            tb1.append(
                {f.section('|', 0, 0), f.section('|', 1, 1).toInt(), f.section('|', 2, 2) == "S"});
        tb1.append({"COMPRAS", 0, true});
        QVERIFY(usuarios::grabarDerechos(p->ConMantenim, bitacora::autorDe(*p, "001"), "TB1", tb1)
                    .hecha);
        // Reloads the window's data. `leido` is awaited again before the review page is read.
        w.SpeedButton5Click();
        QVERIFY(leido.wait(20000));
        w.Paginas->setCurrentWidget(w.revisionAccesos);
        QTest::keyClick(&w, Qt::Key_F6);
        const platform::DataSet& d = *w.revisionAccesos->cambios.datos;
        // The rights' rows of each user: TB1's each joined to its log row,
        // TB2's each marked as done outside the console.
        QMap<QString, QStringList> porUsuario;
        // Collects the rights rows as "AHORA|EXPLICACION" per user. QMap keeps the users sorted,
        // so the key list reads TB1, TB2.
        for (int r = 0; r < d.rowCount(); ++r)
            if (d.textAt(r, d.fieldIndex("QUE")) == "Derecho")
                porUsuario[d.textAt(r, d.fieldIndex("USUARIO"))]
                    << d.textAt(r, d.fieldIndex("AHORA")) + '|' +
                           d.textAt(r, d.fieldIndex("EXPLICACION"));
        // If any other user shows a changed right, the message prints the summary and each user's
        // rows.
        QVERIFY2(porUsuario.keys() == (QStringList{"TB1", "TB2"}),
                 qPrintable(w.revisionAccesos->cambios.resumen->text() + '\n' +
                            porUsuario.keys().join(',') + '\n' +
                            porUsuario.value("TB1").join('\n') + '\n' +
                            porUsuario.value("TB2").join('\n')));
        // Each TB1 row must be a grant that refers to its "Derechos grabados" log row.
        for (const QString& fila : porUsuario["TB1"])
            QVERIFY2(fila.startsWith("concedido|") && fila.contains("Derechos grabados") &&
                         !fila.contains(seguridad::kSinRegistro),
                     qPrintable(fila));
        // Each TB2 row must be a grant marked kSinRegistro.
        for (const QString& fila : porUsuario["TB2"])
            QCOMPARE(fila, "concedido|" + seguridad::kSinRegistro);
    }

    // A log large enough to be read in two halves at once: every row comes
    // back once, in order, and a row edited in each half and one deleted
    // in the later one are found.
    void bitacoraGrandeEnDosMitades() {
        // 20010 rows are added past the head of 002's log, and the reader must check every one.
        constexpr int kFilas = 20010;
        auto conexion = p->conexionCompania("002");
        const bitacora::Lectura antes = bitacora::leer(*conexion);
        QVERIFY(antes.roturas.isEmpty());
        // The new rows continue from the head's id and hash, so the chain runs on unbroken.
        const qint64 primera = antes.cabeza.id + 1;
        // The rows go 150 to a block: one round trip each.
        QStringList bloques;
        QString bloque;
        bitacora::Fila f;
        f.hash = antes.cabeza.hash;
        for (qint64 id = primera; id < primera + kFilas; ++id) {
            // Each row chains to the one before: its hashAnterior is the previous row's hash.
            f.hashAnterior = f.hash;
            f.id = id;
            f.fecha = "2026-03-01 10:00:00.0000";
            f.usuario = "SYSDBA";
            f.estacion = "puesto";
            f.compania = "002";
            f.tipo = "Derechos";
            // Fifty different affected users, U0 to U49, by id modulo 50.
            f.afectado = QStringLiteral("U%1").arg(id % 50);
            f.objeto = "grabados";
            f.antes = QStringLiteral("%1 concedidas · año").arg(id % 90);
            f.despues = QStringLiteral("%1 concedidas").arg(id % 90 + 1);
            // Values longer than most, in both halves, one just at the
            // length the read declares: read whole, or their hashes fail.
            if (id % 1000 == 7) {
                // 300 'ñ' plus "fin" make 303 characters; "ß€" repeated 1500 times makes 3000.
                f.antes = QString(300, u'ñ') + QStringLiteral("fin");
                f.despues = QStringLiteral("ß€").repeated(1500);
            } else if (id % 1000 == 8) {
                f.antes = QString(250, u'a');
            }
            f.hash = bitacora::huella(f);
            // .arg(f.id) fills %1. The eight-value arg then fills the lowest remaining, %2 to %9,
            // and the last call fills %10 to %12, in the table's column order.
            bloque += QStringLiteral("insert into mant_bitacora values (%1, '%2', '%3', '%4', "
                                     "'%5', '%6', '%7', '%8', '%9', '%10', '%11', '%12');\n")
                          .arg(f.id)
                          .arg(f.fecha, f.usuario, f.estacion, f.compania, f.tipo, f.afectado,
                               f.objeto, f.antes)
                          .arg(f.despues, f.hashAnterior, f.hash);
            // A block closes every 150 rows and at the last row. For 20010 rows that makes 133
            // full blocks and one block of 60.
            if ((id - primera) % 150 == 149 || id == primera + kFilas - 1) {
                bloques << "execute block as begin\n" + bloque + "end";
                bloque.clear();
            }
        }
        // The head is moved to the last id and hash in the same transaction as the rows.
        bloques << QStringLiteral("update or insert into mant_bitacora_cabeza (unica, "
                                  "ultimo_id, hash) values (1, %1, '%2') matching (unica)")
                       .arg(f.id)
                       .arg(f.hash);
        platform::inTransaction(*conexion, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            for (const QString& sql : bloques)
                QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        });
        // The read must find no break, and ids 1 to n with no gaps. That also holds for the rows
        // already in 002.
        bitacora::Lectura leida = bitacora::leer(*conexion);
        QVERIFY(leida.roturas.isEmpty());
        QCOMPARE(leida.filas.size(), antes.filas.size() + kFilas);
        for (qsizetype i = 0; i < leida.filas.size(); ++i)
            QCOMPARE(leida.filas[i].id, qint64(i + 1));
        // The last row's ANTES must match its id modulo 90, which shows the final row came back.
        QCOMPARE(leida.filas.last().antes,
                 QStringLiteral("%1 concedidas · año").arg((primera + kFilas - 1) % 90));
        // The long values must come back whole, in every thousand where the id ends in 7.
        for (const bitacora::Fila& larga : leida.filas)
            if (larga.id >= primera && larga.id % 1000 == 7) {
                QCOMPARE(larga.antes, QString(300, u'ñ') + QStringLiteral("fin"));
                QCOMPARE(larga.despues, QStringLiteral("ß€").repeated(1500));
            }
        // One row edited early, one late, and one deleted late. There is one row fewer, and the
        // breaks are exactly those three ids in order.
        const qint64 baja = primera + 100, alta = primera + 15000, borrada = primera + 18000;
        apoyo::sql(ubicacion, "002/contabil.fdb",
                   QStringLiteral("update mant_bitacora set antes = 'x' where bita_id in (%1, %2);"
                                  "delete from mant_bitacora where bita_id = %3; commit;")
                       .arg(baja)
                       .arg(alta)
                       .arg(borrada));
        leida = bitacora::leer(*conexion);
        QCOMPARE(leida.filas.size(), antes.filas.size() + kFilas - 1);
        QList<qint64> donde;
        for (const bitacora::Rotura& r : leida.roturas)
            donde << r.id;
        QCOMPARE(donde, (QList<qint64>{baja, alta, borrada}));
        // An attachment that may be made only once (here, a password good
        // the first time): the later half is read on the first one.
        platform::Connection una("CBitacoraUna");
        const auto ajustes = conexion->settings();
        una.setParam("Database", ajustes.database);
        una.setParam("User_Name", ajustes.user);
        int veces = 0;
        // The real password is returned only on the first call. Later calls return another
        // password.
        una.setPasswordSource(
            [&] { return ++veces == 1 ? ajustes.password : QStringLiteral("otra-clave"); });
        una.connect();
        const bitacora::Lectura sola = bitacora::leer(una);
        // Reading asked for the password at least twice, and the result still matches the normal
        // read.
        QVERIFY(veces >= 2);
        QCOMPARE(sola.filas.size(), leida.filas.size());
        QCOMPARE(sola.roturas.size(), leida.roturas.size());
        // A row added by hand past the head is read, where the head was,
        // and breaks the chain at itself.
        const qint64 tras = leida.cabeza.id + 1;
        apoyo::sql(ubicacion, "002/contabil.fdb",
                   QStringLiteral("insert into mant_bitacora values (%1, '2026-03-02 10:00:00', "
                                  "'SYSDBA', null, '002', 'Derechos', null, null, null, null, "
                                  "'%2', '%2'); commit;")
                       .arg(tras)
                       .arg(leida.cabeza.hash));
        leida = bitacora::leer(*conexion);
        QCOMPARE(leida.filas.last().id, tras);
        QCOMPARE(leida.roturas.last().id, tras);
    }

    // A server account is changed only when its row of the log can be
    // written: a log that refuses every row stops the call before the
    // server is asked; one that refuses only the account's row after the
    // server did it is said, not passed off as done.
    void cuentaSinBitacora() {
        // Account TBK with a known password. The guard drops the trigger and exception and deletes
        // the account even when a check returns early.
        apoyo::crearCuenta(ubicacion, "TBK", "vieja1");
        auto borrar = qScopeGuard([&] {
            apoyo::sql(ubicacion, "general.fdb",
                       "drop trigger t_prueba_cerrada; drop exception e_prueba_cerrada; commit;");
            apoyo::borrarCuenta(ubicacion, "TBK");
        });
        // The trigger refuses every insert into general's log.
        apoyo::sql(ubicacion, "general.fdb",
                   "create exception e_prueba_cerrada 'bitacora cerrada'; commit;"
                   "set term ^; create trigger t_prueba_cerrada for mant_bitacora before insert "
                   "as begin exception e_prueba_cerrada; end^ set term ;^ commit;");
        // With the log closed, the change must be refused before reaching the server. The message
        // names the account and the general database.
        const usuarios::RespuestaCuenta detenida =
            usuarios::cuentaServidor(*p, usuarios::OperacionCuenta::CambiarClave, "TBK", "nueva1");
        QVERIFY(!detenida.hecha);
        QVERIFY(detenida.detenida);
        QVERIFY2(detenida.mensaje.startsWith("No se pidió al servidor cambiar la clave de la "
                                             "cuenta TBK: no se puede escribir en la bitácora de "
                                             "cambios de la BD general ("),
                 qPrintable(detenida.mensaje));
        // Logging in with the old password proves the server was never asked.
        QVERIFY(apoyo::entra(ubicacion, "TBK", "vieja1"));

        // Now only rows whose kind is 'Prueba' pass. Every other row is refused.
        apoyo::sql(ubicacion, "general.fdb",
                   "set term ^; alter trigger t_prueba_cerrada as begin if (new.tipo <> "
                   "'Prueba') then exception e_prueba_cerrada; end^ set term ;^ commit;");
        const usuarios::RespuestaCuenta hecha =
            usuarios::cuentaServidor(*p, usuarios::OperacionCuenta::CambiarClave, "TBK", "nueva2");
        // This time the change is made, and logging in with "nueva2" confirms it. sinBitacora says
        // the account's row could not be written.
        QVERIFY(hecha.hecha);
        QVERIFY2(hecha.sinBitacora.startsWith("El servidor hizo lo pedido (cambiar la clave de la "
                                              "cuenta TBK), pero no quedó anotado en la bitácora "
                                              "de cambios: "),
                 qPrintable(hecha.sinBitacora));
        QVERIFY(apoyo::entra(ubicacion, "TBK", "nueva2"));
    }

    // Two workstations saving rights into one company at once, each on an
    // attachment of its own: every save lands, its log row with it, and
    // the chain stays one.
    void dosEstacionesALaVez() {
        // Two users in 003, one for each station.
        apoyo::sql(ubicacion, "003/contabil.fdb",
                   "insert into usuario (user_cod, sucu_id) values ('TCON1', 0);"
                   "insert into usuario (user_cod, sucu_id) values ('TCON2', 0); commit;");
        const qint64 antes = ultima("003");
        const QString ruta = p->rutaCompania("003");
        const QString usuario = p->usuario_actual;
        // Both stations connect with the session's own path, user and password.
        const QString clave = p->clave();
        constexpr int kVeces = 60;
        // One failure list per station, so the two threads never write to the same list.
        QStringList fallos[2];
        // Each station opens its own named attachment and saves its user's rights 60 times.
        const auto estacion = [&](int n) {
            platform::Connection conexion(QStringLiteral("ConEstacion%1").arg(n));
            conexion.setTarget(ruta, usuario, clave);
            const QString codigo = QStringLiteral("TCON%1").arg(n + 1);
            const bitacora::Autor autor{usuario, QStringLiteral("estación %1").arg(n), "003"};
            for (int vez = 0; vez < kVeces; ++vez) {
                const usuarios::Escritura e = usuarios::grabarDerechos(
                    conexion, autor, codigo,
                    {{"CAJA", 0, vez % 2 == 0}, {"CAJA", 1, vez % 2 == 1}});
                if (!e.hecha)
                    fallos[n] << e.mensaje;
            }
        };
        // Station 1 runs on another thread while station 0 runs on this one.
        std::thread otra(estacion, 1);
        estacion(0);
        otra.join();
        QCOMPARE(fallos[0], QStringList());
        QCOMPARE(fallos[1], QStringList());
        // 2 × 60 = 120 new rows: no save was lost or logged twice.
        QCOMPARE(ultima("003"), antes + 2 * kVeces);
        auto conexion = p->conexionCompania("003");
        // The chain, read afresh, must show no break after the concurrent writes.
        QVERIFY(bitacora::leer(*conexion).roturas.isEmpty());
    }
};

// Registers the class with the tests' runner.
TEST_CLASS(TstBitacora)
#include "tst_bitacora.moc"
