// The user list: deletion on the server and in the databases, and the
// server accounts of all listed users (Alt+F2), against the test server.
#include "apoyo.h"
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/testmain.h"
#include "users/usuarios.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {
// The exact message the second Alt+F2 pass is expected to show for a code whose server account is
// already there.
const QString kYaExiste = QStringLiteral("El usuario que se intenta añadir ya existe en Interbase");

// Moves the list's cursor to the row whose USUA_COD equals the code and returns whether it was
// found, so each test asserts it before pressing a key.
bool seleccionar(Tfusuarios& lista, const QString& codigo) {
    return lista.CUsuarios->locate({QStringLiteral("USUA_COD")}, {codigo});
}

// Collects column 0 of every row in the list's current data, so a test can check whether a code is
// still listed after a deletion or a new read.
QStringList codigos(Tfusuarios& lista) {
    QStringList c;
    for (int r = 0; r < lista.CUsuarios->rowCount(); ++r)
        c << lista.CUsuarios->textAt(r, 0);
    return c;
}

} // namespace

// Alt+F2 on a list of users that have no server account.
class TstCuentasServidor : public QObject {
    Q_OBJECT
    QString ubicacion;
    // One administrator session per test class, made in initTestCase and shared by every test;
    // each test builds its own Tfusuarios over it.
    std::unique_ptr<Sesion> p;
    // One upper-case and one lower-case code, so a single Alt+F2 pass covers both the account that
    // is made and the code that is refused.
    const QStringList nuevos{QStringLiteral("TALTA"), QStringLiteral("talt2")};

private slots:
    void initTestCase() {
        // The two users are inserted only into general.fdb with no server account, which is the
        // state Alt+F2 acts on.
        ubicacion = ServidorPrueba::instancia().crearDatos(true);
        p = apoyo::sesionAdministrador(ubicacion);
        for (const QString& u : nuevos)
            apoyo::sql(
                ubicacion, "general.fdb",
                QStringLiteral("insert into usuario values ('%1', 'Prueba %1', 'N'); commit;")
                    .arg(u));
    }
    // Both codes are removed from the server, although only TALTA is expected to get an account.
    void cleanupTestCase() {
        for (const QString& u : nuevos)
            apoyo::borrarCuenta(ubicacion, u);
    }
    // Recorded messages are cleared so each test's comparisons see only its own dialogs.
    void init() { FakeDialogs::actual().limpiar(); }

    // With the client library unavailable, Alt+F2 must show exactly one error and create no
    // account.
    void sinLibreriaLoDice() {
        Tfusuarios lista(*p, nullptr);
        apoyo::sinLibreriaCliente([&] { QTest::keyClick(&lista, Qt::Key_F2, Qt::AltModifier); });
        QCOMPARE(FakeDialogs::actual().mensajes.size(), 1);
        QCOMPARE(FakeDialogs::actual().mensajes[0].icono, platform::Dialogs::Icon::Error);
        QVERIFY(FakeDialogs::actual().mensajes[0].texto.contains("No se pudo cargar"));
        QVERIFY(!apoyo::cuentaExiste(ubicacion, "TALTA"));
    }

    // F2 alone and Ctrl+F2 are both ignored; TALTA still having no account shows neither started a
    // pass.
    void f2SinAltNoHaceNada() {
        Tfusuarios lista(*p, nullptr);
        QTest::keyClick(&lista, Qt::Key_F2);
        QTest::keyClick(&lista, Qt::Key_F2, Qt::ControlModifier);
        QVERIFY(!apoyo::cuentaExiste(ubicacion, "TALTA"));
    }

    // Each account gets its code, as stored, as password; a second pass
    // is refused once per user. A lower-case code is not its account's
    // name: no account is made for it, and it is said.
    void creaCuentasYDespuesDiceQueExisten() {
        const QString minusculas =
            "El código «talt2» no es el nombre de su cuenta del servidor: el servidor lo toma "
            "por TALT2. No se hizo ningún cambio en el servidor.";
        Tfusuarios lista(*p, nullptr);
        QTest::keyClick(&lista, Qt::Key_F2, Qt::AltModifier);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList({minusculas}));
        // Logging in as TALTA with TALTA as password proves the password is the code as stored.
        QVERIFY(apoyo::entra(ubicacion, "TALTA", "TALTA"));
        QVERIFY(!apoyo::cuentaExiste(ubicacion, "TALT2"));
        // The pass walks the whole list, which leaves the cursor past the last row.
        QVERIFY(lista.CUsuarios->eof());

        FakeDialogs::actual().limpiar();
        // Adding Shift still runs the pass; the expected texts are in list order: the "already
        // exists" message for TALTA, then the lower-case message again for talt2.
        QTest::keyClick(&lista, Qt::Key_F2, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList({kYaExiste, minusculas}));
    }
};

