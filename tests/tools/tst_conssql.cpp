// SQL console against company 001: statements as typed, long results.
#include "common/salidagrilla.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "support/fakedialogs.h"
#include "support/sesion/sesionprueba.h"
#include "support/testmain.h"
#include "tools/conssql.h"
#include "tools/lecturafondo.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TstConsSql : public QObject {
    Q_OBJECT
    SesionPrueba sesion;
    static constexpr int kFilasLargas = 120000;

    Tfconssql* abrir() { return sesion.abrir(new Tfconssql(*sesion.sesion, sesion.marco.get())); }

    // Runs a statement and waits until its rows are in (or it failed).
    static bool ejecutar(Tfconssql* v, const QString& sql) {
        v->Memo1->setPlainText(sql);
        pulsar(v->SpeedButton5);
        return QTest::qWaitFor([v] { return !v->lectura->leyendo(); }, 60000);
    }

    // Statements of the company database running on the server now, seen
    // by the server's administrator (every attachment's).
    int enCurso(const QString& texto) {
        if (!monitor)
            monitor = ServidorPrueba::instancia().conexionSysdba(
                ServidorPrueba::ruta(sesion.ubicacion, "001/contabil.fdb"), "monitor");
        QSqlQuery q(monitor->database());
        q.exec(QString("select count(*) from mon$statements where mon$state = 1 and "
                       "mon$attachment_id <> current_connection and mon$sql_text containing '%1'")
                   .arg(texto));
        return q.next() ? q.value(0).toInt() : -1;
    }
    std::unique_ptr<platform::Connection> monitor;

    // Minutes of server work before the first row.
    static constexpr const char* kLarga = "select count(*) from larga a cross join larga b";
    // Runs kLarga in the console and waits until the server is at it.
    bool lanzarLarga(Tfconssql* v) {
        v->Memo1->setPlainText(kLarga);
        pulsar(v->SpeedButton5);
        return QTest::qWaitFor([this] { return enCurso(kEnCurso) == 1; }, 20000);
    }
    static constexpr const char* kEnCurso = "from larga a cross join larga b";

