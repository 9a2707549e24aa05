// The new-user and change dialogs, against the test server.
#include "apoyo.h"
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/testmain.h"
#include "users/modusuario.h"
#include "users/nvousuario.h"
#include "users/usuarios.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
// Reads the row for a code as "name|flag", e.g. "Ana Pérez|N"; coalesce turns a null flag into an
// empty string. When no row matches, value(0) on the empty list gives an empty QString, which
// later tests compare against to prove nothing was stored.
QString fila(const QString& ubicacion, const QString& codigo) {
    return apoyo::valores(ubicacion, "general.fdb",
                          QStringLiteral("select usua_nombre || '|' || coalesce(usua_admin, '') "
                                         "from usuario where usua_cod = '%1'")
                              .arg(codigo))
        .value(0);
}
} // namespace

// Drives the new-user dialog only by keys and clicks, against one data location made once for the
// class. Rows are never deleted, so each test stores under its own code (TNUEVO1 to TNUEVO4X,
// TLISTA) to keep the tests from colliding.
class TstNuevoUsuario : public QObject {
    Q_OBJECT
    QString ubicacion;
    // The administrator session that every dialog in the class is built on; it lives as long as
    // the test object.
    std::unique_ptr<Sesion> p;

private slots:
    // The data location must exist before the session can be opened on it, hence this order.
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        p = apoyo::sesionAdministrador(ubicacion);
    }
    // Empties the fake dialog log so textos() holds only this test's messages; without it, the
    // exact QStringList comparisons would also see earlier tests' messages.
    void init() { FakeDialogs::actual().limpiar(); }

    // tecleado is what is typed and codigo is what must be stored: "tnuevo3" is stored as TNUEVO3,
    // and the ten typed characters "TNUEVO4XYZ" are stored as their first eight, TNUEVO4X.
    void guardaLaFila_data() {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<bool>("administrador");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("normal") << "TNUEVO1" << false << "TNUEVO1"
                                << "Ana Pérez|N";
        QTest::newRow("administrador") << "TNUEVO2" << true << "TNUEVO2"
                                       << "Ana Pérez|S";
        QTest::newRow("minusculas") << "tnuevo3" << false << "TNUEVO3"
                                    << "Ana Pérez|N";
        QTest::newRow("ocho caracteres") << "TNUEVO4XYZ" << false << "TNUEVO4X"
                                         << "Ana Pérez|N";
    }
    void guardaLaFila() {
        QFETCH(QString, tecleado);
        QFETCH(bool, administrador);
        QFETCH(QString, codigo);
        QFETCH(QString, esperado);
        Tfnvousuario d(*p, nullptr);
        d.show();
        apoyo::teclear(d.DBEdit1, tecleado);
        apoyo::teclear(d.DBEdit2, "Ana Pérez");
        // The box starts unchecked (the "normal" row saves 'N' without a click), so one click
        // gives 'S'.
        if (administrador)
            QTest::mouseClick(d.DBCheckBox1, Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_F2);
        // A successful save shows no message at all, not even a confirmation.
        QCOMPARE(FakeDialogs::actual().textos(), QStringList());
        QVERIFY(!d.isVisible());
        QCOMPARE(fila(ubicacion, codigo), esperado);
    }

    // A name of the 60 characters the field holds shows whole; the dialog
    // keeps its size.
    void nombreLargoSeVeEntero() {
        Tfnvousuario d(*p, nullptr);
        d.show();
        // Taken after show(), so the comparison is against the laid-out size.
        const QSize antes = d.size();
        const QString nombre("María Fernanda Castañeda de la Torre y Villavicencio Ruiz Gó");
        // Pins the literal at exactly 60 characters, so the test really uses the full width of the
        // field.
        QCOMPARE(nombre.size(), 60);
        apoyo::teclear(d.DBEdit2, nombre);
        // Requires the box to be at least 8 pixels wider than the text's advance, so no character
        // is clipped.
        QVERIFY(d.DBEdit2->width() >= d.DBEdit2->fontMetrics().horizontalAdvance(nombre) + 8);
        QCOMPARE(d.size(), antes);
    }

    // A name the database cannot hold is refused in Spanish before it is
    // sent, naming the field; the dialog stays open with what was typed.
    // (The box takes no more characters than the column holds.)
    void nombreQueNoCabe_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("aviso");
        const QString noCabe = QStringLiteral("El campo «Nombre» no admite el carácter «%1»: la "
                                              "base de datos no puede guardarlo. Corríjalo y "
                                              "vuelva a grabar.");
        // Each row's warning is the template filled with that row's own character, so the message
        // must name the exact character that was refused.
        QTest::newRow("emoji") << QString::fromUtf8("Ana 😀 Pérez") << noCabe.arg("😀");
        QTest::newRow("chino") << QString::fromUtf8("Ana 王") << noCabe.arg("王");
    }
    void nombreQueNoCabe() {
        QFETCH(QString, nombre);
        QFETCH(QString, aviso);
        Tfnvousuario d(*p, nullptr);
        d.show();
        apoyo::teclear(d.DBEdit1, "TNOCABE");
        apoyo::teclear(d.DBEdit2, nombre);
        QTest::keyClick(&d, Qt::Key_F2);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList(aviso));
        QVERIFY(d.isVisible());
        // The typed name is kept so the user can correct it rather than retype it.
        QCOMPARE(d.DBEdit2->text(), nombre);
        // An empty result shows that no TNOCABE row reached the database.
        QCOMPARE(fila(ubicacion, "TNOCABE"), QString());
    }

    // A tab, a bell or a line break pasted into a one-line field is
    // refused, naming the field; nothing is stored.
    void nombreConCaracterDeControl_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("cual");
        QTest::newRow("tabulador") << "Ana\tPérez"
                                   << "tabulador";
        // '\a' is character 7; with no name of its own, the message gives it as "código 7".
        QTest::newRow("campana") << "Ana\aPérez"
                                 << "código 7";
        QTest::newRow("salto de línea") << "Ana\nPérez"
                                        << "salto de línea";
    }
    void nombreConCaracterDeControl() {
        QFETCH(QString, nombre);
        QFETCH(QString, cual);
        Tfnvousuario d(*p, nullptr);
        d.show();
        apoyo::teclear(d.DBEdit1, "TCONTROL");
        // The name is put in with insert(), as a paste would, because typing Tab or Enter as keys
        // would not leave those characters in the box.
        d.DBEdit2->setFocus();
        d.DBEdit2->insert(nombre);
        QTest::keyClick(&d, Qt::Key_F2);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList(QStringLiteral("El campo «Nombre» es de una sola línea y tiene un "
                                            "carácter de control (%1): un tabulador, un salto de "
                                            "línea u otro que no se ve. Quítelo y vuelva a "
                                            "grabar.")
                                 .arg(cual)));
        QVERIFY(d.isVisible());
        QCOMPARE(fila(ubicacion, "TCONTROL"), QString());
    }

    // With no code typed, the message pins the exact list of missing fields; Escape then closes
    // the dialog, and the count of 0 shows that Escape stored nothing.
    void sinCodigoPideElCampo() {
        Tfnvousuario d(*p, nullptr);
        d.show();
        apoyo::teclear(d.DBEdit2, "Sin código");
        QTest::keyClick(&d, Qt::Key_F2);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList("Los campos USUA_COD,  son obligatorios."));
        QVERIFY(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(apoyo::cuenta(ubicacion, "general.fdb",
                               "select count(*) from usuario where usua_nombre = 'Sin código'"),
                 0);
    }

    // GERENTE already exists in the data set; the existing row's name and 'S' flag must survive
    // the attempt to store "Otro" under the same code.
    void codigoRepetidoDiceQueExiste() {
        Tfnvousuario d(*p, nullptr);
        d.show();
        apoyo::teclear(d.DBEdit1, "GERENTE");
        apoyo::teclear(d.DBEdit2, "Otro");
        QTest::keyClick(&d, Qt::Key_F2);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList("Ya existe el registro en la tabla Usuario"));
        QCOMPARE(fila(ubicacion, "GERENTE"), "Álvaro Peña Quiñónez|S");
    }

    // F5 in the list opens the dialog; the list shows the new user after it.
    void desdeLaLista() {
        Tfusuarios lista(*p, nullptr);
        lista.show();
        // The handler is set up before F5 is pressed, so it acts on the dialog that key opens;
        // only a code is typed, and that is enough to save.
        alAbrirModal("fnvousuario", [](QWidget* w) {
            auto* d = static_cast<Tfnvousuario*>(w);
            apoyo::teclear(d->DBEdit1, "TLISTA");
            QTest::keyClick(d, Qt::Key_F2);
        });
        QTest::keyClick(&lista, Qt::Key_F5);
        // locate succeeds only if the list was reloaded after the dialog closed.
        QVERIFY(lista.CUsuarios->locate({"USUA_COD"}, {"TLISTA"}));
    }
};

