// The operations of user administration called directly on a session,
// without windows: a statement that fails half-way leaves what the
// operation promises, and the working company's connection stays where
// the session says.
#include "apoyo.h"
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/testmain.h"
#include "users/borrado.h"
#include "users/concesiones.h"
#include "users/operaciones.h"

#include <QTest>

using platform::DataSet;
using platform::FieldKind;

namespace {
// Option 999 of any module is refused by the company database, except
// while a test lays out its rows.
const char* kOpcionRechazada =
    "create exception opcion_rechazada 'opcion rechazada';\n"
    "set term ^ ;\n"
    "create trigger rechaza_999 for acceso_usuario before insert or delete as begin\n"
    "  if (coalesce(new.acus_opcion, old.acus_opcion) = 999 and\n"
    "      rdb$get_context('USER_SESSION', 'PREPARANDO') is null) then\n"
    "    exception opcion_rechazada;\n"
    "end^\n"
    "set term ; ^\n"
    "commit;";
} // namespace

class TstOperaciones : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Sesion> p;

    QStringList derechos(const QString& codigo) {
        return apoyo::valores(ubicacion, "001/contabil.fdb",
                              QStringLiteral("select acus_modulo || '|' || acus_opcion || '|' || "
                                             "acus_si from acceso_usuario where user_cod = '%1' "
                                             "order by 1")
                                  .arg(codigo));
    }
    void usuarioConDerechos(const QString& codigo, const QString& filas) {
        apoyo::sql(
            ubicacion, "001/contabil.fdb",
            QStringLiteral("select rdb$set_context('USER_SESSION', 'PREPARANDO', '1') "
                           "from rdb$database;\n"
                           "insert into usuario (user_cod, user_anocnt, user_percnt, sucu_id) "
                           "values ('%1', '2026', 1, 1);\n%2\ncommit;")
                .arg(codigo, filas));
    }
    void enLaCompaniaDeTrabajo() {
        QVERIFY(p->ConMantenim.connected());
        QCOMPARE(p->ConMantenim.param("Database"), p->rutaCompania("001"));
    }