private slots:
    void initTestCase() {
        sesion.iniciar();
        bool ok = false;
        ServidorPrueba::instancia().isql(
            ServidorPrueba::ruta(sesion.ubicacion, "001/contabil.fdb"),
            QString("CREATE TABLE LARGA (ID INTEGER, NOMBRE VARCHAR(40), VALOR NUMERIC(15,2));\n"
                    "COMMIT;\nSET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
                    "WHILE (I <= %1) DO BEGIN INSERT INTO LARGA VALUES (:I, 'Fila ' || :I, "
                    ":I * 1.25); I = I + 1; END END^\nSET TERM ;^\nCOMMIT;\n"
                    "GRANT SELECT ON LARGA TO PUBLIC; COMMIT;")
                .arg(kFilasLargas),
            &ok);
        QVERIFY(ok);
    }
    void cleanupTestCase() {
        sesion.marco.reset();
        monitor.reset();
    }
    void init() { FakeDialogs::actual().limpiar(); }

    void variasLineasComoUnaSentencia() {
        Tfconssql* v = abrir();
        QCOMPARE(v->windowTitle(), QString("Consulta SQL"));
        QVERIFY(v->Memo1->toPlainText().isEmpty());
        QVERIFY(ejecutar(v, "select user_cod,\n       user_nombre\n  from usuario\n order by "
                            "user_cod"));
        QVERIFY(FakeDialogs::actual().textos().isEmpty());
        QCOMPARE(v->CRepAuditor->commandText(),
                 QString("select user_cod,\r\n       user_nombre\r\n  from usuario\r\n order by "
                         "user_cod\r\n"));
        QCOMPARE(v->CRepAuditor->rowCount(), 5);
        QCOMPARE(v->CRepAuditor->field(0).name, QString("USER_COD"));
        QCOMPARE(v->DBGridEh1->model()->headerData(1, Qt::Horizontal).toString(),
                 QString("USER_NOMBRE"));
        QVERIFY(!v->Panel5->isVisible());
        QCOMPARE(v->LEstado->text(), QString("5 filas"));
        QVERIFY(!v->BCancelar->isVisible());
        v->close();
    }

    void sentenciaRechazadaInformada_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("tabla que no existe") << "select * from no_existe";
        QTest::newRow("vacía") << "";
        QTest::newRow("sin filas") << "update usuario set user_email = user_email where 1 = 0";
    }
    void sentenciaRechazadaInformada() {
        QFETCH(QString, sql);
        Tfconssql* v = abrir();
        QVERIFY(ejecutar(v, "select * from usuario"));
        QVERIFY(v->CRepAuditor->isOpen());
        QVERIFY(ejecutar(v, sql));
        QCOMPARE(FakeDialogs::actual().mensajes.size(), 1);
        QCOMPARE(FakeDialogs::actual().mensajes[0].icono, platform::Dialogs::Icon::Error);
        QVERIFY(!v->CRepAuditor->isOpen()); // the earlier rows are gone
        QVERIFY(!v->Panel5->isVisible());
        v->close();
    }

    void puntoYComaEnviadoComoSeEscribio() {
        Tfconssql* v = abrir();
        QVERIFY(ejecutar(v, "select count(*) from usuario;"));
        QCOMPARE(v->CRepAuditor->commandText(), QString("select count(*) from usuario;\r\n"));
        // Whatever the server answers is shown: rows or its error.
        QVERIFY(v->CRepAuditor->isOpen() || FakeDialogs::actual().mensajes.size() == 1);
        v->close();
    }

    void escCierraDesdeLaSentencia() {
        Tfconssql* v = abrir();
        QVERIFY(QTest::qWaitForWindowActive(sesion.marco.get()));
        v->Memo1->setFocus();
        QTest::keyClicks(v->Memo1, "select");
        QTest::keyClick(v->Memo1, Qt::Key_Escape, Qt::ShiftModifier);
        QPointer<Tfconssql> vigilada(v);
        QVERIFY(vigilada && vigilada->isVisible());
        QTest::keyClick(v->Memo1, Qt::Key_Escape);
        QTRY_VERIFY(!vigilada);
    }

    void filtrosAlMarcar() {
        Tfconssql* v = abrir();
        QVERIFY(!v->DBGridEh1->filterRowVisible());
        pulsar(v->ckFiltros);
        QVERIFY(v->DBGridEh1->filterRowVisible());
        pulsar(v->ckFiltros);
        QVERIFY(!v->DBGridEh1->filterRowVisible());
        v->close();
    }

    // The pop-up items act on the focused grid only.
    void menuSobreLaGrillaEnfocada() {
        Tfconssql* v = abrir();
        QVERIFY(ejecutar(v, "select user_cod from usuario order by 1"));
        QMenu* menu = v->salida->PopupMenu1();
        QStringList textos;
        for (QAction* a : menu->actions())
            textos << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(textos, (QStringList{"&Copiar", "Se&lecccionar todo", "-", "&Imprimir",
                                      "&Guardar selección"}));
        QTemporaryDir dir;
        FakeDialogs& d = FakeDialogs::actual();
        d.guardar.enqueue({dir.filePath("consulta"), 1});
        v->Memo1->setFocus();
        menu->findChild<QAction*>("ppmSaveSelection")->trigger();
        QVERIFY(d.pedidosGuardar.isEmpty()); // the focus is in the statement box

        v->DBGridEh1->setFocus();
        menu->findChild<QAction*>("ppmSelectAll")->trigger();
        QCOMPARE(v->DBGridEh1->selectedRowList().size(), 5);
        menu->findChild<QAction*>("ppmSaveSelection")->trigger();
        QCOMPARE(d.pedidosGuardar.size(), 1);
        QCOMPARE(d.pedidosGuardar[0].fileName, QString("Consulta"));
        QCOMPARE(d.pedidosGuardar[0].filter, filtroDe(ListaTipos::InglesCinco));
        QFile f(dir.filePath("consulta.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray texto = f.readAll();
        QVERIFY(texto.contains("USER_COD") && texto.contains("VENDE01"));
        v->close();
    }

    // The first rows show while the rest is read: the waiting panel has
    // gone, the status line counts, the cancel button is there, and a
    // second F2 starts nothing.
    void primerasFilasMientrasSigueLeyendo() {
        Tfconssql* v = abrir();
        int filasAlPrincipio = -1;
        bool panelAlPrincipio = true;
        bool leyendoAlPrincipio = false;
        bool cancelarAlPrincipio = false;
        QString estadoAlPrincipio;
        QMetaObject::Connection primera;
        primera = connect(v->CRepAuditor, &platform::DataSet::rowsAppended, this, [&] {
            disconnect(primera);
            filasAlPrincipio = v->CRepAuditor->rowCount();
            leyendoAlPrincipio = v->lectura->leyendo();
            cancelarAlPrincipio = v->BCancelar->isVisible();
            // As the window paints them, once the block is in.
            QTimer::singleShot(0, v, [&] {
                panelAlPrincipio = v->Panel5->isVisible();
                estadoAlPrincipio = v->LEstado->text();
                pulsar(v->SpeedButton5);
            });
        });
        v->Memo1->setPlainText("select * from larga order by id");
        pulsar(v->SpeedButton5);
        QVERIFY(v->Panel5->isVisible());
        QCOMPARE(v->LEstado->text(), QString("Ejecutando la consulta…"));
        QTRY_VERIFY_WITH_TIMEOUT(!v->lectura->leyendo(), 60000);
        QVERIFY2(filasAlPrincipio > 0 && filasAlPrincipio < kFilasLargas,
                 qPrintable(QString::number(filasAlPrincipio)));
        QVERIFY(!panelAlPrincipio);
        QVERIFY(leyendoAlPrincipio);
        QVERIFY(cancelarAlPrincipio);
        QVERIFY2(estadoAlPrincipio.startsWith("Leyendo… ") && estadoAlPrincipio.endsWith(" filas"),
                 qPrintable(estadoAlPrincipio));
        QCOMPARE(v->CRepAuditor->rowCount(), kFilasLargas);
        QCOMPARE(v->LEstado->text(), QString("120.000 filas"));
        QVERIFY(!v->Panel5->isVisible());
        QVERIFY(!v->BCancelar->isVisible());
        QVERIFY(FakeDialogs::actual().textos().isEmpty());
        QCOMPARE(v->CRepAuditor->textAt(kFilasLargas - 1, 2), QString("150000.00"));
        v->close();
    }

    // "Cancelar" stops the statement on the server, also one that works
    // for minutes before its first row; the next statement runs at once.
    void cancelarEnElServidor() {
        Tfconssql* v = abrir();
        QVERIFY(lanzarLarga(v));
        QVERIFY(v->Panel5->isVisible());
        QVERIFY(v->BCancelar->isVisible());
        pulsar(v->BCancelar);
        QTRY_VERIFY_WITH_TIMEOUT(!v->lectura->leyendo(), 20000);
        QCOMPARE(enCurso(kEnCurso), 0);
        QVERIFY(v->LEstado->text().startsWith("Consulta cancelada"));
        QVERIFY(!v->Panel5->isVisible());
        QVERIFY(FakeDialogs::actual().textos().isEmpty());

        QVERIFY(ejecutar(v, "select count(*) from larga"));
        QCOMPARE(v->CRepAuditor->valueAt(0, 0).toInt(), kFilasLargas);
        QCOMPARE(v->LEstado->text(), QString("1 fila"));

        // While the rows arrive: those read stay, marked incomplete.
        v->Memo1->setPlainText("select a.id, b.nombre from larga a cross join larga b");
        pulsar(v->SpeedButton5);
        QTRY_VERIFY_WITH_TIMEOUT(v->CRepAuditor->rowCount() > 0, 20000);
        pulsar(v->BCancelar);
        QTRY_VERIFY_WITH_TIMEOUT(!v->lectura->leyendo(), 20000);
        QCOMPARE(enCurso(kEnCurso), 0);
        QVERIFY(v->CRepAuditor->rowCount() > 0);
        QVERIFY(!v->CRepAuditor->complete());
        QVERIFY2(QRegularExpression("^Consulta cancelada: [\\d.]+ filas leídas \\(resultado "
                                    "incompleto\\)$")
                     .match(v->LEstado->text())
                     .hasMatch(),
                 qPrintable(v->LEstado->text()));
        v->close();
    }

    // Esc during a reading asks first; "No" goes on reading, "Sí" stops the
    // statement on the server and closes.
    void escPreguntaAntesDeCerrar() {
        Tfconssql* v = abrir();
        QPointer<Tfconssql> vigilada(v);
        QVERIFY(lanzarLarga(v));
        FakeDialogs::actual().respuestas.enqueue(false);
        QTest::keyClick(v->Memo1, Qt::Key_Escape);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList{"¿Cancelar la consulta?"});
        QVERIFY(vigilada && v->lectura->leyendo());
        FakeDialogs::actual().respuestas.enqueue(true);
        QTest::keyClick(v->Memo1, Qt::Key_Escape);
        QTRY_VERIFY(!vigilada);
        QTRY_COMPARE_WITH_TIMEOUT(enCurso(kEnCurso), 0, 20000);
        QCOMPARE(FakeDialogs::actual().textos().size(), 2);
    }

    // The program closing closes the console at once: no question, and the
    // statement stops on the server.
    void cierreDelProgramaSinPreguntar() {
        Tfconssql* v = abrir();
        QPointer<Tfconssql> vigilada(v);
        QVERIFY(lanzarLarga(v));
        sesion.sesion->cerrandoPrograma = true;
        sesion.mdi->closeAllSubWindows();
        sesion.sesion->cerrandoPrograma = false;
        QTRY_VERIFY(!vigilada);
        QVERIFY(FakeDialogs::actual().textos().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(enCurso(kEnCurso), 0, 20000);
    }

    // A result beyond the window's row limit stops there, with a notice.
    void limiteDeFilasConAviso() {
        Tfconssql* v = abrir();
        QCOMPARE(v->LimiteFilas->value(), 2000000);
        v->LimiteFilas->setValue(1000);
        QVERIFY(ejecutar(v, "select * from larga"));
        QCOMPARE(v->CRepAuditor->rowCount(), 1000);
        QVERIFY(!v->CRepAuditor->complete());
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList{"La consulta devuelve más de 1.000 filas, el máximo de filas de esta "
                             "ventana. Se muestran las primeras 1.000 y no se leyó el resto, para "
                             "no agotar la memoria. Para ver más, aumente el máximo de filas o "
                             "acote la consulta."});
        QCOMPARE(v->LEstado->text(),
                 QString("Resultado incompleto: se leyeron las primeras 1.000 filas (máximo de "
                         "filas)"));
        v->close();
    }
};

TEST_CLASS(TstConsSql)
#include "tst_conssql.moc"
