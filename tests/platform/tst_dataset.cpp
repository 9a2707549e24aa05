// The dataset chain against the real server: apply in one transaction,
// updates found by all original values, quoting, filters and sorting.
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/transaction.h"
#include "support/servidor.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace platform;

class TstDataSet : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Connection> conexion;

    // Path of general.fdb inside the data folder that initTestCase creates, so it is only
    // meaningful after that slot has run.
    QString general() const { return ServidorPrueba::ruta(ubicacion, "general.fdb"); }

    // Each call returns a fresh dataset over USUARIO, so one test's pending changes never reach
    // another. The trailing true on USUA_COD marks it as required, as camposObligatoriosAlGrabar
    // shows by failing to post without it.
    std::unique_ptr<DataSet> usuarios() {
        auto datos = std::make_unique<DataSet>("CUsuario", conexion.get());
        datos->setSourceName("TUsuario");
        datos->setTableName("USUARIO");
        datos->setFields({{"USUA_COD", FieldKind::String, 12, true},
                          {"USUA_NOMBRE", FieldKind::String, 60},
                          {"USUA_ADMIN", FieldKind::FixedString, 1}});
        datos->open();
        return datos;
    }

    QString leer(const QString& sql) {
        DataSet d("Q", conexion.get());
        d.setCommandText(sql);
        d.open();
        return d.rowCount() ? d.valueAt(0, 0).toString() : QStringLiteral("<none>");
    }

