// Reading in the background against the real server: the rows reach the
// data set in blocks while the statement runs in a worker thread, the
// cancel stops the statement on the server, and the values read through
// the client library's fetch are those the driver gives.
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/queryreader.h"
#include "support/corte.h"
#include "support/servidor.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace platform;

namespace {
constexpr int kFilas = 30000;
constexpr int kMezcla = 3000;
// Minutes of server work before its first row.
const char* kLarga = "select count(*) from numeros a cross join numeros b cross join numeros c";

using Outcome = QueryReader::Outcome;
} // namespace

class TstLecturaFondo : public QObject {
    Q_OBJECT
    QString base;
    std::unique_ptr<Connection> conexion;
    std::unique_ptr<Connection> monitor; // SYSDBA sees every attachment's statements

    // Runs the reader's statement to its end; the outcome and the error.
    static std::pair<Outcome, QString> leer(QueryReader& lector, int limite = 2000000) {
        QSignalSpy fin(&lector, &QueryReader::finished);
        lector.start(limite);
        if (!fin.wait(60000))
            return {Outcome::Failed, QStringLiteral("sin fin")};
        return {fin[0][0].value<Outcome>(), fin[0][1].toString()};
    }

    // Statements of the test's user still running on the server.
    int enCurso(const QString& texto) {
        QSqlQuery q(monitor->database());
        q.exec(QStringLiteral("select count(*) from mon$statements where mon$state = 1 and "
                              "mon$attachment_id <> current_connection and "
                              "mon$sql_text containing '%1'")
                   .arg(texto));
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase() {
        base = ServidorPrueba::instancia().baseConScript(
            QStringLiteral(
                "create table numeros (id integer, nombre varchar(30), valor numeric(18,2));\n"
                "commit;\n") +
            insertarFilas(QStringLiteral("numeros"), kFilas,
                          QStringLiteral(":i, 'Fila ' || :i, :i * 1.25")) +
            QStringLiteral(
                "create table tipos (c_int integer, c_small smallint, c_big bigint, "
                "c_num numeric(18,4), c_dec decimal(9,2), c_dbl double precision, c_flt float, "
                "c_date date, c_time time, c_ts timestamp, c_char char(6), "
                "c_vchar varchar(20), c_bool boolean);\ncommit;\n"
                "insert into tipos values (-2147483648, -32768, -9223372036854775807, "
                "-92233720368547.5808, -9999999.99, -1.5e300, 3.25, '0001-01-01', '00:00:00.0001', "
                "'1858-11-16 23:59:59.999', 'Ñu', 'Canción €', false);\n"
                "insert into tipos values (2147483647, 32767, 9223372036854775807, "
                "92233720368547.5807, 9999999.99, 1.0e-300, -0.1, '9999-12-31', "
                "'23:59:59.9999', '2026-02-28 12:00:00', 'abcdef', '', true);\n"
                "insert into tipos values (null, null, null, null, null, null, null, null, null, "
                "null, null, null, null);\ncommit;\n"
                "create table mezcla (id integer, texto varchar(10), real_ double precision, "
                "entero integer);\ncommit;\n") +
            insertarFilas(QStringLiteral("mezcla"), kMezcla,
                          QStringLiteral(
                              ":i, decode(mod(:i, 9), 0, 'ábaco', 1, 'Abaco', 2, 'abaco', 3, "
                              "'Zeta', 4, 'zeta', 5, 'Ñandú', 6, 'nandu', 7, ''), "
                              "decode(mod(:i, 7), 0, null, 1, -0e0, 2, 0e0, mod(:i, 5) * 1.5 - 3), "
                              "decode(mod(:i, 11), 0, null, mod(:i * 7919, 13) - 6)")));
        conexion = ServidorPrueba::instancia().conexionSysdba(base, QStringLiteral("fondo"));
        monitor = ServidorPrueba::instancia().conexionSysdba(base, QStringLiteral("monitor"));
    }
    void cleanupTestCase() {
        conexion.reset();
        monitor.reset();
    }

    // The first block opens the data set with a few rows while the rest is
    // still being read; every row arrives once, in order.
    void filasPorBloquesMientrasSeLee() {
        DataSet datos("CRepAuditor", conexion.get());
        DataSetModel modelo(&datos);
        QueryReader lector(&datos);
        datos.setCommandText("select * from numeros order by id");
        QList<int> vistasAlLlegar;
        bool leyendoAlLlegar = false;
        connect(&lector, &QueryReader::rowsArrived, this, [&] {
            vistasAlLlegar << modelo.rowCount();
            leyendoAlLlegar = leyendoAlLlegar || datos.appending();
        });
        const auto [fin, error] = leer(lector);
        QCOMPARE(fin, Outcome::Complete);
        QVERIFY2(vistasAlLlegar.size() >= 2, qPrintable(QString::number(vistasAlLlegar.size())));
        QVERIFY(vistasAlLlegar.first() > 0 && vistasAlLlegar.first() <= 100);
        QVERIFY(leyendoAlLlegar);
        QVERIFY(!datos.appending());
        QVERIFY(datos.complete());
        QCOMPARE(modelo.rowCount(), kFilas);
        for (int r = 0; r < kFilas; r += 997)
            QCOMPARE(datos.valueAt(r, 0).toInt(), r + 1);
        QCOMPARE(datos.sumText(2), QString("562518750.00"));
    }

    // Sorting and filtering apply to the rows still to come; the current
    // row stays on its row while new ones take their places.
    void ordenYFiltroSobreLoQueLlega() {
        DataSet datos("C", conexion.get());
        DataSetModel modelo(&datos);
        QueryReader lector(&datos);
        datos.setCommandText("select id, nombre from numeros order by id");
        connect(&lector, &QueryReader::columnsArrived, this, [&] {
            datos.setSort({{0, true}});
            datos.setRowPredicate(
                [&datos](int stored) { return datos.storedValue(stored, 0).toInt() % 3 == 0; });
        });
        int actualAlLlegar = -1;
        connect(&lector, &QueryReader::rowsArrived, this, [&] {
            if (actualAlLlegar < 0 && datos.rowCount() > 5) {
                datos.setCurrentRow(5);
                actualAlLlegar = datos.value(0).toInt();
            }
        });
        QCOMPARE(leer(lector).first, Outcome::Complete);
        QCOMPARE(datos.rowCount(), kFilas / 3);
        QCOMPARE(datos.storedRowCount(), kFilas);
        for (int r = 1; r < datos.rowCount(); ++r)
            QVERIFY(datos.valueAt(r - 1, 0).toInt() > datos.valueAt(r, 0).toInt());
        QVERIFY(actualAlLlegar > 0);
        QCOMPARE(datos.value(0).toInt(), actualAlLlegar);
    }

    // Rows arriving into a sorted view take the places a full sort gives
    // them, through ties, nulls, case, accents, -0 and both directions.
    void filasQueLleganComoUnOrdenCompleto_data() {
        QTest::addColumn<QList<DataSet::SortKey>>("orden");
        QTest::newRow("texto") << QList<DataSet::SortKey>{{1, false}};
        QTest::newRow("texto desc, real, entero desc")
            << QList<DataSet::SortKey>{{1, true}, {2, false}, {3, true}};
        QTest::newRow("real desc, texto") << QList<DataSet::SortKey>{{2, true}, {1, false}};
        QTest::newRow("entero") << QList<DataSet::SortKey>{{3, false}};
    }
    void filasQueLleganComoUnOrdenCompleto() {
        QFETCH(QList<DataSet::SortKey>, orden);
        QSqlQuery query(conexion->database());
        query.setForwardOnly(true);
        QVERIFY(query.exec("select * from mezcla order by id"));
        ResultReader lectura(query);
        DataSet datos("C", conexion.get());
        datos.beginAppending(lectura.fields());
        datos.setSort(orden);
        // A block as large as the rows shown sorts them all again; fewer
        // rows are placed one by one: both ways are met, the last one last.
        auto anadir = [&](int filasDelBloque) {
            RowBlock filas;
            lectura.readInto(filas, filasDelBloque);
            datos.appendRows(std::move(filas));
        };
        for (const int bloque : {100, 7, 7, 1500})
            anadir(bloque);
        while (!lectura.atEnd())
            anadir(7);
        datos.finishAppending(true);
        auto ids = [&datos] {
            QList<int> lista;
            for (int r = 0; r < datos.rowCount(); ++r)
                lista << datos.valueAt(r, 0).toInt();
            return lista;
        };
        const QList<int> alLlegar = ids();
        QCOMPARE(alLlegar.size(), kMezcla);
        datos.setSort(orden);
        QCOMPARE(alLlegar, ids());
    }

    // The cancel reaches the statement on the server before its first row;
    // the same reader's next statement runs at once.
    void cancelarEnElServidor() {
        DataSet datos("C", conexion.get());
        QueryReader lector(&datos);
        datos.setCommandText(kLarga);
        QSignalSpy fin(&lector, &QueryReader::finished);
        lector.start(1000);
        QTRY_COMPARE_WITH_TIMEOUT(enCurso("cross join numeros c"), 1, 20000);
        lector.cancel();
        QVERIFY(fin.wait(30000));
        QCOMPARE(fin[0][0].value<Outcome>(), Outcome::Cancelled);
        QCOMPARE(enCurso("cross join numeros c"), 0);
        QCOMPARE(datos.rowCount(), 0);
        QVERIFY(!datos.complete());

        datos.setCommandText("select count(*) from numeros");
        QCOMPARE(leer(lector).first, Outcome::Complete);
        QCOMPARE(datos.valueAt(0, 0).toInt(), kFilas);
    }

    // Cancelled while the rows arrive: the rows read stay, marked incomplete.
    void cancelarDuranteLasFilasLasConserva() {
        DataSet datos("C", conexion.get());
        QueryReader lector(&datos);
        datos.setCommandText("select a.id, b.id from numeros a cross join numeros b");
        connect(&lector, &QueryReader::rowsArrived, &lector, &QueryReader::cancel);
        QCOMPARE(leer(lector).first, Outcome::Cancelled);
        QVERIFY(datos.isOpen());
        QVERIFY(datos.rowCount() > 0);
        QVERIFY(!datos.complete());
        QCOMPARE(enCurso("cross join numeros b"), 0);
    }

    void limiteDeFilas_data() {
        QTest::addColumn<int>("limite");
        QTest::addColumn<int>("filas");
        QTest::addColumn<Outcome>("fin");
        QTest::newRow("menos que el resultado") << 1000 << 1000 << Outcome::LimitReached;
        QTest::newRow("justo el resultado") << kFilas << kFilas << Outcome::Complete;
    }
    void limiteDeFilas() {
        QFETCH(int, limite);
        QFETCH(int, filas);
        QFETCH(Outcome, fin);
        DataSet datos("C", conexion.get());
        QueryReader lector(&datos);
        datos.setCommandText("select id from numeros");
        QCOMPARE(leer(lector, limite).first, fin);
        QCOMPARE(datos.rowCount(), filas);
        QCOMPARE(datos.complete(), fin == Outcome::Complete);
    }

    void errorDelServidor() {
        DataSet datos("C", conexion.get());
        QueryReader lector(&datos);
        datos.setCommandText("select * from no_existe");
        const auto [fin, error] = leer(lector);
        QCOMPARE(fin, Outcome::Failed);
        QVERIFY2(error.contains("Table unknown"), qPrintable(error));
        QVERIFY(!datos.isOpen());
        datos.setCommandText("  ");
        QVERIFY_THROWS_EXCEPTION(DbError, lector.start(10));
        QVERIFY(!lector.running());
    }

    // The reader goes (its window closes) while the server still works and
    // its data set has gone before it: nothing of either is touched after.
    void seVaDuranteLaLectura() {
        auto* ventana = new QObject;
        auto* datos = new DataSet("C", conexion.get(), ventana);
        auto* lector = new QueryReader(datos, ventana);
        datos->setCommandText(kLarga);
        lector->start(100);
        QTRY_COMPARE_WITH_TIMEOUT(enCurso("cross join numeros c"), 1, 20000);
        delete datos;
        delete ventana;
        QTRY_COMPARE_WITH_TIMEOUT(enCurso("cross join numeros c"), 0, 20000);
    }

    // The network is cut while rows arrive: the rows read stay and the
    // failure is told in Spanish, as every other lost connection.
    void conexionCortadaDuranteLaLectura() {
        Corte corte(ServidorPrueba::instancia().puerto());
        Connection porElCorte("ConCorte");
        Connection::Settings ajustes = conexion->settings();
        ajustes.database.replace(
            QStringLiteral("/%1:").arg(ServidorPrueba::instancia().puerto()),
            QStringLiteral("/%1:").arg(corte.puerto()));
        porElCorte.setParam("Database", ajustes.database);
        porElCorte.setParam("User_Name", ajustes.user);
        porElCorte.setParam("password", ajustes.password);
        DataSet datos("C", &porElCorte);
        datos.setCommandText("select a.id, b.id from numeros a cross join numeros b");
        QueryReader lector(&datos);
        connect(&lector, &QueryReader::rowsArrived, this, [&corte](int) { corte.cortar(); });
        const auto [resultado, error] = leer(lector);
        QCOMPARE(resultado, Outcome::Failed);
        QCOMPARE(error, lostConnectionText());
        QVERIFY(datos.rowCount() > 0);
    }

    // Every kind of column through the client library's fetch gives what
    // the driver's own values give; a result with a blob goes through the
    // driver.
    void mismosValoresQueElControlador() {
        const QString columnas = "c_int, c_small, c_big, c_num, c_dec, c_dbl, c_flt, c_date, "
                                 "c_time, c_ts, c_char, c_vchar";
        DataSet directo("D", conexion.get());
        directo.setCommandText("select " + columnas + " from tipos order by c_int nulls last");
        directo.open();
        DataSet controlador("P", conexion.get());
        controlador.setCommandText("select " + columnas +
                                   ", cast(null as blob sub_type text) from tipos order by "
                                   "c_int nulls last");
        controlador.open();
        QCOMPARE(directo.rowCount(), 3);
        QCOMPARE(controlador.rowCount(), 3);
        for (int f = 0; f < directo.fieldCount(); ++f) {
            QCOMPARE(directo.field(f).kind, controlador.field(f).kind);
            QCOMPARE(directo.field(f).scale, controlador.field(f).scale);
            for (int r = 0; r < 3; ++r) {
                QCOMPARE(directo.isNullAt(r, f), controlador.isNullAt(r, f));
                // The driver gives scaled values as doubles: exact only to 15 digits.
                if (directo.field(f).kind != FieldKind::Numeric || f == 4)
                    QCOMPARE(directo.textAt(r, f), controlador.textAt(r, f));
            }
        }
        QCOMPARE(directo.textAt(0, 3), QString("-92233720368547.5808"));
        QCOMPARE(directo.textAt(1, 2), QString("9223372036854775807"));
        QCOMPARE(directo.textAt(0, 10), QString("Ñu"));
        QCOMPARE(directo.textAt(0, 11), QString("Canción €"));
        QCOMPARE(directo.valueAt(1, 8).toTime(), QTime(23, 59, 59, 999));

        for (const auto& [sql, directa] :
             {std::pair{QString("select " + columnas + " from tipos"), true},
              std::pair{QString("select c_int, cast('x' as blob sub_type text) from tipos"), false},
              std::pair{QString("select c_bool from tipos"), false}}) {
            QSqlQuery q(conexion->database());
            q.setForwardOnly(true);
            QVERIFY(q.exec(sql));
            ResultReader lector(q);
            QCOMPARE(lector.direct(), directa);
        }
    }
};

TEST_CLASS(TstLecturaFondo)
#include "tst_lecturafondo.moc"