// F3: the server account first, then the four rows.
class TstBorrarUsuario : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Sesion> p;

    // Makes three rows in general.fdb (usuario plus two compania_usuario) and three in each
    // company (usuario plus two acceso_usuario), so both counters below give 3 until something is
    // deleted.
    void crearFilas(const QString& codigo) {
        apoyo::sql(ubicacion, "general.fdb",
                   QStringLiteral("insert into usuario values ('%1', 'Nombre %1', 'N');"
                                  "insert into compania_usuario values ('001', '%1');"
                                  "insert into compania_usuario values ('002', '%1'); commit;")
                       .arg(codigo));
        for (const char* cia : {"001/contabil.fdb", "002/contabil.fdb"})
            apoyo::sql(ubicacion, cia,
                       QStringLiteral("insert into usuario (user_cod) values ('%1');"
                                      "insert into acceso_usuario values ('%1', 'CAJA', 0, 'S');"
                                      "insert into acceso_usuario values ('%1', 'CAJA', 1, 'N');"
                                      "commit;")
                           .arg(codigo));
    }
    // Adds the two counts in one select from rdb$database, which returns a single row, so 0 means
    // the user's general rows are all gone.
    int filasGenerales(const QString& codigo) {
        return apoyo::cuenta(
            ubicacion, "general.fdb",
            QStringLiteral("select (select count(*) from usuario where usua_cod = '%1') + "
                           "(select count(*) from compania_usuario where usua_cod = '%1') "
                           "from rdb$database")
                .arg(codigo));
    }
    // The same count for one company's database, where the column is user_cod rather than
    // usua_cod.
    int filasCompania(const QString& cia, const QString& codigo) {
        return apoyo::cuenta(
            ubicacion, cia + "/contabil.fdb",
            QStringLiteral("select (select count(*) from usuario where user_cod = '%1') + "
                           "(select count(*) from acceso_usuario where user_cod = '%1') "
                           "from rdb$database")
                .arg(codigo));
    }

