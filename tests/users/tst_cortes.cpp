// Writes that span the server's accounts and several databases, with the
// server killed or the network cut before each of their steps: each
// database is whole or untouched, the message tells exactly what was done,
// and the same request again in the same session finishes the job.
#include "apoyo.h"
#include "session/sesion.h"
#include "support/corte.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/testmain.h"
#include "users/borrado.h"
#include "users/compusuario.h"
#include "users/concesiones.h"
#include "users/modusuario.h"
#include "users/nvousuario.h"
#include "users/seguridad/indiceconcedidos.h"
#include "users/usuarios.h"

#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Two ways of failing: Matar stops the test server itself, Cortar cuts only the relay the session
// talks through, so the server and the direct checks through ubicacion stay up.
enum class Falla { Matar, Cortar };

const char* kClave = "clave1";

} // namespace

// Registers Falla as a metatype so it can be a QTest data column through addColumn<Falla> and be
// read back with QFETCH.
Q_DECLARE_METATYPE(Falla)

class TstCortes : public QObject {
    Q_OBJECT
    QString ubicacion; // straight to the server, for the checks
    // The relay between the session and the server's port; cutting it drops the session's
    // attachments without touching the server.
    std::unique_ptr<Corte> corte;
    // Created once in initTestCase and shared by every test, so each failure and its retry happen
    // on the same session, which must attach again after a kill or a cut.
    std::unique_ptr<Sesion> p; // logged in through the relay
    // Counter behind nuevoCodigo; the data is created once for the whole run, so codes KC1, KC2
    // and on keep the users of different tests and data rows apart.
    int usuarios_ = 0;

    // Makes the chosen failure happen now: a kill of the server or a cut of the relay.
    void fallar(Falla falla) {
        if (falla == Falla::Matar)
            ServidorPrueba::instancia().matar();
        else
            corte->cortar();
    }
    // The server is up again after a kill.
    static void reponer(Falla falla) {
        // A cut needs nothing from the test; a killed server is started again. cleanup also makes
        // sure the server is up for a test that stops before reaching this call.
        if (falla == Falla::Matar)
            ServidorPrueba::instancia().reiniciar();
    }
    // A reporter of steps that makes the failure happen as step `en` (from
    // 1, empty steps not counted) is announced; 0 fails before the call.
    std::function<void(const QString&)> fallaEn(Falla falla, int en) {
        // With 0 the failure happens before the call under test even gets the reporter, so its
        // very first step already meets it.
        if (en == 0)
            fallar(falla);
        // The count lives behind a shared pointer so every copy the std::function makes of the
        // lambda advances one single count.
        auto contados = std::make_shared<int>(0);
        // Captures falla and en by value and this for fallar, so the reporter must not be used
        // after the test object is gone.
        return [=, this](const QString& paso) {
            // Worked example with en = 2 and steps "a", "", "b": "a" makes the count 1, "" is
            // skipped, "b" makes it 2 and fails as it is announced; later steps count past 2 and
            // do nothing.
            if (!paso.isEmpty() && ++*contados == en)
                fallar(falla);
        };
    }

    // Codes are KC followed by the incremented counter, the first being KC1.
    QString nuevoCodigo() { return QStringLiteral("KC%1").arg(++usuarios_); }