private slots:
    // Runs once before every other slot: it builds the test data and opens the connection that
    // usuarios() and leer() rely on.
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        conexion = std::make_unique<Connection>("pruebas");
        conexion->setParam("Database", general());
        conexion->setParam("User_Name", "GERENTE");
        conexion->setParam("password", "gerente");
        conexion->connect();
    }

    // Rows loaded at once: shown through the filter, on the first row, with
    // no changes pending and no insertion signalled row by row.
    void filasCargadasDeUnaVez() {
        // With no connection, rows come only from loadRows and nothing reaches the server.
        DataSet d("Lista", nullptr);
        d.setFields({{"COD", FieldKind::String, 10}, {"N", FieldKind::Integer}});
        // The true makes the match ignore case. Of the rows loaded below, "B"/2 and "b"/3 pass and
        // "a"/1 does not, so two rows show and the first visible one has N = 2.
        d.setFilter({{"COD", "b"}}, true);
        d.setFiltered(true);
        QSignalSpy insertadas(&d, &DataSet::rowInserted);
        d.loadRows({{"a", 1}, {"B", 2}, {"b", 3}});
        QCOMPARE(d.rowCount(), 2);
        QCOMPARE(d.currentRow(), 0);
        QCOMPARE(d.value("N").toInt(), 2);
        QVERIFY(!d.eof());
        QCOMPARE(d.changeCount(), 0);
        QCOMPARE(insertadas.count(), 0);
        // Dropping the filter shows all three stored rows again.
        d.setFiltered(false);
        QCOMPARE(d.rowCount(), 3);
        // Loading an empty list leaves the dataset open but at eof, not closed.
        d.loadRows({});
        QVERIFY(d.isOpen());
        QVERIFY(d.eof());
    }

    // The same written cell by cell: each text comes back as written,
    // plain ASCII or not, and the filter finds them.
    void filasEscritasCeldaACelda() {
        // The texts mix ASCII, accented letters, characters outside the basic plane (stored as
        // surrogate pairs in QString) and an empty string, each of which must survive unchanged.
        const QStringList textos{"b", "Compañía", "clave 🔑 y 𝄞", "", "año b", "bb ñ"};
        DataSet d("Lista", nullptr);
        d.setFields({{"COD", FieldKind::String, 40}, {"N", FieldKind::Integer}});
        // The callback runs once per row index, 0 to 5, and writes cells by column position rather
        // than by name.
        d.loadRows(int(textos.size()), [&](int fila, DataSet::RowWriter& celdas) {
            celdas.text(0, textos[fila]);
            celdas.number(1, 10 + fila);
        });
        QCOMPARE(d.rowCount(), int(textos.size()));
        QCOMPARE(d.changeCount(), 0);
        for (int fila = 0; fila < d.rowCount(); ++fila) {
            QCOMPARE(d.textAt(fila, 0), textos[fila]);
            QCOMPARE(d.valueAt(fila, 1).toInt(), 10 + fila);
        }
        // Only row 1, "Compañía", matches regardless of case, and its N is 10 + 1 = 11.
        d.setFilter({{"COD", "compañía"}}, true);
        d.setFiltered(true);
        QCOMPARE(d.rowCount(), 1);
        QCOMPARE(d.value("N").toInt(), 11);
    }

    // One transaction for the steps of a job: committed when they end,
    // rolled back whatever they throw, the error passing on as it was; the
    // checks run before anything is written.
    void unaTransaccion_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("falla"); // where it fails: "", "pasos", "otra", "chequeo"
        QTest::addColumn<QString>("error"); // what the caller gets
        // The clean case: the row is committed and the caller sees no error.
        QTest::newRow("sin error") << "TRX1"
                                   << ""
                                   << "";
        // A DbError thrown after the insert reaches the caller with its own text and Statement
        // kind, not the Apply kind handed to inTransaction.
        QTest::newRow("error de base en los pasos") << "TRX2"
                                                    << "pasos"
                                                    << "rechazada";
        // A non-DbError exception passes through unchanged as std::runtime_error.
        QTest::newRow("otra excepción en los pasos") << "TRX3"
                                                     << "otra"
                                                     << "otra";
        // The check fails with a Client error, so the steps never run.
        QTest::newRow("chequeo rechazado") << "TRX4"
                                           << "chequeo"
                                           << "demasiado largo";
    }
    void unaTransaccion() {
        QFETCH(QString, codigo);
        QFETCH(QString, falla);
        QFETCH(QString, error);
        bool pasos = false;
        // The insert runs before any throw, so the row is absent afterwards only because the
        // transaction is rolled back.
        const auto trabajo = [&](QSqlDatabase& db) {
            pasos = true;
            QSqlQuery q(db);
            if (!execWith(q, "insert into usuario (usua_cod, usua_nombre) values (?, ?)",
                          {codigo, "Prueba"}))
                throw DbError(DbError::Kind::Statement, errorText(q.lastError()));
            if (falla == "pasos")
                throw DbError(DbError::Kind::Statement, "rechazada");
            if (falla == "otra")
                throw std::runtime_error("otra");
        };
        // Runs before the steps: when it throws, pasos stays false.
        const auto chequeo = [&](QSqlDatabase&) {
            if (falla == "chequeo")
                throw DbError(DbError::Kind::Client, "demasiado largo");
        };
        QString dicho;
        try {
            // Kind::Apply is passed here, yet the expectations below show that errors from the
            // steps keep their own kind.
            inTransaction(*conexion, trabajo, DbError::Kind::Apply, chequeo);
        } catch (const DbError& e) {
            dicho = e.text();
            QCOMPARE(e.kind(),
                     falla == "chequeo" ? DbError::Kind::Client : DbError::Kind::Statement);
        } catch (const std::runtime_error& e) {
            dicho = QString::fromUtf8(e.what());
        }
        QCOMPARE(dicho, error);
        QCOMPARE(pasos, falla != "chequeo");
        // The codes are plain letters and digits, so substituting them with arg needs no quoting.
        QCOMPARE(leer(QStringLiteral("select usua_nombre from usuario where usua_cod = '%1'")
                          .arg(codigo)),
                 falla.isEmpty() ? QString("Prueba") : QString("<none>"));
        // The row is deleted so later runs find no duplicate key. This line is only reached when
        // every check above passed, because QCOMPARE returns on failure.
        QSqlQuery limpia(conexion->database());
        QVERIFY(execWith(limpia, "delete from usuario where usua_cod = ?", {codigo}));
    }

    // USUA_ADMIN is a one-character fixed string; both text() and value() must return "S" with no
    // padding blanks.
    void cadenasFijasSinBlancos() {
        auto datos = usuarios();
        QVERIFY(datos->locate({"USUA_COD"}, {"GERENTE"}));
        QCOMPARE(datos->text("USUA_ADMIN"), QString("S"));
        QCOMPARE(datos->value("USUA_ADMIN").toString(), QString("S"));
    }

    void aplicarConUnErrorNoCambiaNada() {
        auto datos = usuarios();
        QVERIFY(datos->locate({"USUA_COD"}, {"CAJERO"}));
        datos->edit();
        datos->setValue("USUA_NOMBRE", "Cambiado");
        datos->post();
        datos->append();
        datos->setValue("USUA_COD", "NUEVO1");
        datos->setValue("USUA_ADMIN", "N");
        datos->post();
        datos->append(); // a duplicate key: the server refuses this row
        datos->setValue("USUA_COD", "BODEGA");
        datos->post();
        QString visto;
        // The handler only records the message and leaves the UpdateResponse untouched.
        datos->onUpdateError = [&](DataSet&, const DbError& e, UpdateResponse&) {
            visto = e.text();
        };
        // One error is counted, and the whole apply is undone: the earlier edit of CAJERO and the
        // insert of NUEVO1 are not in the database either.
        QCOMPARE(datos->applyUpdates(0), 1);
        QVERIFY(visto.contains("violation of PRIMARY"));
        QCOMPARE(leer("select usua_nombre from usuario where usua_cod = 'CAJERO'"),
                 QString("José Ibáñez"));
        QCOMPARE(leer("select count(*) from usuario where usua_cod = 'NUEVO1'"), QString("0"));
        QCOMPARE(datos->changeCount(), 3); // the log is kept for another try
        // Discards the kept log and puts CAJERO's original name back in memory.
        datos->cancelUpdates();
        QCOMPARE(datos->changeCount(), 0);
        QVERIFY(datos->locate({"USUA_COD"}, {"CAJERO"}));
        QCOMPARE(datos->text("USUA_NOMBRE"), QString("José Ibáñez"));
    }

    // The update is located by every original value of the row, so a change to any column made
    // outside the dataset makes it match nothing.
    void actualizarBuscaPorTodosLosValoresOriginales() {
        auto datos = usuarios();
        QVERIFY(datos->locate({"USUA_COD"}, {"VENDE01"}));
        // Someone else changes the row after it was read.
        ServidorPrueba::instancia().isql(
            general(), "update usuario set usua_admin = 'S' where usua_cod = 'VENDE01'; commit;");
        datos->edit();
        datos->setValue("USUA_NOMBRE", "Otro nombre");
        datos->post();
        QString visto;
        datos->onUpdateError = [&](DataSet&, const DbError& e, UpdateResponse&) {
            visto = e.text();
        };
        // One row fails, with the "not found or changed" message, and the name in the database is
        // left as it was.
        QCOMPARE(datos->applyUpdates(0), 1);
        QCOMPARE(visto, QString("Record not found or changed by another user"));
        QCOMPARE(leer("select usua_nombre from usuario where usua_cod = 'VENDE01'"),
                 QString("Lucía Gómez Rincón"));
        // Read again, the same change goes through.
        datos->close();
        // Reopening reads the current values, including usua_admin = 'S', so the next update
        // matches.
        datos->open();
        QVERIFY(datos->locate({"USUA_COD"}, {"VENDE01"}));
        datos->edit();
        datos->setValue("USUA_NOMBRE", "Otro nombre");
        // There is no post before this call, yet the edit reaches the database, so applyUpdates
        // handles a row that is still being edited.
        QCOMPARE(datos->applyUpdates(0), 0);
        QCOMPARE(leer("select usua_nombre from usuario where usua_cod = 'VENDE01'"),
                 QString("Otro nombre"));
    }

    void comillasYAcentosIdaYVuelta() {
        // The name holds a single quote, double quotes, a dash, a percent sign and accented
        // letters, all of which are risky in SQL text or LIKE patterns.
        const QString nombre = "Ñoño O'Brien \"el Güero\" — 25%";
        auto datos = usuarios();
        datos->append();
        datos->setValue("USUA_COD", "O'BRIEN");
        datos->setValue("USUA_NOMBRE", nombre);
        datos->setValue("USUA_ADMIN", "N");
        QCOMPARE(datos->applyUpdates(0), 0);
        // quoted() builds the SQL literal for a code that contains a single quote.
        QCOMPARE(leer("select usua_nombre from usuario where usua_cod = " + quoted("O'BRIEN")),
                 nombre);
        datos->close();
        // The filter is set while the dataset is closed and takes effect on open, matching the
        // name exactly.
        datos->setFilter({{"USUA_NOMBRE", nombre}});
        datos->setFiltered(true);
        datos->open();
        QCOMPARE(datos->rowCount(), 1);
        QCOMPARE(datos->text("USUA_COD"), QString("O'BRIEN"));
        // A lower-case field name and value still match when case is ignored.
        datos->setFilter({{"usua_cod", "o'brien"}}, true);
        QCOMPARE(datos->rowCount(), 1);
        // Removes the current row, which applyUpdates then deletes on the server.
        datos->remove();
        QCOMPARE(datos->applyUpdates(0), 0);
        QCOMPARE(leer("select count(*) from usuario where usua_cod = " + quoted("O'BRIEN")),
                 QString("0"));
    }

    void camposObligatoriosAlGrabar() {
        auto datos = usuarios();
        datos->append();
        datos->setValue("USUA_NOMBRE", "Sin código");
        try {
            datos->post();
            QFAIL("a row without its required code was posted");
        } catch (const DbError& e) {
            QCOMPARE(e.text(), QString("Field 'USUA_COD' must have a value"));
        }
        // The starting value is Fail, so finding Abort afterwards proves the handler ran.
        DataAction visto = DataAction::Fail;
        datos->onPostError = [&](DataSet&, const DbError&, DataAction& a) {
            a = DataAction::Abort;
            visto = a;
        };
        // With the handler choosing Abort, post throws SilentAbort instead of the DbError caught
        // above.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, datos->post());
        QCOMPARE(visto, DataAction::Abort);
        // Cancelling the refused insert leaves nothing in the change log.
        datos->cancel();
        QCOMPARE(datos->changeCount(), 0);
    }

    // Sorting or filtering while a row whose required field is empty is
    // being inserted: refused, and neither the sort nor the filter claims
    // to be what it is not.
    void ordenYFiltroNoCambianSiLaFilaSeRechaza() {
        auto datos = usuarios();
        datos->append();
        datos->setValue("USUA_NOMBRE", "Sin código");
        // The pending row cannot be posted, so the sort is refused and sort() stays empty.
        QVERIFY_THROWS_EXCEPTION(DbError, datos->setSort({{0, false}}));
        QVERIFY(datos->sort().isEmpty());
        // The predicate is refused in the same way. The row stays in Insert state, so it can still
        // be fixed or cancelled.
        QVERIFY_THROWS_EXCEPTION(DbError, datos->setRowPredicate([](int) { return false; }));
        QCOMPARE(datos->state(), DataSet::State::Insert);
        datos->cancel();
        // Rows are still visible, so the reject-all predicate never took effect.
        QVERIFY(datos->rowCount() > 0);
    }

    void numericosExactosYOrden() {
        Connection empresa("empresa");
        enEmpresa(empresa);
        DataSet datos("CFacturas", &empresa);
        // The ? is bound to 30, which gives ten invoices.
        datos.setCommandText(
            "select fact_num, fact_total, fact_fecha from facturas where fact_num <= ?", {30});
        datos.open();
        QCOMPARE(datos.rowCount(), 10);
        const int total = datos.fieldIndex("FACT_TOTAL");
        QCOMPARE(datos.field(total).kind, FieldKind::Numeric);
        QCOMPARE(datos.field(total).scale, 2);
        qint64 suma = 0;
        // scaledAt returns integers at the field's scale, so the sum is exact. scaledToText with
        // scale 2 must then equal the server's own sum text.
        for (int r = 0; r < datos.rowCount(); ++r)
            suma += datos.scaledAt(r, total);
        QCOMPARE(scaledToText(suma, 2),
                 leer_en(empresa, "select sum(fact_total) from facturas where fact_num <= 30"));
        // The true asks for descending order, which the loop checks as a non-increasing sequence.
        datos.setSort({{total, true}});
        for (int r = 1; r < datos.rowCount(); ++r)
            QVERIFY(datos.scaledAt(r - 1, total) >= datos.scaledAt(r, total));
        // The predicate gets stored row indexes, not positions in the sorted view, and reads
        // fact_num from column 0. Values over 15 keep 5 of the 10 rows.
        datos.setRowPredicate(
            [&](int stored) { return datos.storedValue(stored, 0).toInt() > 15; });
        QCOMPARE(datos.rowCount(), 5);
    }

    // A decimal is written as its exact text (beyond the 15 digits a double
    // keeps) and a row is found again by its decimal when it is changed.
    void decimalLargoEncuentraSuFila() {
        bool ok = false;
        // Creates and fills a table in company 001's database; ok reports whether the script
        // succeeded.
        ServidorPrueba::instancia().isql(
            ServidorPrueba::ruta(ubicacion, "001/contabil.fdb"),
            "create table grandes (id integer, monto numeric(18,2), nota varchar(10));\n"
            "commit;\ninsert into grandes values (1, 1234.50, 'a');\n"
            "grant all on grandes to public;\ncommit;",
            &ok);
        QVERIFY(ok);
        Connection empresa("empresa_grande");
        enEmpresa(empresa);
        DataSet datos("CGrandes", &empresa);
        datos.setCommandText("select id, monto, nota from grandes");
        // The command is a free select, so the table to write to is named here.
        datos.setUpdateTable("GRANDES");
        datos.open();
        // The value comes back as text that keeps both decimals, "1234.50", not 1234.5.
        QCOMPARE(datos.value("MONTO").toString(), QString("1234.50"));
        datos.edit();
        datos.setValue("NOTA", "b");
        datos.post();
        QCOMPARE(datos.applyUpdates(0), 0);
        datos.append();
        datos.setValue("ID", 2);
        // The amount is given as text because its 18 digits exceed what a double keeps.
        datos.setValue("MONTO", "9876543210987654.32");
        datos.post();
        QCOMPARE(datos.applyUpdates(0), 0);
        QCOMPARE(leer_en(empresa, "select nota from grandes where id = 1"), QString("b"));
        // Row 2 has to be found on the server by its original values, including the 18-digit
        // amount, so any rounding would make the update miss.
        datos.locate({"ID"}, {2});
        datos.edit();
        datos.setValue("NOTA", "c");
        datos.post();
        QCOMPARE(datos.applyUpdates(0), 0);
        QCOMPARE(leer_en(empresa, "select nota from grandes where id = 2"), QString("c"));
        // The cast to varchar reads the stored amount back as exact text.
        QCOMPARE(leer_en(empresa, "select cast(monto as varchar(30)) from grandes where id = 2"),
                 QString("9876543210987654.32"));
    }

    // Sums of decimals beyond what a 64-bit integer holds stay exact.
    void sumaExactaSinDesborde() {
        Connection empresa("empresa_suma");
        enEmpresa(empresa);
        DataSet datos("CSuma", &empresa);
        // Scaled by 100, each of the first two values fits in 64 bits, but their sum,
        // 17999999999999999995, does not. Adding -0.20 and skipping the null gives
        // 179999999999999999.95.
        datos.setCommandText(
            "select cast(90000000000000000.05 as numeric(18,2)) from rdb$database union all "
            "select cast(90000000000000000.10 as numeric(18,2)) from rdb$database union all "
            "select cast(-0.20 as numeric(18,2)) from rdb$database union all "
            "select cast(null as numeric(18,2)) from rdb$database");
        datos.open();
        QCOMPARE(datos.sumText(0), QString("179999999999999999.95"));
        // Stored rows 2 and 3 remain, -0.20 and null, so the sum is -0.20 and the null adds
        // nothing.
        datos.setRowPredicate([&](int stored) { return stored >= 2; });
        QCOMPARE(datos.sumText(0), QString("-0.20"));
    }

private:
    // Company 001's database as its manager.
    void enEmpresa(Connection& c) const {
        c.setParam("Database", ServidorPrueba::ruta(ubicacion, "001/contabil.fdb"));
        c.setParam("User_Name", "GERENTE");
        c.setParam("password", "gerente");
    }

    // Returns textAt(0, 0), so decimals come back as the same text the comparisons use.
    static QString leer_en(Connection& c, const QString& sql) {
        DataSet d("Q", &c);
        d.setCommandText(sql);
        d.open();
        return d.textAt(0, 0);
    }
};

TEST_CLASS(TstDataSet)
#include "tst_dataset.moc"