private slots:
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        p = apoyo::sesionAdministrador(ubicacion);
        // A mixed-case SysDba row is added so the data rows can try both spellings of the server
        // administrator.
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('SysDba', 'Otro administrador', 'S'); commit;");
    }
    void cleanupTestCase() { apoyo::borrarCuenta(ubicacion, "TBORRA"); }
    void init() {
        FakeDialogs::actual().limpiar();
        // Clearing queued answers keeps a yes left unused by one test from being taken by the
        // next.
        FakeDialogs::actual().respuestas.clear();
    }

    void administradorDelServidorNoSeBorra_data() {
        QTest::addColumn<QString>("codigo");
        QTest::newRow("mayusculas") << "SYSDBA";
        QTest::newRow("mezcla") << "SysDba";
    }
    void administradorDelServidorNoSeBorra() {
        QFETCH(QString, codigo);
        Tfusuarios lista(*p, nullptr);
        QVERIFY(seleccionar(lista, codigo));
        // A yes is queued, yet the only text is the refusal, so no confirmation is asked for the
        // administrator.
        FakeDialogs::actual().respuestas.enqueue(true);
        QTest::keyClick(&lista, Qt::Key_F3);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList("No se puede eliminar el usuario administrador de la base de datos."));
        QVERIFY(codigos(lista).contains(codigo));
    }

    void respuestaNoNoCambiaNada() {
        crearFilas("TNO");
        // The account gets its own password; only its existence is checked afterwards.
        apoyo::crearCuenta(ubicacion, "TNO", "tno");
        Tfusuarios lista(*p, nullptr);
        QVERIFY(seleccionar(lista, "TNO"));
        FakeDialogs::actual().respuestas.enqueue(false);
        QTest::keyClick(&lista, Qt::Key_F3);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList("Esta seguro de borrar el usuario Nombre TNO?."));
        QVERIFY(apoyo::cuentaExiste(ubicacion, "TNO"));
        // 3 is the usuario row plus the two compania_usuario rows, all left untouched by the "no"
        // answer.
        QCOMPARE(filasGenerales("TNO"), 3);
        QVERIFY(lista.Panel3->isHidden());
        apoyo::borrarCuenta(ubicacion, "TNO");
    }

    // Grants go in every company; the company rows only in the working one;
    // rows kept under a lower-case code are not matched.
    void borraCuentaYFilas() {
        crearFilas("TBORRA");
        // The lower-case copy has the same rows, so the counts below show that matching is by the
        // exact code.
        crearFilas("tborra");
        apoyo::crearCuenta(ubicacion, "TBORRA", "tborra");
        Tfusuarios lista(*p, nullptr);
        QVERIFY(seleccionar(lista, "TBORRA"));
        FakeDialogs::actual().respuestas.enqueue(true);
        QTest::keyClick(&lista, Qt::Key_F3);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList("Esta seguro de borrar el usuario Nombre TBORRA?."));
        QVERIFY(!apoyo::cuentaExiste(ubicacion, "TBORRA"));
        QCOMPARE(filasGenerales("TBORRA"), 0);
        // Company 001 goes from 3 rows to 0 while company 002 keeps all 3.
        QCOMPARE(filasCompania("001", "TBORRA"), 0);
        QCOMPARE(filasCompania("002", "TBORRA"), 3);
        // The lower-case code still has its 3 rows in general.fdb and in company 001.
        QCOMPARE(filasGenerales("tborra"), 3);
        QCOMPARE(filasCompania("001", "tborra"), 3);
        QVERIFY(!codigos(lista).contains("TBORRA"));
        QVERIFY(lista.Panel3->isHidden());
    }

    // A code longer than the company's columns (allowed in the general
    // database) has no company rows: it is deleted all the same.
    void codigoLargoSeBorraDelTodo() {
        // An 11-character code with only general rows and one compania_usuario row, and no company
        // rows.
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('TLARGO12345', 'Código largo', 'N');"
                   "insert into compania_usuario values ('001', 'TLARGO12345'); commit;");
        apoyo::crearCuenta(ubicacion, "TLARGO12345", "tlargo");
        Tfusuarios lista(*p, nullptr);
        QVERIFY(seleccionar(lista, "TLARGO12345"));
        FakeDialogs::actual().respuestas.enqueue(true);
        QTest::keyClick(&lista, Qt::Key_F3);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList("Esta seguro de borrar el usuario Código largo?."));
        QVERIFY(!apoyo::cuentaExiste(ubicacion, "TLARGO12345"));
        // 0 here covers both the usuario row and the compania_usuario row for 001.
        QCOMPARE(filasGenerales("TLARGO12345"), 0);
    }

    // An account that is already gone counts as deleted: the rows go too,
    // so a deletion cut short after the account can be finished.
    void cuentaInexistenteBorraSusFilas() {
        // No account is created for TNOCTA, so the server account is missing from the start.
        crearFilas("TNOCTA");
        Tfusuarios lista(*p, nullptr);
        QVERIFY(seleccionar(lista, "TNOCTA"));
        FakeDialogs::actual().respuestas.enqueue(true);
        QTest::keyClick(&lista, Qt::Key_F3);
        // The last text is compared because the confirmation question comes first.
        QCOMPARE(FakeDialogs::actual().textos().last(),
                 "La cuenta del servidor de TNOCTA ya no existía; se borraron sus filas en la "
                 "compañía 001 y en la BD general.");
        QCOMPARE(filasGenerales("TNOCTA"), 0);
        QCOMPARE(filasCompania("001", "TNOCTA"), 0);
        QVERIFY(!codigos(lista).contains("TNOCTA"));
    }

    void sinLibreriaNoBorraNadaYLoDice() {
        crearFilas("TSINLIB");
        Tfusuarios lista(*p, nullptr);
        QVERIFY(seleccionar(lista, "TSINLIB"));
        FakeDialogs::actual().respuestas.enqueue(true);
        // The library is missing only while F3 is handled; the confirmation is still answered with
        // yes.
        apoyo::sinLibreriaCliente([&] { QTest::keyClick(&lista, Qt::Key_F3); });
        QCOMPARE(FakeDialogs::actual().mensajes.last().icono, platform::Dialogs::Icon::Error);
        QVERIFY(FakeDialogs::actual().textos().last().contains("No se pudo cargar"));
        // All 3 general rows remain, so no row is deleted when the server step cannot run.
        QCOMPARE(filasGenerales("TSINLIB"), 3);
    }

    // The list is read when the window is made, not again on its first
    // activation, and again each time it comes back from another window (a
    // dialog opened from it may have changed the users).
    void leeDeNuevoAlVolverDeOtraVentana() {
        Tfusuarios lista(*p, nullptr);
        // The row is inserted after the window has read the list, so it can only appear through a
        // later read.
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('TVUELVE', 'Vuelve', 'N'); commit;");
        lista.show();
        QApplication::setActiveWindow(&lista);
        QTRY_VERIFY(lista.isActiveWindow());
        // The first activation does not read again, so the new code is still missing.
        QVERIFY(!codigos(lista).contains("TVUELVE"));

        QWidget otra;
        otra.show();
        QApplication::setActiveWindow(&otra);
        // The window has to lose activation first; the next activation is the one that reads the
        // list again.
        QTRY_VERIFY(!lista.isActiveWindow());
        QApplication::setActiveWindow(&lista);
        QTRY_VERIFY(lista.isActiveWindow());
        QVERIFY(codigos(lista).contains("TVUELVE"));
    }

    void teclasConModificadorNoHacenNada() {
        Tfusuarios lista(*p, nullptr);
        // GERENTE must be in the data from crearDatos; the assertion fails early if it is not.
        QVERIFY(seleccionar(lista, "GERENTE"));
        // Shift, Ctrl and Alt with F3 are each tried; not even the confirmation question may
        // appear.
        for (auto mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
            QTest::keyClick(&lista, Qt::Key_F3, mod);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList());
    }
};

TEST_CLASS(TstCuentasServidor)
TEST_CLASS(TstBorrarUsuario)
#include "tst_usuarios.moc"
