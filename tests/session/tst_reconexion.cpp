// The server restarts while the console is logged in: the next reading
// works on a fresh attachment, a write that could not be sent is said in
// Spanish and what was not committed stays pending for a retry.
#include "platform/data/dataset.h"
#include "platform/secret.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/prctl.h>

using platform::DataSet;

class TstReconexion : public QObject {
    Q_OBJECT
    QTemporaryDir carpeta;
    QString ubicacion;
    std::unique_ptr<Sesion> sesion;

    QString leer(const QString& sql) {
        DataSet datos("CLectura", &sesion->ConMantenim);
        datos.setCommandText(sql);
        datos.open();
        return datos.textAt(0, 0);
    }

private slots:
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        sesion = std::make_unique<Sesion>();
        iniciarSesion(*sesion, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
    }
    void cleanupTestCase() { sesion.reset(); }
    void init() { FakeDialogs::actual().limpiar(); }

    // The password is kept scrambled only: no connection, nor the database
    // object behind it, holds it in clear, and they attach again after a
    // restart all the same. No core file can be written.
    void claveSoloCifrada() {
        for (platform::Connection* c :
             {&sesion->orvilex, &sesion->ConMantenim, &sesion->ConGeneral}) {
            QVERIFY(c->connected());
            QVERIFY(!c->hasParam("password"));
            QCOMPARE(c->database().password(), QString());
        }
        QVERIFY(!sesion->clave_cifrada.contains("gerente"));
        ServidorPrueba::instancia().reiniciar();
        QCOMPARE(leer("select count(*) from sucursales"), QString("3"));
        QCOMPARE(sesion->ConMantenim.database().password(), QString());
        platform::forbidCoreDumps();
        QCOMPARE(prctl(PR_GET_DUMPABLE), 0);
    }

    void lecturasDespuesDeReiniciar() {
        QCOMPARE(leer("select count(*) from sucursales"), QString("3"));
        ServidorPrueba::instancia().reiniciar();
        QCOMPARE(leer("select count(*) from sucursales"), QString("3"));
        ServidorPrueba::instancia().reiniciar();
        QCOMPARE(sesion->configuracion("GENERAL", "GENERAL", "DURACION DE LAS ADVERTENCIAS"),
                 QString("30"));
        QVERIFY(FakeDialogs::actual().mensajes.isEmpty());
    }

    void escrituraNoEnviadaSeDiceYSeReintenta() {
        DataSet orden("CBorrar", &sesion->ConMantenim);
        orden.setCommandText("update sucursales set sucu_telefonos = ? where sucu_id = 1",
                             {QStringLiteral("555-0101")});
        leer("select 1 from rdb$database"); // attached before the restart
        ServidorPrueba::instancia().reiniciar();
        try {
            orden.execute();
            QFAIL("the write went through a lost connection");
        } catch (const platform::DbError& e) {
            QCOMPARE(e.kind(), platform::DbError::Kind::Connection);
            QVERIFY(e.text().startsWith("Se perdió la conexión con el servidor"));
        }
        orden.execute(); // the user tries again: a fresh attachment
        QCOMPARE(leer("select sucu_telefonos from sucursales where sucu_id = 1"),
                 QString("555-0101"));
    }

    // A change is written on a fresh attachment when the server restarted
    // while the console was idle (nothing had been sent); with the server
    // down it is said in Spanish and stays pending for the next try.
    void cambiosPendientesSobrevivenAlCorte() {
        DataSet sucursales("CAgencias", &sesion->ConMantenim);
        sucursales.setTableName("SUCURSALES");
        sucursales.open();
        QStringList informados;
        sucursales.onUpdateError = [&](DataSet&, const platform::DbError& e,
                                       platform::UpdateResponse&) { informados << e.text(); };
        const auto cambiar = [&](const QString& nombre) {
            QVERIFY(sucursales.locate({"SUCU_ID"}, {2}));
            sucursales.edit();
            sucursales.setValue("SUCU_NOMBRE", nombre);
            sucursales.post();
        };
        cambiar("Sucursal reabierta");
        ServidorPrueba::instancia().reiniciar();
        QCOMPARE(sucursales.applyUpdates(0), 0);
        QCOMPARE(leer("select sucu_nombre from sucursales where sucu_id = 2"),
                 QString("Sucursal reabierta"));

        cambiar("Sucursal cerrada");
        ServidorPrueba::instancia().matar();
        QCOMPARE(sucursales.applyUpdates(0), 1);
        ServidorPrueba::instancia().reiniciar();
        QCOMPARE(informados.size(), 1);
        QVERIFY(informados[0].startsWith("Se perdió la conexión con el servidor"));
        QCOMPARE(sucursales.changeCount(), 1);
        QCOMPARE(sucursales.applyUpdates(0), 0);
        QCOMPARE(leer("select sucu_nombre from sucursales where sucu_id = 2"),
                 QString("Sucursal cerrada"));
    }
};

TEST_CLASS(TstReconexion)
#include "tst_reconexion.moc"
