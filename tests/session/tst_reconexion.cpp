// The server restarts while the console is logged in: the next reading
// works on a fresh attachment, a write that could not be sent is said in
// Spanish and what was not committed stays pending for a retry.
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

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

    void cambiosPendientesSobrevivenAlCorte() {
        DataSet sucursales("CAgencias", &sesion->ConMantenim);
        sucursales.setTableName("SUCURSALES");
        sucursales.open();
        QVERIFY(sucursales.locate({"SUCU_ID"}, {2}));
        sucursales.edit();
        sucursales.setValue("SUCU_NOMBRE", "Sucursal reabierta");
        sucursales.post();
        QStringList informados;
        sucursales.onUpdateError = [&](DataSet&, const platform::DbError& e,
                                       platform::UpdateResponse&) { informados << e.text(); };
        ServidorPrueba::instancia().reiniciar();
        QCOMPARE(sucursales.applyUpdates(0), 1);
        QCOMPARE(informados.size(), 1);
        QVERIFY(informados[0].startsWith("Se perdió la conexión con el servidor"));
        QCOMPARE(sucursales.changeCount(), 1);
        QCOMPARE(sucursales.applyUpdates(0), 0);
        QCOMPARE(leer("select sucu_nombre from sucursales where sucu_id = 2"),
                 QString("Sucursal reabierta"));
    }
};

TEST_CLASS(TstReconexion)
#include "tst_reconexion.moc"
