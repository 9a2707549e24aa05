// A DataSet's own read of a result: every value exact.
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "support/servidor.h"
#include "support/testmain.h"

#include <QTest>

using platform::Connection;
using platform::DataSet;

class TstLecturaExacta : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Connection> conexion;

private slots:
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        conexion = std::make_unique<Connection>(QStringLiteral("lotes"));
        conexion->setParam("Database", ServidorPrueba::ruta(ubicacion, "001/contabil.fdb"));
        conexion->setParam("User_Name", "GERENTE");
        conexion->setParam("password", "gerente");
    }
    void cleanupTestCase() { conexion.reset(); }

    // The fast paths of the read keep every value exact.
    void valoresLeidosExactos() {
        DataSet datos("C", conexion.get());
        datos.setCommandText(
            "select cast(-1234.56 as numeric(15,2)) a, cast(-0.05 as numeric(15,2)) b, "
            "cast(123456789012.34 as numeric(18,2)) c, cast(7 as numeric(9,3)) d, "
            "cast('2026-03-01 13:45:30.123' as timestamp) e, cast('ab' as char(5)) f, "
            "cast('Ñandú ñ €' as varchar(20)) g, cast(null as numeric(15,2)) h, "
            "cast('1899-12-30 00:00:00' as timestamp) i from rdb$database");
        datos.open();
        QCOMPARE(datos.scaledAt(0, 0), Q_INT64_C(-123456));
        QCOMPARE(datos.textAt(0, 0), QString("-1234.56"));
        QCOMPARE(datos.scaledAt(0, 1), Q_INT64_C(-5));
        QCOMPARE(datos.textAt(0, 2), QString("123456789012.34"));
        QCOMPARE(datos.textAt(0, 3), QString("7.000"));
        QCOMPARE(datos.valueAt(0, 4).toDateTime(),
                 QDateTime(QDate(2026, 3, 1), QTime(13, 45, 30, 123)));
        QCOMPARE(datos.textAt(0, 5), QString("ab"));
        QCOMPARE(datos.textAt(0, 6), QString("Ñandú ñ €"));
        QVERIFY(datos.isNullAt(0, 7));
        QCOMPARE(datos.valueAt(0, 8).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    }

    // Columns named alike (constants, the same column of two tables) each
    // keep their own values, whether the fields come from the result or are
    // declared.
    void columnasDelMismoNombre() {
        const QString sql =
            QStringLiteral("select 'uno', 'dos', u.usua_cod, v.usua_cod from usuario u "
                           "join usuario v on v.usua_cod = 'CAJERO' where u.usua_cod = 'GERENTE'");
        Connection general(QStringLiteral("general"));
        general.setParam("Database", ServidorPrueba::ruta(ubicacion, "general.fdb"));
        general.setParam("User_Name", "GERENTE");
        general.setParam("password", "gerente");
        DataSet leidos("C", &general);
        leidos.setCommandText(sql);
        leidos.open();
        QCOMPARE(leidos.fieldCount(), 4);
        const QStringList esperados{"uno", "dos", "GERENTE", "CAJERO"};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(leidos.textAt(0, c), esperados[c]);
        DataSet declarados("D", &general);
        declarados.setCommandText(sql);
        declarados.setFields({{"CONSTANT", platform::FieldKind::String, 3},
                              {"CONSTANT", platform::FieldKind::String, 3},
                              {"USUA_COD", platform::FieldKind::String, 12},
                              {"USUA_COD", platform::FieldKind::String, 12}});
        declarados.open();
        for (int c = 0; c < 4; ++c)
            QCOMPARE(declarados.textAt(0, c), esperados[c]);
    }
};

TEST_CLASS(TstLecturaExacta)
#include "tst_lecturaexacta.moc"