private slots:
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        apoyo::sql(ubicacion, "001/contabil.fdb", kOpcionRechazada);
        p = apoyo::sesionAdministrador(ubicacion, "001");
    }
    void init() { FakeDialogs::actual().limpiar(); }

    void grabarDerechosTodoONada() {
        usuarioConDerechos("TOP1", "insert into acceso_usuario values ('TOP1', 'CAJA', 1, 'S');");
        const QStringList antes = derechos("TOP1");
        const usuarios::Escritura escrita = usuarios::grabarDerechos(
            p->ConMantenim, bitacora::autorDe(*p, "001"), "TOP1",
            {{"CAJA", 1, false}, {"CAJA", 2, true}, {"CAJA", 999, true}}, 7);
        QVERIFY(!escrita.hecha);
        const QString error = escrita.mensaje;
        QVERIFY2(error.startsWith("No se grabaron los accesos del usuario TOP1; se conservan"),
                 qPrintable(error));
        QCOMPARE(derechos("TOP1"), antes);
        QCOMPARE(apoyo::valor(ubicacion, "001/contabil.fdb",
                              "select sucu_id from usuario where user_cod = 'TOP1'"),
                 "1");
        enLaCompaniaDeTrabajo();
        // The same save without the refused option goes through whole.
        QVERIFY(usuarios::grabarDerechos(p->ConMantenim, bitacora::autorDe(*p, "001"), "TOP1",
                                         {{"CAJA", 1, false}, {"CAJA", 2, true}}, 7)
                    .hecha);
        QCOMPARE(derechos("TOP1"), (QStringList{"CAJA|1|N", "CAJA|2|S"}));
    }

    void copiarDerechosTodoONada() {
        usuarioConDerechos("TOP2", "insert into acceso_usuario values ('TOP2', 'CAJA', 999, 'S');"
                                   "insert into acceso_usuario values ('TOP2', 'CAJA', 5, 'S');");
        usuarioConDerechos("TOP3", "insert into acceso_usuario values ('TOP3', 'VENTAS', 4, 'N');");
        const usuarios::Escritura copia =
            usuarios::copiarDerechos(p->ConMantenim, bitacora::autorDe(*p, "001"), "TOP2", "TOP3");
        QVERIFY(!copia.hecha);
        const QString error = copia.mensaje;
        QVERIFY2(error.startsWith("No se copiaron los accesos a TOP3; se conservan"),
                 qPrintable(error));
        QCOMPARE(derechos("TOP3"), QStringList{"VENTAS|4|N"});
        enLaCompaniaDeTrabajo();
    }

    // Each database is all-or-nothing, the company's first: a refused
    // deletion there leaves every row, so the user stays in the list and F3
    // again can finish. An account that is already gone counts as deleted.
    void borrarUsuarioTodoONadaPorBase() {
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('TOP4', 'Nombre', 'N');"
                   "insert into compania_usuario values ('001', 'TOP4'); commit;");
        usuarioConDerechos("TOP4", "insert into acceso_usuario values ('TOP4', 'CAJA', 5, 'S');"
                                   "insert into acceso_usuario values ('TOP4', 'CAJA', 999, 'S');");
        QStringList pasos;
        const usuarios::ResultadoBorrado r =
            usuarios::borrarUsuario(*p, "TOP4", [&](const QString& texto) { pasos << texto; });
        QVERIFY(!r.completo);
        QVERIFY(r.error);
        QVERIFY2(r.mensaje.startsWith("No se terminó de borrar el usuario TOP4. No se borraron "
                                      "sus filas en la compañía 001 ni en la BD general: "),
                 qPrintable(r.mensaje));
        QVERIFY2(r.mensaje.endsWith("pulse F3 otra vez para terminar de borrarlo."),
                 qPrintable(r.mensaje));
        QCOMPARE(derechos("TOP4"), (QStringList{"CAJA|5|S", "CAJA|999|S"}));
        QCOMPARE(apoyo::cuenta(ubicacion, "001/contabil.fdb",
                               "select count(*) from usuario where user_cod = 'TOP4'"),
                 1);
        QCOMPARE(apoyo::cuenta(ubicacion, "general.fdb",
                               "select count(*) from compania_usuario where usua_cod = 'TOP4'"),
                 1);
        QCOMPARE(pasos, (QStringList{"Borrando la cuenta del servidor...",
                                     "Borrando el usuario en la compañía 001..."}));
        enLaCompaniaDeTrabajo();
        // Without the refused right, F3 again finishes.
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "select rdb$set_context('USER_SESSION', 'PREPARANDO', '1') from "
                   "rdb$database; delete from acceso_usuario where user_cod = 'TOP4' and "
                   "acus_opcion = 999; commit;");
        const usuarios::ResultadoBorrado otra =
            usuarios::borrarUsuario(*p, "TOP4", [](const QString&) {});
        QVERIFY(otra.completo);
        QCOMPARE(otra.mensaje, QString("La cuenta del servidor de TOP4 ya no existía; se borraron "
                                       "sus filas en la compañía 001 y en la BD general."));
        QCOMPARE(derechos("TOP4"), QStringList());
        QCOMPARE(apoyo::cuenta(ubicacion, "general.fdb",
                               "select count(*) from usuario where usua_cod = 'TOP4'"),
                 0);
        enLaCompaniaDeTrabajo();
    }

    // A company whose database cannot be opened is not granted and said so;
    // the pass goes on with the next company, and the working company's
    // connection never moved.
    void companiasConUnaBaseQueNoAbre() {
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('TOP5', 'Nombre', 'N');"
                   "insert into compania (comp_cod, com_nombre) values ('009', 'Sin base');"
                   "commit;");
        QStringList pasos;
        const usuarios::ResultadoConcesiones r = usuarios::guardarCompanias(
            *p, "TOP5", {{"002", true}, {"009", true}, {"003", true}}, QDate(2026, 12, 11),
            [&](const QString& texto) { pasos << texto; });
        QCOMPARE(apoyo::valor(ubicacion, "002/contabil.fdb",
                              "select user_anocnt || '|' || user_percnt from usuario where "
                              "user_cod = 'TOP5'"),
                 "2026|11");
        QCOMPARE(apoyo::cuenta(ubicacion, "003/contabil.fdb",
                               "select count(*) from usuario where user_cod = 'TOP5'"),
                 1);
        QVERIFY(pasos.last().isEmpty()); // the status panel is hidden again
        QCOMPARE(apoyo::valores(ubicacion, "general.fdb",
                                "select comp_cod from compania_usuario where usua_cod = 'TOP5' "
                                "order by 1"),
                 (QStringList{"002", "003"}));
        QVERIFY(r.otorgada());
        QVERIFY(r.fallos());
        QVERIFY2(r.mensaje().startsWith("Compañía 009: no se dio el acceso: "),
                 qPrintable(r.mensaje()));
        QVERIFY(r.mensaje().endsWith("pulse F2 otra vez para terminar."));
        enLaCompaniaDeTrabajo();
    }
};

TEST_CLASS(TstOperaciones)
#include "tst_operaciones.moc"