// Covers the change dialog: the name, the admin flag and, when both password boxes agree, the
// server account's password.
class TstCambiarUsuario : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Sesion> p;

    // Returned as unique_ptr, so the dialog is destroyed when the test ends, even if a QCOMPARE
    // returns early.
    std::unique_ptr<Tfmodusuario> abrir(const QString& codigo) {
        auto d = std::make_unique<Tfmodusuario>(*p, nullptr, codigo);
        d->show();
        return d;
    }
    // Every row starts as "Antes|N". A server account is made only when a password is given, so
    // TPANEL and TSINCTA have a row but no account.
    void nuevo(const QString& codigo, const QString& clave = {}) {
        apoyo::sql(
            ubicacion, "general.fdb",
            QStringLiteral("insert into usuario values ('%1', 'Antes', 'N'); commit;").arg(codigo));
        if (!clave.isEmpty())
            apoyo::crearCuenta(ubicacion, codigo, clave);
    }
    void cambiarNombreYBandera(Tfmodusuario& d) {
        // Selecting everything first makes the typed text replace "Antes"; the click turns N into
        // S, so a saved change reads "Después|S".
        d.DBEdit2->selectAll();
        apoyo::teclear(d.DBEdit2, "Después");
        QTest::mouseClick(d.DBCheckBox1, Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        p = apoyo::sesionAdministrador(ubicacion);
    }
    // Removes the accounts that nuevo made with a password; TLARGA is removed inside its own test,
    // and TPANEL and TSINCTA never had one.
    void cleanupTestCase() {
        for (const char* u : {"TCLAVE", "TDIF", "TMEDIA", "TSINLIB"})
            apoyo::borrarCuenta(ubicacion, u);
    }
    void init() { FakeDialogs::actual().limpiar(); }

    void clavesIgualesCambianClaveYFila() {
        nuevo("TCLAVE", "vieja");
        auto d = abrir("TCLAVE");
        cambiarNombreYBandera(*d);
        apoyo::teclear(d->Clave, "Nueva1");
        apoyo::teclear(d->Confirma, "Nueva1");
        QTest::keyClick(d.get(), Qt::Key_F2);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList());
        QVERIFY(!d->isVisible());
        // The new password logs in and the old one no longer does, so the account really was
        // changed.
        QVERIFY(apoyo::entra(ubicacion, "TCLAVE", "Nueva1"));
        QVERIFY(!apoyo::entra(ubicacion, "TCLAVE", "vieja"));
        QCOMPARE(fila(ubicacion, "TCLAVE"), "Después|S");
    }

    // A password longer than 8 characters reaches the server whole.
    void claveLargaEntera() {
        nuevo("TLARGA", "vieja");
        auto d = abrir("TLARGA");
        apoyo::teclear(d->Clave, "NuevaClave-G4xyz");
        apoyo::teclear(d->Confirma, "NuevaClave-G4xyz");
        QTest::keyClick(d.get(), Qt::Key_F2);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList());
        QVERIFY(apoyo::entra(ubicacion, "TLARGA", "NuevaClave-G4xyz"));
        // Logging in fails with the first eight characters alone, which shows the password was not
        // cut to eight.
        QVERIFY(!apoyo::entra(ubicacion, "TLARGA", "NuevaCla"));
        apoyo::borrarCuenta(ubicacion, "TLARGA");
    }

    // The status panel floats over the dialog: showing it moves nothing.
    void panelDeEstadoNoCambiaElTamano() {
        nuevo("TPANEL");
        auto d = abrir("TPANEL");
        const QSize antes = d->size();
        const QPoint nombre = d->DBEdit2->pos();
        d->Panel3->show();
        // Lets queued layout work run before comparing, so a deferred resize or move would be
        // seen.
        QCoreApplication::processEvents();
        QCOMPARE(d->size(), antes);
        QCOMPARE(d->DBEdit2->pos(), nombre);
        d->Panel3->hide();
        QCoreApplication::processEvents();
        QCOMPARE(d->size(), antes);
    }

    void clavesDistintasNoCambianNada() {
        nuevo("TDIF", "vieja");
        auto d = abrir("TDIF");
        cambiarNombreYBandera(*d);
        apoyo::teclear(d->Clave, "Nueva1");
        apoyo::teclear(d->Confirma, "Nueva2");
        QTest::keyClick(d.get(), Qt::Key_F2);
        QCOMPARE(
            FakeDialogs::actual().textos(),
            QStringList("La nueva clave y la confirmación son diferentes. Intente nuevamente."));
        QVERIFY(d->isVisible());
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        // The password was not changed, and the name and flag edits were dropped along with it.
        QVERIFY(apoyo::entra(ubicacion, "TDIF", "vieja"));
        QCOMPARE(fila(ubicacion, "TDIF"), "Antes|N");
    }

    void sinConfirmacionSoloGuardaLaFila() {
        nuevo("TMEDIA", "vieja");
        auto d = abrir("TMEDIA");
        cambiarNombreYBandera(*d);
        apoyo::teclear(d->Clave, "Nueva1");
        // With the confirmation left empty, the password is skipped with no message, yet the name
        // and flag are still saved.
        QTest::keyClick(d.get(), Qt::Key_F2);
        QVERIFY(!d->isVisible());
        QVERIFY(apoyo::entra(ubicacion, "TMEDIA", "vieja"));
        QCOMPARE(fila(ubicacion, "TMEDIA"), "Después|S");
    }

    void sinCuentaDescartaLosCambios() {
        nuevo("TSINCTA");
        auto d = abrir("TSINCTA");
        cambiarNombreYBandera(*d);
        apoyo::teclear(d->Clave, "Nueva1");
        apoyo::teclear(d->Confirma, "Nueva1");
        QTest::keyClick(d.get(), Qt::Key_F2);
        // The passwords match but the code has no account: the dialog closes, and the row keeps
        // "Antes|N", so the name and flag are discarded as well.
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList("El usuario no existe en la base de datos de seguridad"));
        QVERIFY(!d->isVisible());
        QCOMPARE(fila(ubicacion, "TSINCTA"), "Antes|N");
    }

    void sinLibreriaNoGuardaYLoDice() {
        nuevo("TSINLIB", "vieja");
        auto d = abrir("TSINLIB");
        cambiarNombreYBandera(*d);
        apoyo::teclear(d->Clave, "Nueva1");
        apoyo::teclear(d->Confirma, "Nueva1");
        // Only the F2 press runs without the client library; exactly one message, with the error
        // icon, must be shown.
        apoyo::sinLibreriaCliente([&] { QTest::keyClick(d.get(), Qt::Key_F2); });
        QCOMPARE(FakeDialogs::actual().mensajes.size(), 1);
        QCOMPARE(FakeDialogs::actual().mensajes[0].icono, platform::Dialogs::Icon::Error);
        QVERIFY(!d->isVisible());
        QCOMPARE(fila(ubicacion, "TSINLIB"), "Antes|N");
        QVERIFY(apoyo::entra(ubicacion, "TSINLIB", "vieja"));
    }

    void administradorDelServidorConservaLaBandera() {
        // For SYSDBA the admin flag is shown checked and cannot be changed, but the name stays
        // editable.
        auto d = abrir("SYSDBA");
        QVERIFY(!d->DBCheckBox1->isEnabled());
        QVERIFY(d->DBCheckBox1->isChecked());
        QVERIFY(d->DBEdit2->isEnabled());
    }

    // No row for the code: nothing is shown or changed, the dialog says so
    // and closes.
    void sinFilaNoTocaOtroUsuario() {
        // Snapshot of another user's row, to prove that opening a missing code does not read or
        // write someone else's row.
        const QString antes = fila(ubicacion, "CAJERO");
        auto d = abrir("NOEXISTE");
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList("No se encontró el usuario NOEXISTE en la base de datos general."));
        QVERIFY(d->DBEdit2->text().isEmpty());
        // Polls, because the dialog may close only once events are processed rather than inside
        // its constructor.
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(fila(ubicacion, "CAJERO"), antes);
    }

    // F4 in the list hands the code over in upper case.
    void desdeLaLista() {
        Tfusuarios lista(*p, nullptr);
        lista.show();
        QVERIFY(lista.CUsuarios->locate({"USUA_COD"}, {"VENDE01"}));
        QString mostrado, usuario;
        alAbrirModal("fmodusuario", [&](QWidget* w) {
            auto* d = static_cast<Tfmodusuario*>(w);
            mostrado = d->DBEdit1->text();
            usuario = d->usuario();
            // Escape closes the dialog from inside the handler, so the F4 press can return and the
            // checks can run.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(&lista, Qt::Key_F4);
        QCOMPARE(mostrado, "VENDE01");
        QCOMPARE(usuario, "VENDE01");
    }
};

// Both classes are run from this file; each one makes its own data location in its initTestCase.
TEST_CLASS(TstNuevoUsuario)
TEST_CLASS(TstCambiarUsuario)
#include "tst_dialogosusuario.moc"