    // Replaces every %1 of the query with codigo and counts over the direct location, so the
    // checks work while the relay is cut.
    int cuenta(const QString& base, const QString& sql, const QString& codigo) {
        return apoyo::cuenta(ubicacion, base, sql.arg(codigo));
    }
    // Sum of the user's row and its grant rows in the general database; a user from
    // usuarioCompleto gives 1 + 1 = 2.
    int filasGenerales(const QString& c) {
        return cuenta("general.fdb",
                      "select (select count(*) from usuario where usua_cod = '%1') + (select "
                      "count(*) from compania_usuario where usua_cod = '%1') from rdb$database",
                      c);
    }
    // Sum of the user's row and its rights in the company; a user from usuarioCompleto in 001
    // gives 1 + 2 = 3.
    int filasCompania(const QString& cia, const QString& c) {
        return cuenta(cia + "/contabil.fdb",
                      "select (select count(*) from usuario where user_cod = '%1') + (select "
                      "count(*) from acceso_usuario where user_cod = '%1') from rdb$database",
                      c);
    }
    // The company code is appended after the %1 placeholder, so only the user code goes through
    // arg; true means exactly one grant row.
    bool concedida(const QString& cia, const QString& c) {
        return cuenta("general.fdb",
                      QStringLiteral("select count(*) from compania_usuario where usua_cod = '%1' "
                                     "and comp_cod = '") +
                          cia + "'",
                      c) == 1;
    }
    // True when the user has exactly one row in the company's usuario table.
    bool filaEn(const QString& cia, const QString& c) {
        return cuenta(cia + "/contabil.fdb", "select count(*) from usuario where user_cod = '%1'",
                      c) == 1;
    }

    // A user with its account, a grant of 001 and its row and two rights there.
    QString usuarioCompleto() {
        // Each call takes a fresh code, so repeated data rows never meet an earlier user.
        const QString c = nuevoCodigo();
        // General rows first: the user and its grant of 001, committed together.
        apoyo::sql(ubicacion, "general.fdb",
                   QStringLiteral("insert into usuario values ('%1', 'Nombre %1', 'N');"
                                  "insert into compania_usuario values ('001', '%1'); commit;")
                       .arg(c));
        // The company row plus two rights on CAJA, giving the 3 rows filasCompania expects.
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   QStringLiteral("insert into usuario (user_cod) values ('%1');"
                                  "insert into acceso_usuario values ('%1', 'CAJA', 0, 'S');"
                                  "insert into acceso_usuario values ('%1', 'CAJA', 1, 'N');"
                                  "commit;")
                       .arg(c));
        // The server account is made last, with kClave as its password.
        apoyo::crearCuenta(ubicacion, c, kClave);
        return c;
    }
    // A user of the general database granted `companias`, with its row in each.
    QString usuarioCon(const QStringList& companias) {
        // With an empty list only the general user row is written, as otorgarCompanias and
        // companiasSinServidor need.
        const QString c = nuevoCodigo();
        QString sql = QStringLiteral("insert into usuario values ('%1', 'Nombre %1', 'N');").arg(c);
        // Each company row is committed at once in its own database, while the grants are gathered
        // and committed in one go afterwards.
        for (const QString& cia : companias) {
            sql += QStringLiteral("insert into compania_usuario values ('%1', '%2');").arg(cia, c);
            apoyo::sql(
                ubicacion, cia + "/contabil.fdb",
                QStringLiteral("insert into usuario (user_cod) values ('%1'); commit;").arg(c));
        }
        // All general rows of the user, including every grant, go in one committed script.
        apoyo::sql(ubicacion, "general.fdb", sql + "commit;");
        return c;
    }

    // Adds one data row per failure kind for each paso from 0 to pasos, so pasos = 3 gives 8 rows;
    // 0 fails before the call and pasos fails before the last step.
    static void pasos_data(int pasos) {
        QTest::addColumn<Falla>("falla");
        QTest::addColumn<int>("paso");
        for (int paso = 0; paso <= pasos; ++paso) {
            QTest::addRow("servidor muerto antes del paso %d", paso) << Falla::Matar << paso;
            QTest::addRow("red cortada antes del paso %d", paso) << Falla::Cortar << paso;
        }
    }

