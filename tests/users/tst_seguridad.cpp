// Who may do what across every company, read from the real server and
// checked against what the test computes with its own SQL: rights in
// several companies, an administrator, rights stored where the company is
// not granted or the user has no row, an option number two options share,
// a key stored twice whose first row denies, and incompatibility rules
// broken in two companies.
#include "apoyo.h"
#include "common/tablaspropias.h"
#include "platform/data/connection.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "support/testmain.h"
#include "users/catalogo.h"
#include "users/seguridad/arbolopciones.h"
#include "users/seguridad/consultas.h"
#include "users/seguridad/indiceconcedidos.h"
#include "users/seguridad/lectura.h"
#include "users/seguridad/paginabitacora.h"
#include "users/seguridad/paginafirmas.h"
#include "users/seguridad/paginamatriz.h"
#include "users/seguridad/paginaquien.h"
#include "users/seguridad/paginareglas.h"
#include "users/seguridad/paginarevision.h"
#include "users/seguridad/regla.h"
#include "users/seguridad/reglas.h"
#include "users/seguridad/ventana.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace seguridad;

namespace {
// The three company codes the tests loop over. Each one has its own contabil.fdb under the data
// location that initTestCase creates.
const QStringList kCompanias{"001", "002", "003"};

// Rows that do not fit are kept as another code's denied rows.
const QString kDuplicadoCruzado =
    QStringLiteral("set term ^;\n"
                   "execute block as\n"
                   "declare primera char(8) character set octets;\n"
                   "declare otra char(8) character set octets;\n"
                   "begin\n"
                   "  insert into acceso_usuario values ('SG1', 'CARTERA', 1, 'N')\n"
                   "    returning rdb$db_key into :primera;\n"
                   "  while (1 = 1) do begin\n"
                   "    insert into acceso_usuario values ('SG1', 'CARTERA', 1, 'S')\n"
                   "      returning rdb$db_key into :otra;\n"
                   "    if (otra < primera) then leave;\n"
                   "    update acceso_usuario set user_cod = 'SGRELLEN' where rdb$db_key = :otra;\n"
                   "  end\n"
                   "end^\n"
                   "set term ;^\n"
                   "commit;\n");
} // namespace

// Builds all of its data once in initTestCase and reads every company into accesos a single time.
// Most slots then ask that snapshot questions and compare the answers with esperados. Qt Test runs
// the slots in the order they are declared, and later slots depend on that order.
// sinIndiceLaMismaRespuesta drops and recreates ix_acceso_usuario. The index slots create and drop
// MANT_ACCESO_USUARIO_SI and finish with it dropped everywhere. indiceDeConcedidos replaces p.
class TstSeguridad : public QObject {
    Q_OBJECT
    QString ubicacion;
    // The administrator session. indiceDeConcedidos replaces it partway through, so use *p fresh
    // at each call rather than keeping a reference to it.
    std::unique_ptr<Sesion> p;
    // The snapshot read at the end of initTestCase. The index slots reread the companies and
    // compare their text with this snapshot through enTexto.
    Accesos accesos;

    // Each entry of filas is "MODULE|number|flag", for example "CAJA|3|N", and it becomes one
    // insert into acceso_usuario for the user codigo. The number is placed without quotes, as a
    // numeric literal. Every entry needs its three pieces.
    void derechos(const QString& cia, const QString& codigo, const QStringList& filas) {
        QString sql;
        for (const QString& f : filas) {
            const QStringList partes = f.split('|');
            sql += QStringLiteral("insert into acceso_usuario values ('%1', '%2', %3, '%4');")
                       .arg(codigo, partes[0], partes[1], partes[2]);
        }
        // All of the inserts and the commit go to the company's contabil.fdb in one batch. The
        // rows are therefore committed before anything reads them.
        apoyo::sql(ubicacion, cia + "/contabil.fdb", sql + "commit;");
    }

    // The test's own answer to "who may use option (module, number) in
    // company cia": a grant, a row there, a user of the suite, and either
    // an administrator or a first stored row (in storage order) that says S.
    QSet<QString> esperados(const QString& cia, const QString& modulo, int numero,
                            QSet<QString>* sinAcceso = nullptr) {
        // Users granted company cia in general.fdb.
        const QSet<QString> concedidos = conjunto(apoyo::valores(
            ubicacion, "general.fdb",
            QStringLiteral("select usua_cod from compania_usuario where comp_cod = '%1'")
                .arg(cia)));
        // Every user of the suite. A code that exists only in a company's own usuario table is not
        // one of these.
        const QSet<QString> generales =
            conjunto(apoyo::valores(ubicacion, "general.fdb", "select usua_cod from usuario"));
        // Administrators. Being one replaces the need for a row that says S, but not the need for
        // a grant or a row in the company.
        const QSet<QString> admins = conjunto(apoyo::valores(
            ubicacion, "general.fdb", "select usua_cod from usuario where usua_admin = 'S'"));
        // Users who have a row in this company's own usuario table.
        const QSet<QString> filas = conjunto(
            apoyo::valores(ubicacion, cia + "/contabil.fdb", "select user_cod from usuario"));
        // Holds the first acus_si per user, in storage order. The natural plan forces a table
        // scan, so the rows arrive as they are stored and not in index order. Only the first flag
        // seen for each code is kept. For example, SG1's CAJA 3 rows are stored N then S, so
        // primera["SG1"] is "N" and SG1 is denied.
        QHash<QString, QString> primera;
        for (const QString& f : apoyo::valores(
                 ubicacion, cia + "/contabil.fdb",
                 QStringLiteral("select user_cod || '|' || acus_si from acceso_usuario where "
                                "acus_modulo = '%1' and acus_opcion = %2 "
                                "plan (acceso_usuario natural)")
                     .arg(modulo)
                     .arg(numero))) {
            // The select joins the code and the flag with '|', and section splits them apart
            // again.
            const QString codigo = f.section('|', 0, 0);
            if (!primera.contains(codigo))
                primera.insert(codigo, f.section('|', 1, 1));
        }
        QSet<QString> puede;
        // Only users present in all three sets can be allowed. SGADM in 001 is granted, has a row
        // and is an administrator, so it is allowed even for PRODUCCION 5, which has no stored
        // rows. SG3 in 002 is granted but has no usuario row there, so it is left out despite its
        // S rows.
        for (const QString& c : concedidos& filas& generales)
            if (admins.contains(c) || primera.value(c) == "S")
                puede.insert(c);
        // Lists users whose first stored row says S but who miss the grant, the company row or the
        // suite user. For COMPRAS 0 in 003, SG2's first row is S and SG2 has no grant, so SG2 is
        // added. A first row of N is never listed.
        if (sinAcceso)
            for (auto it = primera.cbegin(); it != primera.cend(); ++it)
                if (it.value() == "S" && !(concedidos & filas & generales).contains(it.key()))
                    sinAcceso->insert(it.key());
        return puede;
    }
    // Turns a list into a set, dropping duplicates and order so the comparisons ignore both.
    static QSet<QString> conjunto(const QStringList& l) {
        return QSet<QString>(l.begin(), l.end());
    }