private slots:
    // Sets up data, relay and session once for all tests.
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        // The relay forwards to the real server's port.
        corte = std::make_unique<Corte>(ServidorPrueba::instancia().puerto());
        // The session's location is the direct one with "/port:" swapped for the relay's port, so
        // only the session goes through the cut.
        QString porElCorte = ubicacion;
        porElCorte.replace(QStringLiteral("/%1:").arg(ServidorPrueba::instancia().puerto()),
                           QStringLiteral("/%1:").arg(corte->puerto()));
        // Administrator session in company 001 through the relay.
        p = apoyo::sesionAdministrador(porElCorte, "001");
    }
    // Each test starts with no recorded messages and no queued answers, so its counts of dialogs
    // begin at zero.
    void init() { FakeDialogs::actual().limpiar(); }
    // Leaves a running server for the next test even when a check failed between a kill and the
    // restart.
    void cleanup() { ServidorPrueba::instancia().asegurarArrancado(); }
    // The session is released while the relay it talks through still exists.
    void cleanupTestCase() {
        p.reset();
        corte.reset();
    }

    // Deleting a user: account, then the company's rows, then the general
    // rows. A kill stops the deletion where it is; a cut is survived, as
    // nothing had been sent on the lost attachments.
    void borrarUsuario_data() { pasos_data(3); }
    // Each data row deletes a fresh complete user and fails before one of its three steps.
    void borrarUsuario() {
        QFETCH(Falla, falla);
        QFETCH(int, paso);
        const QString c = usuarioCompleto();
        // The reporter makes the failure happen at the chosen step of this single call.
        const usuarios::ResultadoBorrado r = usuarios::borrarUsuario(*p, c, fallaEn(falla, paso));
        reponer(falla);

        const bool cuenta = apoyo::cuentaExiste(ubicacion, c);
        const int general = filasGenerales(c);
        const int compania = filasCompania("001", c);
        // Each database whole or untouched, in the order of the steps.
        QVERIFY(general == 0 || general == 2);
        // The company keeps either all 3 of the user's rows or none.
        QVERIFY(compania == 0 || compania == 3);
        // The general rows may be gone only once the company rows are gone.
        QVERIFY(general == 2 || compania == 0);
        // The company rows may be gone only once the account is gone, the account being the first
        // step.
        QVERIFY(compania == 3 || !cuenta);
        // A cut is survived: the deletion still completes on new attachments, with no message.
        if (falla == Falla::Cortar) {
            QVERIFY2(r.completo, qPrintable(r.mensaje));
            QVERIFY(!cuenta && general == 0 && compania == 0);
            QCOMPARE(r.mensaje, QString());
            return;
        }
        // A kill leaves the deletion unfinished and flags an error.
        QVERIFY(!r.completo);
        QVERIFY(r.error);
        // paso 0 or 1 fails before the account is deleted; at paso 2 the account is gone but both
        // databases are whole.
        QCOMPARE(cuenta, paso <= 1);
        // The company rows go only in step 2, so they are gone only when the kill comes before
        // step 3.
        QCOMPARE(compania, paso <= 2 ? 3 : 0);
        // The general rows are step 3, which every kill reaches too late, so they always stay.
        QCOMPARE(general, 2);
        // The expected opening is picked by paso: 0 nothing deleted, 1 the account step failing, 2
        // only the account gone, 3 account and company rows gone.
        const QString aviso = QStringList{
            QStringLiteral("No se borró el usuario %1: se perdió la conexión").arg(c),
            QStringLiteral("No se pudo hablar con el servidor para cambiar la cuenta"),
            QStringLiteral("No se terminó de borrar el usuario %1. Se borró su cuenta del "
                           "servidor, pero no se borraron sus filas en la compañía 001 ni en la "
                           "BD general: se perdió la conexión")
                .arg(c),
            QStringLiteral("No se terminó de borrar el usuario %1. Se borraron su cuenta del "
                           "servidor y sus filas en la compañía 001, pero no se borraron sus "
                           "filas en la BD general: se perdió la conexión")
                .arg(c)}[paso];
        // Compared by prefix, as the message may carry more after this opening.
        QVERIFY2(r.mensaje.startsWith(aviso), qPrintable(r.mensaje));

        // The same request again finishes the deletion.
        const usuarios::ResultadoBorrado otra =
            usuarios::borrarUsuario(*p, c, [](const QString&) {});
        QVERIFY2(otra.completo, qPrintable(otra.mensaje));
        QVERIFY(!apoyo::cuentaExiste(ubicacion, c));
        QCOMPARE(filasGenerales(c), 0);
        QCOMPARE(filasCompania("001", c), 0);
    }

    // Granting two companies: the user's row in a company, then the grant.
    // A grant never stands without the company's row.
    void otorgarCompanias_data() { pasos_data(4); }
    void otorgarCompanias() {
        QFETCH(Falla, falla);
        QFETCH(int, paso);
        // A user with no company yet, so both companies are to be granted.
        const QString c = usuarioCon({});
        // Both entries ask for access to be given.
        const QList<usuarios::CambioCompania> lista{{"002", true}, {"003", true}};
        const usuarios::ResultadoConcesiones r =
            usuarios::guardarCompanias(*p, c, lista, QDate(2026, 12, 11), fallaEn(falla, paso));
        reponer(falla);
        // Whatever the failure, a grant never exists without the user's row in that company.
        for (const char* cia : {"002", "003"})
            QVERIFY(!concedida(cia, c) || filaEn(cia, c));
        // A cut is survived: no failures and both companies granted.
        if (falla == Falla::Cortar) {
            QVERIFY2(!r.fallos(), qPrintable(r.mensaje()));
            QVERIFY(concedida("002", c) && concedida("003", c));
            return;
        }
        QVERIFY(r.fallos());
        // Steps: 1 row 002, 2 grant 002, 3 row 003, 4 grant 003.
        QCOMPARE(filaEn("002", c), paso >= 2);
        QCOMPARE(concedida("002", c), paso >= 3);
        QCOMPARE(filaEn("003", c), paso >= 4);
        QVERIFY(!concedida("003", c));
        const QString mensaje = r.mensaje();
        // Killed before anything was sent, the message says no company changed.
        if (paso == 0)
            QVERIFY2(mensaje.startsWith("No se cambió ninguna compañía: se perdió la conexión"),
                     qPrintable(mensaje));
        // Killed between row and grant of 002, the message tells that half of the change.
        if (paso == 2)
            QVERIFY2(mensaje.startsWith("Compañía 002: no se dio el acceso; su usuario quedó "
                                        "creado en la compañía, pero el acceso no se grabó en "
                                        "la BD general: se perdió la conexión"),
                     qPrintable(mensaje));
        // Company 002 is reported only when the kill fell in its own steps; once it is done it is
        // not mentioned, while 003 is reported for any kill after the call began.
        QCOMPARE(mensaje.contains("Compañía 002"), paso >= 1 && paso <= 2);
        QCOMPARE(mensaje.contains("Compañía 003"), paso >= 1);
        // Every failure message ends telling to press F2 again.
        QVERIFY(mensaje.endsWith("pulse F2 otra vez para terminar."));

        // Retrying the same list on the same session grants what is missing.
        const usuarios::ResultadoConcesiones otra =
            usuarios::guardarCompanias(*p, c, lista, QDate(2026, 12, 11), [](const QString&) {});
        QVERIFY2(!otra.fallos(), qPrintable(otra.mensaje()));
        for (const char* cia : {"002", "003"})
            QVERIFY(concedida(cia, c) && filaEn(cia, c));
    }

    // The console's index on the granted rights in two companies: for each,
    // its attachment, then a look and the index made and committed. A
    // company has the whole index or none; a cut is survived (nothing was
    // written on the lost attachment, which the look makes again).
    void indiceConcedidos_data() { pasos_data(4); }
    // Two companies, each made to start without the index and expected to end with it.
    void indiceConcedidos() {
        QFETCH(Falla, falla);
        QFETCH(int, paso);
        const QStringList companias{"002", "003"};
        // Drops the index where it exists, through an execute block, so each data row starts from
        // no index in either company.
        for (const QString& cia : companias)
            apoyo::sql(ubicacion, cia + "/contabil.fdb",
                       "set term ^;\n"
                       "execute block as begin\n"
                       "  if (exists(select 1 from rdb$indices where rdb$index_name = "
                       "'MANT_ACCESO_USUARIO_SI')) then\n"
                       "    execute statement 'drop index MANT_ACCESO_USUARIO_SI';\n"
                       "end^\n"
                       "set term ;^\n"
                       "commit;");
        // Counts the index by name, passed as the code, and only when active; a null
        // rdb$index_inactive counts as active.
        const auto conIndice = [this](const QString& cia) {
            return cuenta(cia + "/contabil.fdb",
                          "select count(*) from rdb$indices where rdb$index_name = '%1' and "
                          "coalesce(rdb$index_inactive, 0) = 0",
                          "MANT_ACCESO_USUARIO_SI") == 1;
        };
        // The call under test, on both companies with the failure reporter.
        const seguridad::ResultadoIndice r =
            seguridad::cambiarIndice(*p, companias, true, fallaEn(falla, paso));
        reponer(falla);
        // A cut is survived and both companies end with the index.
        if (falla == Falla::Cortar) {
            QVERIFY2(r.completo(), qPrintable(r.mensaje));
            QVERIFY(conIndice("002") && conIndice("003"));
            return;
        }
        // Steps: 1 open 002, 2 index 002, 3 open 003, 4 index 003.
        QVERIFY(!r.completo());
        // The index of 002 is committed in step 2, so it exists only when the kill comes before
        // step 3 or later.
        QCOMPARE(conIndice("002"), paso >= 3);
        QVERIFY(!conIndice("003"));
        // hechas lists exactly the companies finished before the kill.
        QCOMPARE(r.hechas, paso >= 3 ? QStringList{"002"} : QStringList{});
        // A kill here leaves no company in doubt.
        QVERIFY(r.dudosas.isEmpty());
        // The opening of the message depends on whether 002 was finished before the kill.
        const QString esperado =
            paso >= 3 ? QStringLiteral("Se creó el índice MANT_ACCESO_USUARIO_SI en las compañías "
                                       "002. No se creó en: la compañía 003 (")
                      : QStringLiteral("No se creó el índice MANT_ACCESO_USUARIO_SI en: la "
                                       "compañía 002 (");
        QVERIFY2(r.mensaje.startsWith(esperado), qPrintable(r.mensaje));
        // Whether killed before a company's attachment or after it (the
        // attachment found lost is made again, once), the server is down.
        QVERIFY2(r.mensaje.contains("la compañía 003 (no se pudo conectar con el servidor)"),
                 qPrintable(r.mensaje));
        // Killed before or during the steps of 002, it too is reported as unreachable.
        if (paso <= 2)
            QVERIFY2(r.mensaje.contains("la compañía 002 (no se pudo conectar con el servidor)"),
                     qPrintable(r.mensaje));
        // The message ends telling to press F11 again for the companies left.
        QVERIFY(r.mensaje.endsWith("Pulse F11 de nuevo para terminar en las que faltan."));

        // The retry makes the index where it is missing and both end with it.
        const seguridad::ResultadoIndice otra =
            seguridad::cambiarIndice(*p, companias, true, [](const QString&) {});
        QVERIFY2(otra.completo(), qPrintable(otra.mensaje));
        QVERIFY(conIndice("002") && conIndice("003"));
    }

    // Withdrawing two companies: the user's row there, then the grant.
    void retirarCompanias_data() { pasos_data(4); }
    void retirarCompanias() {
        QFETCH(Falla, falla);
        QFETCH(int, paso);
        // A user already granted 002 and 003, with its row in each.
        const QString c = usuarioCon({"002", "003"});
        // Both entries ask for access to be withdrawn.
        const QList<usuarios::CambioCompania> lista{{"002", false}, {"003", false}};
        const usuarios::ResultadoConcesiones r =
            usuarios::guardarCompanias(*p, c, lista, QDate(2026, 12, 11), fallaEn(falla, paso));
        reponer(falla);
        // Whatever the failure, the user's row never stays in a company whose grant is gone.
        for (const char* cia : {"002", "003"})
            QVERIFY(concedida(cia, c) || !filaEn(cia, c));
        // A cut is survived: grants and rows are all gone.
        if (falla == Falla::Cortar) {
            QVERIFY2(!r.fallos(), qPrintable(r.mensaje()));
            QVERIFY(!concedida("002", c) && !concedida("003", c));
            QVERIFY(!filaEn("002", c) && !filaEn("003", c));
            return;
        }
        QVERIFY(r.fallos());
        // Steps are row 002, grant 002, row 003, grant 003; with paso 2 row 002 is gone and its
        // grant still stands.
        QCOMPARE(filaEn("002", c), paso <= 1);
        QCOMPARE(concedida("002", c), paso <= 2);
        QCOMPARE(filaEn("003", c), paso <= 3);
        // The grant of 003 is the last step, which every kill reaches too late.
        QVERIFY(concedida("003", c));
        // Killed between the row and the grant of 002, the message tells that half.
        if (paso == 2)
            QVERIFY2(r.mensaje().startsWith("Compañía 002: no se quitó el acceso; su usuario en "
                                            "la compañía se borró, pero el acceso sigue en la "
                                            "BD general: se perdió la conexión"),
                     qPrintable(r.mensaje()));

        // The retry removes what is left in both companies.
        const usuarios::ResultadoConcesiones otra =
            usuarios::guardarCompanias(*p, c, lista, QDate(2026, 12, 11), [](const QString&) {});
        QVERIFY2(!otra.fallos(), qPrintable(otra.mensaje()));
        for (const char* cia : {"002", "003"})
            QVERIFY(!concedida(cia, c) && !filaEn(cia, c));
    }

    // The windows keep what was typed while the server is away, and F2
    // again stores it.
    void nuevoUsuarioSinServidor() {
        // The new-user window over the shared session, with code and name typed before the server
        // stops.
        Tfnvousuario w(*p, nullptr);
        w.show();
        apoyo::teclear(w.DBEdit1, "kn1");
        apoyo::teclear(w.DBEdit2, "Usuario nuevo");
        // The server dies after typing, so F2 meets it down.
        ServidorPrueba::instancia().matar();
        QTest::keyClick(&w, Qt::Key_F2);
        // The window stays open with exactly one message, and the typed name is kept.
        QVERIFY(w.isVisible());
        QCOMPARE(FakeDialogs::actual().mensajes.size(), 1);
        QVERIFY2(FakeDialogs::actual().textos()[0].startsWith("Se perdió la conexión"),
                 qPrintable(FakeDialogs::actual().textos()[0]));
        QCOMPARE(w.DBEdit2->text(), QString("Usuario nuevo"));
        // Once the server is back, the same F2 stores the user and closes the window.
        ServidorPrueba::instancia().reiniciar();
        QTest::keyClick(&w, Qt::Key_F2);
        QVERIFY(!w.isVisible());
        // The check looks for KN1, so the code typed as kn1 is expected stored in upper case.
        QCOMPARE(apoyo::valor(ubicacion, "general.fdb",
                              "select usua_nombre from usuario where usua_cod = 'KN1'"),
                 QString("Usuario nuevo"));
    }

    // Killed between the new password and the row: the message says the
    // password was changed, the typed name stays, and F2 writes it.
    void claveYNombre() {
        // A complete user whose name and password are changed together.
        const QString c = usuarioCompleto();
        Tfmodusuario w(*p, nullptr, c);
        w.show();
        // Kills the server as a step starting with "Grabando" is announced, which the message
        // shows comes after the new password.
        connect(&w, &Tfmodusuario::paso, this, [](const QString& paso) {
            if (paso.startsWith("Grabando"))
                ServidorPrueba::instancia().matar();
        });
        // Selecting the whole name first makes the typing replace it.
        w.DBEdit2->selectAll();
        apoyo::teclear(w.DBEdit2, "Nombre cambiado");
        apoyo::teclear(w.Clave, "nueva1");
        apoyo::teclear(w.Confirma, "nueva1");
        QTest::keyClick(&w, Qt::Key_F2);
        // The server is started again before the checks.
        ServidorPrueba::instancia().reiniciar();
        // The window stays open and its last message says only the password was changed.
        QVERIFY(w.isVisible());
        QCOMPARE(FakeDialogs::actual().textos().last(),
                 QString("La clave de %1 ya se cambió en el servidor. El nombre y la marca de "
                         "administrador no se grabaron: pulse F2 para grabarlos.")
                     .arg(c));
        // The new password already works while the name is still the old one.
        QVERIFY(apoyo::entra(ubicacion, c, "nueva1"));
        QCOMPARE(
            apoyo::valor(ubicacion, "general.fdb",
                         QString("select usua_nombre from usuario where usua_cod = '%1'").arg(c)),
            QString("Nombre %1").arg(c));
        // The password field is emptied, and after the second F2 the password is still nueva1.
        QVERIFY(w.Clave->text().isEmpty());
        // F2 again writes the typed name and closes the window.
        QTest::keyClick(&w, Qt::Key_F2);
        QVERIFY(!w.isVisible());
        QCOMPARE(
            apoyo::valor(ubicacion, "general.fdb",
                         QString("select usua_nombre from usuario where usua_cod = '%1'").arg(c)),
            QString("Nombre cambiado"));
        QVERIFY(apoyo::entra(ubicacion, c, "nueva1"));
    }

    // The server restarted while the list was idle: F3 deletes everything.
    void borrarTrasReinicioEnReposo() {
        // The list window is opened before the restart, so its attachments predate it.
        const QString c = usuarioCompleto();
        Tfusuarios lista(*p, nullptr);
        // The server restarts while the list sits idle.
        ServidorPrueba::instancia().reiniciar();
        QVERIFY(lista.CUsuarios->locate({"USUA_COD"}, {c}));
        // Queues a yes for the confirmation asked before deleting.
        FakeDialogs::actual().respuestas.enqueue(true);
        QTest::keyClick(&lista, Qt::Key_F3);
        // Only the question is shown: no error was met.
        QCOMPARE(FakeDialogs::actual().textos().size(), 1); // the question alone
        // Account, general rows and company rows are all gone.
        QVERIFY(!apoyo::cuentaExiste(ubicacion, c));
        QCOMPARE(filasGenerales(c), 0);
        QCOMPARE(filasCompania("001", c), 0);
    }

    // The companies window with the server down: said, the ticks stay, and
    // F2 once it is back grants them.
    void companiasSinServidor() {
        // A user with no companies, so ticking 002 is a grant.
        const QString c = usuarioCon({});
        Tfcompusuario w(*p, nullptr, c);
        w.show();
        // Finds the row of 002 in the provisional grid and sets its ACCESO to S.
        for (int r = 0; r < w.Provisional->rowCount(); ++r) {
            if (w.Provisional->textAt(r, 0) != "002")
                continue;
            w.Provisional->setCurrentRow(r);
            w.Provisional->edit();
            w.Provisional->setValue("ACCESO", "S");
            w.Provisional->post();
        }
        // The server is down for the first F2 and back before the checks.
        ServidorPrueba::instancia().matar();
        QTest::keyClick(&w, Qt::Key_F2);
        ServidorPrueba::instancia().reiniciar();
        // The window stays open, tells that no company changed, and 002 is not granted.
        QVERIFY(w.isVisible());
        QVERIFY(!FakeDialogs::actual().textos().isEmpty());
        QVERIFY2(FakeDialogs::actual().textos()[0].startsWith("No se cambió ninguna compañía"),
                 qPrintable(FakeDialogs::actual().textos()[0]));
        QVERIFY(!concedida("002", c));
        // F2 once more grants 002 with its row, and the window closes.
        QTest::keyClick(&w, Qt::Key_F2);
        QVERIFY(!w.isVisible());
        QVERIFY(concedida("002", c) && filaEn("002", c));
    }
};

TEST_CLASS(TstCortes)
#include "tst_cortes.moc"