    // Returns the first catalogue index for the given module and number, or -1 when no option has
    // that pair.
    static int opcion(const QString& modulo, int numero) {
        return opcionesDe(modulo, numero).value(0, -1);
    }

    // Everything a read found, a line per user and company.
    static QStringList enTexto(const Accesos& a) {
        // Writes one line per company and user: code, user, concedida, fila, sucursal and the
        // rights rendered through to_string. The lines are sorted so two reads compare equal
        // whatever order they visited companies or users in.
        QStringList lineas;
        for (const CompaniaAccesos& c : a.companias)
            for (const EnCompania& en : c.usuarios)
                lineas << QStringLiteral("%1|%2|%3|%4|%5|%6")
                              .arg(c.codigo, en.codigo)
                              .arg(en.concedida)
                              .arg(en.fila)
                              .arg(en.sucursal)
                              .arg(QString::fromStdString(en.derechos.to_string()));
        lineas.sort();
        return lineas;
    }
    // Counts the companies, from 0 to 3, where MANT_ACCESO_USUARIO_SI exists and is active. A null
    // rdb$index_inactive counts as active.
    int conIndiceConcedidos() {
        int cuantas = 0;
        for (const QString& cia : kCompanias)
            cuantas += apoyo::cuenta(ubicacion, cia + "/contabil.fdb",
                                     "select count(*) from rdb$indices where rdb$index_name = "
                                     "'MANT_ACCESO_USUARIO_SI' and coalesce(rdb$index_inactive, "
                                     "0) = 0");
        return cuantas;
    }

private slots:
    // Sets up the cases the later slots check. SG1 is granted 001 and 002 and has rows in both.
    // SGADM is an administrator granted 001 with a row there. SG2 has a row and rights in 003 but
    // no grant. SG3 is granted 002 and has rights there but no usuario row.
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('SG1', 'Varias compañías', 'N');"
                   "insert into usuario values ('SGADM', 'Administradora', 'S');"
                   "insert into usuario values ('SG2', 'Guardado sin concesión', 'N');"
                   "insert into usuario values ('SG3', 'Sin fila en la compañía', 'N');"
                   "insert into compania_usuario values ('001', 'SG1');"
                   "insert into compania_usuario values ('002', 'SG1');"
                   "insert into compania_usuario values ('001', 'SGADM');"
                   "insert into compania_usuario values ('002', 'SG3'); commit;");
        // SG1 gets branch 2 in both companies, which is the sucursal that comoYPorQue expects for
        // SG1.
        for (const char* cia : {"001", "002"})
            apoyo::sql(ubicacion, QString(cia) + "/contabil.fdb",
                       "insert into usuario (user_cod, sucu_id) values ('SG1', 2); commit;");
        // No sucu_id is given here, and comoYPorQue expects SGADM's sucursal to be 0.
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "insert into usuario (user_cod) values ('SGADM'); commit;");
        // SG2 has a company row in 003 but no compania_usuario grant there, so its rights can only
        // appear as stored without access.
        apoyo::sql(ubicacion, "003/contabil.fdb",
                   "insert into usuario (user_cod) values ('SG2'); commit;");
        // COMPRAS 0 and BANCOS 1 in both companies; NOMINA 90, a number
        // two options share; CAJA 3 stored twice, the first row denying.
        for (const char* cia : {"001", "002"})
            derechos(cia, "SG1",
                     {"COMPRAS|0|S", "BANCOS|1|S", "NOMINA|90|S", "CAJA|3|N", "CAJA|3|S",
                      "CONTABILIDAD|0|N"});
        // CARTERA 1 stored twice, the first row denying, the second placed
        // where its DB_KEY compares lower byte by byte than the first's
        // (the record number is kept low byte first): storage order, not
        // the key's bytes, says which row is first.
        for (const char* cia : {"001", "002"})
            apoyo::sql(ubicacion, QString(cia) + "/contabil.fdb", kDuplicadoCruzado);
        // This right is the one comoYPorQue reports with the reason "sin acceso concedido".
        derechos("003", "SG2", {"COMPRAS|0|S"});
        // These rights are stored for a granted user who has no usuario row in 002, which gives
        // the reason "sin usuario en la compañía".
        derechos("002", "SG3", {"COMPRAS|0|S", "BANCOS|1|S"});
        // The session and the read come only after every insert above, so the snapshot holds all
        // of the cases.
        p = apoyo::sesionAdministrador(ubicacion);
        accesos = leerAccesos(*p, 3);
    }
    // Clears recorded dialog texts and queued answers, so each slot sees only its own.
    void init() { FakeDialogs::actual().limpiar(); }

    // What the CARTERA rows are there to show holds in both companies.
    void duplicadoCruzadoComoSeQuiere() {
        // Without a catalogue option for CARTERA 1, the data-driven slot's loop would check
        // nothing for that row.
        QVERIFY(!opcionesDe("CARTERA", 1).isEmpty());
        for (const char* cia : {"001", "002"}) {
            const QString base = QString(cia) + "/contabil.fdb";
            // The natural scan returns N before S, confirming that the denying row is stored
            // first.
            QCOMPARE(apoyo::valores(ubicacion, base,
                                    "select acus_si from acceso_usuario where user_cod = 'SG1' "
                                    "and acus_modulo = 'CARTERA' and acus_opcion = 1 "
                                    "plan (acceso_usuario natural)"),
                     (QStringList{"N", "S"}));
            // Counts pairs where the S row's db_key is lower than the N row's. A result of 1 shows
            // that key order and storage order disagree for this user.
            QCOMPARE(
                apoyo::valores(ubicacion, base,
                               "select count(*) from acceso_usuario s, acceso_usuario n where "
                               "s.user_cod = 'SG1' and n.user_cod = 'SG1' and s.acus_modulo = "
                               "'CARTERA' and n.acus_modulo = 'CARTERA' and s.acus_opcion = 1 and "
                               "n.acus_opcion = 1 and s.acus_si = 'S' and n.acus_si = 'N' and "
                               "s.rdb$db_key < n.rdb$db_key"),
                QStringList{"1"});
        }
    }

    // The read must cover all three companies, and each one must have been read. On failure its
    // error text is printed.
    void todasLasCompaniasLeidas() {
        QCOMPARE(accesos.companias.size(), 3);
        for (const CompaniaAccesos& c : accesos.companias)
            QVERIFY2(c.leida(), qPrintable(c.error));
    }

    // Each answer equals the test's own, option by option and company by
    // company, and what is stored without access is listed apart.
    void quienPuedeComoLoDiceLaBase_data() {
        // Each row names a module and an option number. The slot checks every catalogue option
        // sharing that pair.
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<int>("numero");
        QTest::newRow("en varias compañías") << "COMPRAS" << 0;
        QTest::newRow("otra del mismo usuario") << "BANCOS" << 1;
        QTest::newRow("número compartido") << "NOMINA" << 90;
        QTest::newRow("primera fila niega") << "CAJA" << 3;
        QTest::newRow("primera fila niega, clave menor la otra") << "CARTERA" << 1;
        QTest::newRow("negada") << "CONTABILIDAD" << 0;
        // No rights were stored for this option, so only administrators with a grant and a row are
        // expected.
        QTest::newRow("solo administradores") << "PRODUCCION" << 5;
    }
    void quienPuedeComoLoDiceLaBase() {
        QFETCH(QString, modulo);
        QFETCH(int, numero);
        // NOMINA 90 yields two catalogue options here. Each one is asked separately and must match
        // the same expectation from the database.
        for (int o : opcionesDe(modulo, numero)) {
            const QuienPuede r = quienPuede(accesos, o);
            for (const QString& cia : kCompanias) {
                QSet<QString> sinAcceso;
                // The expected set and the stored-without-access set are computed per company from
                // SQL, independently of quienPuede.
                const QSet<QString> esperado = esperados(cia, modulo, numero, &sinAcceso);
                QSet<QString> obtenido, obtenidoSin;
                for (const Permiso& x : r.permisos)
                    if (x.compania == cia)
                        obtenido.insert(x.codigo);
                for (const SinAcceso& x : r.sinAcceso)
                    if (x.compania == cia)
                        obtenidoSin.insert(x.codigo);
                QCOMPARE(obtenido, esperado);
                QCOMPARE(obtenidoSin, sinAcceso);
                // The per-company count must equal the size of the expected set, so a company with
                // nobody allowed must report 0.
                QCOMPARE(r.porCompania.value(cia), esperado.size());
            }
        }
    }

    void comoYPorQue() {
        // Only 001 and 003 are asked, so 002 must not appear in the answer.
        const QuienPuede r = quienPuede(accesos, opcion("COMPRAS", 0), {"001", "003"});
        QStringList filas;
        for (const Permiso& x : r.permisos)
            if (x.codigo.startsWith("SG"))
                filas << QStringLiteral("%1|%2|%3|%4")
                             .arg(x.codigo, x.compania, textoComo(x.como))
                             .arg(x.sucursal);
        filas.sort();
        // SG1 is allowed through its stored right with branch 2, and SGADM as an administrator
        // with branch 0.
        QCOMPARE(filas, (QStringList{"SG1|001|Derecho concedido|2", "SGADM|001|Administrador|0"}));
        QStringList apartes;
        for (const SinAcceso& x : r.sinAcceso)
            apartes << x.codigo + '|' + x.compania + '|' + x.motivo;
        // SG2's COMPRAS right in 003 is the only one stored without access in these companies. The
        // reason is that there is no grant.
        QCOMPARE(apartes, QStringList{"SG2|003|guardado, sin acceso a la compañía: sin acceso "
                                      "concedido"});
        // Companies that were not asked get no entry in porCompania.
        QVERIFY(!r.porCompania.contains("002"));
        // In 002, SG3 is granted but has no usuario row, and that gives a different reason.
        const QuienPuede enDos = quienPuede(accesos, opcion("COMPRAS", 0), {"002"});
        QCOMPARE(enDos.sinAcceso.size(), 1);
        QCOMPARE(enDos.sinAcceso[0].motivo,
                 QString("guardado, sin acceso a la compañía: sin usuario en la compañía"));
    }

    // The other way round: what a user may use, company by company.
    void quePuedeUnUsuario() {
        // SG1's allowed options are listed company by company in catalogue order.
        const QuePuede r = quePuede(accesos, "SG1");
        QStringList opciones;
        for (const OpcionPermitida& o : r.opciones)
            opciones << o.compania + '|' + catalogo::opciones()[o.opcion].modulo + '|' +
                            QString::number(catalogo::opciones()[o.opcion].numero);
        // NOMINA 90 appears twice per company because two catalogue options share the number. CAJA
        // 3 and CARTERA 1 are missing because their first stored rows deny, and CONTABILIDAD 0 is
        // stored as N.
        QCOMPARE(opciones,
                 (QStringList{"001|COMPRAS|0", "001|BANCOS|1", "001|NOMINA|90", "001|NOMINA|90",
                              "002|COMPRAS|0", "002|BANCOS|1", "002|NOMINA|90", "002|NOMINA|90"}));
        // Both NOMINA options are counted under that module.
        QCOMPARE(r.porModulo["001"]["NOMINA"], 2);
        const QuePuede admin = quePuede(accesos, "SGADM");
        // An administrator with a grant and a row is allowed every catalogue option.
        QCOMPARE(admin.opciones.size(), catalogo::opciones().size());
        // SG2 has one right stored in 003 without access, which is COMPRAS 0.
        QCOMPARE(quePuede(accesos, "SG2").sinAcceso.size(), 1);
    }

    void matrizDeUnaCompania() {
        // Index 0 of the read companies. The expectations below match the data set up for 001.
        const QList<FilaMatriz> filas = matriz(accesos, 0);
        // Returns an empty FilaMatriz when the code is missing, so the checks fail instead of
        // reading past the list.
        const auto fila = [&](const QString& c) {
            for (const FilaMatriz& f : filas)
                if (f.codigo == c)
                    return f;
            return FilaMatriz();
        };
        // The 4 options are COMPRAS 0, BANCOS 1 and the two NOMINA 90 options.
        QCOMPARE(fila("SG1").total, 4);
        QVERIFY(fila("SG1").conAcceso);
        QCOMPARE(fila("SGADM").total, catalogo::opciones().size());
        int suma = 0;
        // Summing concedidas for the administrator must give the whole catalogue.
        for (int n : fila("SGADM").concedidas)
            suma += n;
        QCOMPARE(suma, catalogo::opciones().size());
    }

    // A company without the index on code and module is read row by row
    // and told apart here: the same answer as through the index.
    void sinIndiceLaMismaRespuesta() {
        // Drops the code-and-module index in every company, reads once without it, and recreates
        // it before comparing. A failing QCOMPARE returns early, so recreating it first keeps the
        // index in place for the later slots.
        for (const QString& cia : kCompanias)
            apoyo::sql(ubicacion, cia + "/contabil.fdb", "drop index ix_acceso_usuario; commit;");
        const Accesos sinIndice = leerAccesos(*p, 3);
        for (const QString& cia : kCompanias)
            apoyo::sql(ubicacion, cia + "/contabil.fdb",
                       "create index ix_acceso_usuario on acceso_usuario (user_cod, acus_modulo, "
                       "acus_opcion); commit;");
        QCOMPARE(enTexto(sinIndice), enTexto(accesos));
    }

    // The console's index on the granted rights, made and dropped on
    // request: a company that cannot be opened is named and the others
    // done, the same call again leaves alone those already done, and the
    // read through the index (the rows stored twice included) gives the
    // same answer.
    void indiceDeConcedidos() {
        const auto nada = [](const QString&) {};
        // The code 998 is not a company here. The progress callback ignores every message.
        ResultadoIndice r = cambiarIndice(*p, {"001", "998", "002"}, true, nada);
        // The failure in 998 does not stop 002 from being done after it.
        QCOMPARE(r.hechas, QStringList({"001", "002"}));
        QCOMPARE(r.fallidas.size(), 1);
        QVERIFY2(r.mensaje.startsWith("Se creó el índice MANT_ACCESO_USUARIO_SI en las compañías "
                                      "001, 002. No se creó en: la compañía 998 ("),
                 qPrintable(r.mensaje));
        QVERIFY(r.mensaje.endsWith("Pulse F11 de nuevo para terminar en las que faltan."));
        // Only the two companies that succeeded now have the index.
        QCOMPARE(conIndiceConcedidos(), 2);

        // Asking for all three again creates the index where it is missing, and the message still
        // lists all three companies.
        r = cambiarIndice(*p, kCompanias, true, nada);
        QVERIFY2(r.completo(), qPrintable(r.mensaje));
        QCOMPARE(r.mensaje, QString("Se creó el índice MANT_ACCESO_USUARIO_SI en las compañías "
                                    "001, 002, 003."));
        QCOMPARE(conIndiceConcedidos(), 3);
        // The index is added beside the existing one and does not replace it.
        QCOMPARE(apoyo::valores(ubicacion, "001/contabil.fdb",
                                "select rdb$index_name from rdb$indices where rdb$relation_name "
                                "= 'ACCESO_USUARIO' order by 1"),
                 QStringList({"IX_ACCESO_USUARIO", "MANT_ACCESO_USUARIO_SI"}));
        // This read goes through the new index. It must give the same text as the original
        // snapshot, including the CAJA and CARTERA rows stored twice.
        const Accesos conIndice = leerAccesos(*p, 3);
        for (const CompaniaAccesos& c : conIndice.companias)
            QVERIFY(c.indiceConcedidos);
        QCOMPARE(enTexto(conIndice), enTexto(accesos));

        // Only the table's owner or the server's administrators may. (Two
        // sessions share their connections' names: the administrator's is
        // made again after.)
        apoyo::crearCuenta(ubicacion, "SG1", "clave1");
        // The administrator session is released before SG1's session opens, and it is recreated
        // once that session is gone.
        p.reset();
        {
            QTemporaryDir carpeta;
            Sesion deSg1;
            // SG1 signs in to 001 with the server account created just above.
            iniciarSesion(deSg1, ubicacion, "SG1", "clave1", "001", carpeta.path());
            // SG1 tries to drop the index in 001 and is refused. r keeps that message after the
            // session's scope ends.
            r = cambiarIndice(deSg1, {"001"}, false, nada);
        }
        // The administrator session is recreated before the account is removed, and p is usable
        // again for the rest of the slot.
        p = apoyo::sesionAdministrador(ubicacion);
        apoyo::borrarCuenta(ubicacion, "SG1");
        QCOMPARE(r.mensaje, QString("No se quitó el índice MANT_ACCESO_USUARIO_SI de: la compañía "
                                    "001 (el usuario no puede cambiar la tabla ACCESO_USUARIO: "
                                    "solo su dueño o un administrador del servidor). Pulse F11 de "
                                    "nuevo para terminar en las que faltan."));
        // The refused drop left the index in all three companies.
        QCOMPARE(conIndiceConcedidos(), 3);

        // Drops the index everywhere, leaving the companies as indiceConCambiosSinConfirmar
        // expects them.
        r = cambiarIndice(*p, kCompanias, false, nada);
        QCOMPARE(r.mensaje, QString("Se quitó el índice MANT_ACCESO_USUARIO_SI de las compañías "
                                    "001, 002, 003."));
        QCOMPARE(conIndiceConcedidos(), 0);
        // A fresh read reports no index in any company.
        for (const CompaniaAccesos& c : leerAccesos(*p, 3).companias)
            QVERIFY(!c.indiceConcedidos);
    }

    // Another program's uncommitted change to the rights of 002: making the
    // index there would wait for it, and every save of rights there behind
    // it; it is stopped after the wait allowed and 002 named, the other
    // company done. Once the change is committed, the same call finishes.
    void indiceConCambiosSinConfirmar() {
        // A separate connection under its own name, opened as SYSDBA on 002, plays the other
        // program.
        platform::Connection otro(QStringLiteral("tst_otro_programa"));
        otro.setParam("Database", ServidorPrueba::ruta(ubicacion, "002/contabil.fdb"));
        otro.setParam("User_Name", "SYSDBA");
        otro.setParam("password", ServidorPrueba::instancia().claveSysdba());
        otro.connect();
        QSqlDatabase db = otro.database();
        // The no-op update writes SG1's rows inside an open transaction that is not committed,
        // which is what makes the index creation in 002 wait.
        QVERIFY(db.transaction());
        QVERIFY(QSqlQuery(db).exec(
            "update acceso_usuario set acus_si = acus_si where user_cod = 'SG1'"));

        const auto nada = [](const QString&) {};
        QElapsedTimer reloj;
        reloj.start();
        // The wait is capped at 1000 ms.
        ResultadoIndice r =
            cambiarIndice(*p, {"002", "003"}, true, nada, std::chrono::milliseconds(1000));
        // The call returns long before 10 s, so it did not wait for the other transaction to
        // finish.
        QVERIFY(reloj.elapsed() < 10000);
        // 003 is done even though 002 was stopped.
        QCOMPARE(r.hechas, QStringList{"003"});
        QCOMPARE(r.fallidas,
                 QStringList{"la compañía 002 (otro programa tiene cambios sin confirmar en "
                             "ACCESO_USUARIO; se dejó de esperar a los 1 s para no detener a "
                             "quienes guardan derechos)"});
        // Only 003 has the index after this call.
        QCOMPARE(conIndiceConcedidos(), 1);

        // Committing releases the rows, so the same call can now finish in 002.
        QVERIFY(db.commit());
        r = cambiarIndice(*p, {"002", "003"}, true, nada, std::chrono::milliseconds(1000));
        QVERIFY2(r.completo(), qPrintable(r.mensaje));
        QCOMPARE(conIndiceConcedidos(), 2);
        // Drops the index everywhere, so no company has it when the next slot runs.
        r = cambiarIndice(*p, kCompanias, false, nada);
        QVERIFY2(r.completo(), qPrintable(r.mensaje));
        QCOMPARE(conIndiceConcedidos(), 0);
    }

    // Rules in tables of the console's own, made only once the
    // administrator agrees, with no grant to anyone; broken by SG1 in two
    // companies and by the administrator, listed apart.
    void reglasEIncumplimientos() {
        // The first queued answer is no. The tables must not be made, and the check right after
        // confirms none exist.
        FakeDialogs::actual().respuestas.enqueue(false);
        QVERIFY(!comun::asegurarTablas(nullptr, p->orvilex, "general", "general",
                                       "las reglas de incompatibilidad"));
        QVERIFY(!hayTablasDeReglas(p->orvilex));
        // With a yes the tables are created.
        FakeDialogs::actual().respuestas.enqueue(true);
        QVERIFY(comun::asegurarTablas(nullptr, p->orvilex, "general", "general",
                                      "las reglas de incompatibilidad"));
        // The question names both tables that will be made.
        QVERIFY(FakeDialogs::actual().textos()[0].contains("MANT_REGLAS, MANT_REGLAS_OPCIONES"));
        // Nobody other than SYSDBA holds any privilege on the console's MANT_ tables after they
        // are created.
        QCOMPARE(apoyo::cuenta(ubicacion, "general.fdb",
                               "select count(*) from rdb$user_privileges where rdb$relation_name "
                               "starting with 'MANT_' and rdb$user <> 'SYSDBA'"),
                 0);
        // Each rule has two sides, and each side here holds one (module, number) option.
        Regla compras{
            0, "Compras y pagos", "Quien compra no paga", {{{"COMPRAS", 0}}, {{"BANCOS", 1}}}};
        Regla nomina{0, "Nómina y contabilidad", "", {{{"NOMINA", 90}}, {{"CONTABILIDAD", 0}}}};
        grabarRegla(p->orvilex, compras, bitacora::autorDe(*p));
        grabarRegla(p->orvilex, nomina, bitacora::autorDe(*p));
        // The rules are read back with "Compras y pagos" first and both of its sides kept.
        const QList<Regla> reglas = leerReglas(p->orvilex);
        QCOMPARE(reglas.size(), 2);
        QCOMPARE(reglas[0].nombre, QString("Compras y pagos"));
        QCOMPARE(reglas[0].lados.size(), 2);

        QStringList vistos, administradores;
        // Each breach is filed under administrators or other users according to its administrador
        // flag.
        for (const Incumplimiento& i : incumplimientos(accesos, reglas))
            (i.administrador ? administradores : vistos)
                << reglas[i.regla].nombre + '|' + i.codigo + '|' + i.compania;
        // The test's own: users with access holding both sides, by SQL.
        QStringList esperado, esperadoAdmin;
        const QStringList admins = apoyo::valores(
            ubicacion, "general.fdb", "select usua_cod from usuario where usua_admin = 'S'");
        // Only lados[0][0] and lados[1][0] are used. That is enough because each side here has a
        // single option.
        for (const Regla& r : reglas)
            for (const QString& cia : kCompanias) {
                const QSet<QString> a = esperados(cia, r.lados[0][0].modulo, r.lados[0][0].numero);
                const QSet<QString> b = esperados(cia, r.lados[1][0].modulo, r.lados[1][0].numero);
                // A user allowed both sides breaks the rule. In 001 and 002, SG1 may use COMPRAS 0
                // and BANCOS 1, so it breaks "Compras y pagos". SGADM does so in 001 as an
                // administrator. SG1 does not break "Nómina y contabilidad", because its
                // CONTABILIDAD 0 row says N.
                for (const QString& c : a& b)
                    (admins.contains(c) ? esperadoAdmin : esperado)
                        << r.nombre + '|' + c + '|' + cia;
            }
        // Both lists are sorted, so the order in which breaches are reported is not part of the
        // check.
        vistos.sort();
        esperado.sort();
        administradores.sort();
        esperadoAdmin.sort();
        QCOMPARE(vistos, esperado);
        QCOMPARE(administradores, esperadoAdmin);
        QVERIFY(vistos.contains("Compras y pagos|SG1|001"));
        QVERIFY(vistos.contains("Compras y pagos|SG1|002"));
        QVERIFY(administradores.contains("Compras y pagos|SGADM|001"));

        // The rights editor's line for a tree that holds both sides.
        Opciones arbol;
        // A rights tree holding both sides of "Compras y pagos".
        arbol.set(size_t(opcion("COMPRAS", 0)));
        arbol.set(size_t(opcion("BANCOS", 1)));
        QCOMPARE(textoIncompatible(reglas, reglasRotas(reglas, arbol), arbol),
                 QString("Incompatible: Compras y pagos (COMPRAS 1 / BANCOS 1)"));
    }
};

// The window, as the administrator uses it: it reads every company when
// it opens, answers from memory, keeps the rules in tables it makes only
// with consent, and exports a company in a form a spreadsheet opens.
class TstVentanaSeguridad : public QObject {
    Q_OBJECT
    QString ubicacion;
    // The administrator session that the window works with. It is kept for the whole class.
    std::unique_ptr<Sesion> p;
    // One window shared by every slot, in declaration order. escCierra closes it last, and
    // cleanupTestCase destroys it.
    std::unique_ptr<Tfseguridad> w;

    static int opcion(const QString& modulo, int numero) {
        return opcionesDe(modulo, numero).value(0, -1);
    }
    static QStringList columna(const Lista& lista, const char* campo) {
        QStringList valores;
        // Reads the field named campo from every row of the list's data, in row order.
        for (int r = 0; r < lista.datos->rowCount(); ++r)
            valores << lista.datos->textAt(r, lista.datos->fieldIndex(campo));
        return valores;
    }

private slots:
    // SGV is granted only 002 and has exactly two rights there, COMPRAS 0 and BANCOS 1.
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('SGV', 'Ventana', 'N');"
                   "insert into compania_usuario values ('002', 'SGV'); commit;");
        apoyo::sql(ubicacion, "002/contabil.fdb",
                   "insert into usuario (user_cod) values ('SGV');"
                   "insert into acceso_usuario values ('SGV', 'COMPRAS', 0, 'S');"
                   "insert into acceso_usuario values ('SGV', 'BANCOS', 1, 'S'); commit;");
        p = apoyo::sesionAdministrador(ubicacion);
        w = std::make_unique<Tfseguridad>(*p, nullptr);
        // The spy is attached before show, so the read's signal cannot be missed. The wait allows
        // up to 20 s.
        QSignalSpy leido(w.get(), &Tfseguridad::leido);
        w->show();
        QVERIFY(leido.wait(20000));
    }
    void cleanupTestCase() { w.reset(); }
    void init() { FakeDialogs::actual().limpiar(); }

    void leeTodasLasCompanias() {
        // The panel is hidden once the read has finished.
        QVERIFY(w->Panel3->isHidden());
        QVERIFY2(w->LResumen->text().contains("3 compañías leídas"),
                 qPrintable(w->LResumen->text()));
        QCOMPARE(w->Paginas->count(), 7);
    }

    void quienPuedeDesdeElArbol() {
        w->Paginas->setCurrentWidget(w->quien);
        // The search text filters the tree, and the option chosen below must stay visible under
        // that filter.
        w->quien->Arbol->EBuscar->setText("Artículos");
        const int o = opcion("COMPRAS", 0);
        // Titles may repeat across the tree, so the item is chosen by the catalogue index kept in
        // Qt::UserRole.
        const QList<QTreeWidgetItem*> items = w->quien->Arbol->TreeView1->findItems(
            catalogo::opciones()[o].titulo, Qt::MatchRecursive);
        QTreeWidgetItem* elegido = nullptr;
        for (QTreeWidgetItem* i : items)
            if (i->data(0, Qt::UserRole).toInt() == o)
                elegido = i;
        QVERIFY(elegido);
        QVERIFY(!elegido->isHidden());
        w->quien->Arbol->TreeView1->setCurrentItem(elegido);
        // Selecting the option fills the who-may list for it.
        QVERIFY(columna(w->quien->quien, "CODIGO").contains("SGV"));
        QVERIFY(w->quien->quien.resumen->text().contains("COMPRAS, opción 0"));
        // By user: every option of SGV, company by company.
        w->quien->RUsuario->setChecked(true);
        w->quien->Usua->setCurrentIndex(w->quien->Usua->findData("SGV"));
        QTest::keyClick(w.get(), Qt::Key_F2);
        QCOMPARE(columna(w->quien->que, "MODULO"), (QStringList{"COMPRAS", "BANCOS"}));
        QCOMPARE(columna(w->quien->porModulo, "COMPANIA"), (QStringList{"002", "002"}));
        // Restores the by-option view.
        w->quien->ROpcion->setChecked(true);
    }

    void matrizYSusOpciones() {
        w->Paginas->setCurrentWidget(w->matriz);
        // Selects 002, the only company where SGV has rights.
        w->matriz->Compania->setCurrentIndex(w->matriz->Compania->findData("002"));
        QVERIFY(w->matriz->matriz.datos->locate({"CODIGO"}, {"SGV"}));
        QCOMPARE(w->matriz->matriz.datos->value("TOTAL").toInt(), 2);
        // Registers what to do when the dialog named fopcionesusuario opens. Return on the grid
        // opens it and Escape closes it, and afterwards no modal widget may remain.
        alAbrirModal("fopcionesusuario", [](QWidget* d) {
            auto* v = static_cast<Tfopcionesusuario*>(d);
            QVERIFY(v->opciones.resumen->text().startsWith("2 de 727 opciones permitidas"));
            QTest::keyClick(v, Qt::Key_Escape);
        });
        QTest::keyClick(w->matriz->matriz.grilla, Qt::Key_Return);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The company's export read back by Python's csv module: a row per user
    // with access and option, with its state.
    void exportarUnaCompania() {
        w->Paginas->setCurrentWidget(w->matriz);
        w->matriz->Compania->setCurrentIndex(w->matriz->Compania->findData("002"));
        QTemporaryDir carpeta;
        const QString archivo = carpeta.filePath("accesos.csv");
        // Queues the save dialog's answer, the file path and 1, for the F3 export.
        FakeDialogs::actual().guardar.enqueue({archivo, 1});
        QTest::keyClick(w.get(), Qt::Key_F3);
        QProcess python;
        // Python reads the file as cp1252 and prints three things: the header's second column, the
        // number of data rows, and how many SGV rows have "Sí" in the eighth column.
        python.start("python3", {"-c",
                                 "import csv,sys\n"
                                 "filas=list(csv.reader(open(sys.argv[1],encoding='cp1252')))\n"
                                 "print(filas[0][1], len(filas)-1, "
                                 "sum(1 for f in filas if f[1]=='SGV' and f[7]=='Sí'))",
                                 archivo});
        // waitForFinished uses Qt's default 30 s limit.
        python.waitForFinished();
        const QStringList salida = QString::fromUtf8(python.readAllStandardOutput()).split(' ');
        QCOMPARE(salida.value(0), QString("Código"));
        int conAcceso = 0;
        for (const EnCompania& en : w->accesos().companias[1].usuarios)
            conAcceso += en.conAcceso() ? 1 : 0;
        // There is one row per user with access and catalogue option. companias[1] is taken as 002
        // here, the company being exported.
        QCOMPARE(salida.value(1).toInt(), conAcceso * int(catalogo::opciones().size()));
        // SGV is allowed exactly its two stored options.
        QCOMPARE(salida.value(2).trimmed().toInt(), 2);
    }

    // F4 on the rules asks before making the console's tables; the rule is
    // defined in its dialog and broken by SGV in 002.
    void reglaNuevaEIncumplimiento() {
        w->Paginas->setCurrentWidget(w->reglas);
        // A yes is queued for the question about making the console's tables.
        FakeDialogs::actual().respuestas.enqueue(true);
        alAbrirModal("fregla", [](QWidget* d) {
            auto* r = static_cast<Tfregla*>(d);
            // A tab pasted into the name is refused, naming the field.
            r->ENombre->setText("Compras\ty pagos");
            static_cast<ArbolOpciones*>(r->Lados->widget(0))->marcar({opcion("COMPRAS", 0)});
            static_cast<ArbolOpciones*>(r->Lados->widget(1))->marcar({opcion("BANCOS", 1)});
            QTest::keyClick(r, Qt::Key_F2);
            // The refused save leaves the dialog open, and the message names the field and the
            // tabulator.
            QVERIFY(r->isVisible());
            QCOMPARE(FakeDialogs::actual().textos().last(),
                     "El campo «Nombre» es de una sola línea y tiene un carácter de control "
                     "(tabulador): un tabulador, un salto de línea u otro que no se ve. Quítelo "
                     "y vuelva a grabar.");
            // A character the database cannot store is refused too, and the message quotes it.
            r->ENombre->setText(QString::fromUtf8("Compras 😀"));
            QTest::keyClick(r, Qt::Key_F2);
            QCOMPARE(FakeDialogs::actual().textos().last(),
                     QString::fromUtf8("El campo «Nombre» tiene «😀», que la base de datos no "
                                       "puede guardar. Quítelo y vuelva a grabar."));
            // A valid name, with both sides marked again before the save that closes the dialog.
            r->ENombre->setText("Compras y pagos");
            static_cast<ArbolOpciones*>(r->Lados->widget(0))->marcar({opcion("COMPRAS", 0)});
            static_cast<ArbolOpciones*>(r->Lados->widget(1))->marcar({opcion("BANCOS", 1)});
            QTest::keyClick(r, Qt::Key_F2);
        });
        // F4 asks first, then opens the rule dialog handled above.
        QTest::keyClick(w.get(), Qt::Key_F4);
        QVERIFY(FakeDialogs::actual().textos().value(0).contains("MANT_REGLAS"));
        QCOMPARE(columna(w->reglas->lista, "NOMBRE"), QStringList{"Compras y pagos"});
        QCOMPARE(columna(w->reglas->lista, "LADOS"), QStringList{"COMPRAS 1 / BANCOS 1"});
        QVERIFY(columna(w->incompatibilidades->usuarios, "CODIGO").contains("SGV"));
        // The users list holds every breach except those shown among administrators.
        QCOMPARE(w->incompatibilidades->usuarios.datos->rowCount(),
                 int(incumplimientos(w->accesos(), w->reglas->reglas()).size()) -
                     w->incompatibilidades->administradores.datos->rowCount());
    }

    // F11 offers the console's index where the companies lack it and, once
    // every one has it, to drop it; nothing changes without a yes.
    void indiceDeLecturaConF11() {
        // Counts index presence in the three companies, whether the index is active or not.
        const auto conIndice = [this] {
            int cuantas = 0;
            for (const char* cia : {"001", "002", "003"})
                cuantas += apoyo::cuenta(ubicacion, QString(cia) + "/contabil.fdb",
                                         "select count(*) from rdb$indices where rdb$index_name "
                                         "= 'MANT_ACCESO_USUARIO_SI'");
            return cuantas;
        };
        FakeDialogs& dialogos = FakeDialogs::actual();
        // No answer is queued, so the offer made here must leave every company without the index.
        QTest::keyClick(w.get(), Qt::Key_F11);
        QVERIFY(dialogos.textos().value(0).startsWith(
            "La lectura de los derechos de cada compañía es más rápida con un índice"));
        QVERIFY(dialogos.textos().value(0).contains(
            "¿Crear el índice MANT_ACCESO_USUARIO_SI en las compañías 001, 002, 003?"));
        QCOMPARE(conIndice(), 0);

        dialogos.limpiar();
        dialogos.respuestas.enqueue(true);
        QTest::keyClick(w.get(), Qt::Key_F11);
        // The second text is the result reported after the yes.
        QCOMPARE(dialogos.textos().value(1),
                 QString("Se creó el índice MANT_ACCESO_USUARIO_SI en las compañías 001, 002, "
                         "003."));
        // The panel is hidden again after the index is made.
        QVERIFY(w->Panel3->isHidden());
        QCOMPARE(conIndice(), 3);

        dialogos.limpiar();
        dialogos.respuestas.enqueue(true);
        QTest::keyClick(w.get(), Qt::Key_F11);
        // With the index in every company, F11 offers to drop it, and the queued yes drops it
        // everywhere.
        QVERIFY(dialogos.textos().value(0).startsWith(
            "Las compañías 001, 002, 003 tienen el índice MANT_ACCESO_USUARIO_SI"));
        QCOMPARE(conIndice(), 0);
    }

    void escCierra() {
        // Escape hides the shared window, so this slot must stay last.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }
};

// A suite administrator who is not the server's, once the console's tables
// exist (made by SYSDBA, granted to nobody): the window shows what this
// login can read and names, in Spanish, what it cannot with the GRANT that
// would allow it.
class TstSeguridadSinPermisos : public QObject {
    Q_OBJECT
    QString ubicacion;

private slots:
    // A server account GERENTE is created, and the console's tables are made as SYSDBA in
    // general.fdb and in each company, with no grant to anyone.
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        apoyo::crearCuenta(ubicacion, "GERENTE", "gerente1");
        auto p = apoyo::sesionAdministrador(ubicacion);
        comun::TablasPropias general("general");
        general.crear(p->orvilex, general.faltan(p->orvilex));
        for (const QString& cia : kCompanias) {
            auto conexion = p->conexionCompania(cia);
            comun::TablasPropias propias("compania");
            propias.crear(*conexion, propias.faltan(*conexion));
        }
    }
    // The server account is removed once the class ends.
    void cleanupTestCase() { apoyo::borrarCuenta(ubicacion, "GERENTE"); }
    void init() { FakeDialogs::actual().limpiar(); }

    void leeLoQuePuedeYNombraLoDemas() {
        QTemporaryDir carpeta;
        Sesion gerente;
        // GERENTE signs in to 001 and the window reads with that login.
        iniciarSesion(gerente, ubicacion, "GERENTE", "gerente1", "001", carpeta.path());
        Tfseguridad w(gerente, nullptr);
        QSignalSpy leido(&w, &Tfseguridad::leido);
        w.show();
        QVERIFY(leido.wait(20000));
        // Opening the window raises no dialog. What cannot be read is reported only in the summary
        // and the pages.
        QCOMPARE(FakeDialogs::actual().textos(), QStringList());
        QCOMPARE(w.LResumen->text(),
                 "6 usuarios de la suite, 3 compañías leídas. GERENTE no puede leer la bitácora "
                 "de cambios (MANT_BITACORA_CABEZA) en la BD general, 001, 002, 003. Para que "
                 "pueda, el dueño de cada base o SYSDBA puede ejecutar en ella: GRANT SELECT ON "
                 "MANT_BITACORA_CABEZA TO GERENTE;");
        // What the suite's tables say is there.
        QVERIFY(w.quien->quien.datos);
        // The rules page names both tables it cannot read, and the GRANT statements that would
        // allow it.
        QVERIFY(w.reglas->lista.resumen->text().startsWith(
            "GERENTE no puede leer las reglas de incompatibilidad (MANT_REGLAS, "
            "MANT_REGLAS_OPCIONES) en la BD general."));
        QVERIFY(w.reglas->lista.resumen->text().endsWith(
            "GRANT SELECT ON MANT_REGLAS TO GERENTE; GRANT SELECT ON MANT_REGLAS_OPCIONES TO "
            "GERENTE;"));
        QVERIFY(w.revisionAccesos->historial.resumen->text().startsWith(
            "GERENTE no puede leer las revisiones firmadas"));
        // The pages' own reads say it in Spanish too.
        const QList<std::pair<QWidget*, Qt::Key>> teclas{{w.bitacoraCambios, Qt::Key_F2},
                                                         {w.revisionAccesos, Qt::Key_F6},
                                                         {w.revisionAccesos, Qt::Key_F2},
                                                         {w.revision, Qt::Key_F9}};
        // Each key is pressed with its page current, so each page runs its own read.
        for (const auto& [pagina, tecla] : teclas) {
            w.Paginas->setCurrentWidget(pagina);
            QTest::keyClick(&w, tecla);
        }
        QVERIFY(!FakeDialogs::actual().textos().isEmpty());
        // QTRY_VERIFY retries until the panel is hidden or its timeout runs out.
        QTRY_VERIFY(w.bitacoraCambios->Panel3->isHidden());
        QCOMPARE(w.bitacoraCambios->LCadena->text(),
                 "GERENTE no puede leer la bitácora de cambios (MANT_BITACORA, "
                 "MANT_BITACORA_CABEZA) en la BD general, la compañía 001, la compañía 002, la "
                 "compañía 003. Para que pueda, el dueño de cada base o SYSDBA puede ejecutar en "
                 "ella: GRANT SELECT ON MANT_BITACORA TO GERENTE; GRANT SELECT ON "
                 "MANT_BITACORA_CABEZA TO GERENTE;");
        // Every dialog raised by those keys gives the same refusal for MANT_REVISIONES.
        for (const QString& texto : FakeDialogs::actual().textos())
            QCOMPARE(texto, "GERENTE no tiene permiso para leer MANT_REVISIONES en esta base. Para "
                            "que lo tenga, el dueño de la base o SYSDBA puede ejecutar en ella: "
                            "GRANT SELECT ON MANT_REVISIONES TO GERENTE;");
    }
};

TEST_CLASS(TstSeguridad)
TEST_CLASS(TstSeguridadSinPermisos)
TEST_CLASS(TstVentanaSeguridad)
#include "tst_seguridad.moc"
