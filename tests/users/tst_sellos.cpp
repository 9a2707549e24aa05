// Signed reviews and the change log against the database's owner: each
// tampering made with isql after a sign-off, and what the log viewer, the
// comparison (F6) and the seal kept on paper each say of it.
#include "apoyo.h"
#include "common/tablaspropias.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/transaction.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/lectores.h"
#include "support/servidor.h"
#include "support/testmain.h"
#include "users/operaciones.h"
#include "users/seguridad/filasello.h"
#include "users/seguridad/paginabitacora.h"
#include "users/seguridad/paginafirmas.h"
#include "users/seguridad/reglas.h"
#include "users/seguridad/sello.h"
#include "users/seguridad/ventana.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using seguridad::Tfseguridad;

namespace {

// What each face says after a tampering.
struct Dichos {
    // All three fields stay empty when dichos() gives up on a timeout, so a slow read or viewer
    // shows up as a failed startsWith or contains check rather than as a crash.
    QString visor;    // the viewer's chain line
    QString f6;       // the comparison's summary and its rows' explanations
    QString guardado; // the check of the seal kept on paper
};

} // namespace

// Each test starts from data made anew in init(): the account TSELLO, the own tables in the
// general database and in companies 001 to 003, two rows in the general log, one in 001, and one
// signed review whose seal is kept in sello.
class TstSellos : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Sesion> p;
    // Built from *p in init(); cleanup() resets it before p for that reason.
    std::unique_ptr<Tfseguridad> w;
    // Holds the PDFs that firmar() writes, each named after its note, such as primera.pdf for the
    // review signed in init().
    QTemporaryDir carpeta;
    QString sello; // the seal as read back from the PDF

    // The spy is made before the click so that a leido signal sent during the click itself is
    // still caught; false means no signal came within 20 seconds.
    bool leer() {
        QSignalSpy leido(w.get(), &Tfseguridad::leido);
        w->SpeedButton5Click();
        return leido.wait(20000);
    }
    // Signs the state read; the seal comes back from its PDF.
    QString firmar(const QString& nota) {
        // F2 signs only while the access review page is current, so the page is set before the
        // note and the key press.
        w->Paginas->setCurrentWidget(w->revisionAccesos);
        w->revisionAccesos->Nota->setText(nota);
        const QString pdf = carpeta.filePath(nota + ".pdf");
        // Queues the answer the fake save dialog will give, so F2 writes the PDF to that path
        // without asking anyone.
        FakeDialogs::actual().guardar.enqueue({pdf, 1});
        QTest::keyClick(w.get(), Qt::Key_F2);
        const QString texto = lectores::textoPdf(pdf);
        // A PDF without the scope line or the seal heading yields an empty seal, which fails the
        // 64-character check in init().
        if (!texto.contains("Alcance: todas las compañías") ||
            !texto.contains("Sello de la revisión de accesos"))
            return {};
        // The match takes 67 characters of digits and blanks; after sinBlancos drops the blanks,
        // init() expects 64 digits left, so the printed seal carries three blanks.
        const auto m = QRegularExpression("Sello:\\s*([0-9a-f ]{67})").match(texto);
        return m.hasMatch() ? lectores::sinBlancos(m.captured(1)) : QString();
    }
    // Works in a fixed order: reread the state, run the log viewer with F2 and take its chain
    // line, run the comparison with F6, then type the paper seal and check it with F8; a timeout
    // in either of the first two steps returns what was gathered so far.
    Dichos dichos() {
        Dichos d;
        if (!leer())
            return d;
        w->Paginas->setCurrentWidget(w->bitacoraCambios);
        QTest::keyClick(w.get(), Qt::Key_F2);
        // The viewer is taken as finished once Panel3 is hidden.
        if (!QTest::qWaitFor([this] { return w->bitacoraCambios->Panel3->isHidden(); }, 20000))
            return d;
        d.visor = w->bitacoraCambios->LCadena->text();
        w->Paginas->setCurrentWidget(w->revisionAccesos);
        QTest::keyClick(w.get(), Qt::Key_F6);
        const platform::DataSet& c = *w->revisionAccesos->cambios.datos;
        d.f6 = w->revisionAccesos->cambios.resumen->text();
        // Each comparison row is added as its own line, as in "Derecho: CAJA 1 | la fila de la
        // bitácora que lo explicaría está rota", after the summary line.
        for (int r = 0; r < c.rowCount(); ++r)
            d.f6 += '\n' + c.textAt(r, c.fieldIndex("QUE")) + ": " +
                    c.textAt(r, c.fieldIndex("DETALLE")) + " | " +
                    c.textAt(r, c.fieldIndex("EXPLICACION"));
        // Clearing first makes textos().value(0) the F8 message and not a message left over from
        // F2 or F6; it is an empty string if no dialog appeared.
        FakeDialogs::actual().limpiar();
        // The seal from init() goes in the readable form a person would copy from paper, which is
        // what F8 checks against the database.
        w->revisionAccesos->sello->ESello->setText(seguridad::selloLegible(sello));
        QTest::keyClick(w.get(), Qt::Key_F8);
        d.guardado = FakeDialogs::actual().textos().value(0);
        return d;
    }

private slots:
    void init() {
        FakeDialogs::actual().limpiar();
        ubicacion = ServidorPrueba::instancia().crearDatos();
        apoyo::crearCuenta(ubicacion, "TSELLO", "tsello1");
        p = apoyo::sesionAdministrador(ubicacion);
        comun::TablasPropias general("general");
        // Only the tables that faltan reports as missing are created, both here and for each
        // company below.
        general.crear(p->orvilex, general.faltan(p->orvilex));
        for (const char* cia : {"001", "002", "003"}) {
            auto conexion = p->conexionCompania(cia);
            comun::TablasPropias propias("compania");
            propias.crear(*conexion, propias.faltan(*conexion));
        }
        // Two rows in the general log and one in 001 before the sign-off.
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('TSELLO', 'Sellado', 'N'); commit;");
        // Each rule saved here adds one row to the general log, which makes the two rows the
        // comment above counts.
        for (const char* nombre : {"Pagos", "Compras"}) {
            seguridad::Regla regla{0, nombre, {}, {{{"COMPRAS", 0}}, {{"BANCOS", 1}}}};
            seguridad::grabarRegla(p->orvilex, regla, bitacora::autorDe(*p));
        }
        // Saved with an author for company 001, so its log row goes to that company's database;
        // hecha must be true or the setup stops here.
        QVERIFY(usuarios::grabarDerechos(p->ConMantenim, bitacora::autorDe(*p, "001"), "CAJERO",
                                         {{"CAJA", 0, true}})
                    .hecha);
        w = std::make_unique<Tfseguridad>(*p, nullptr);
        // The spy is set up before show() because showing the window starts the first read.
        QSignalSpy leido(w.get(), &Tfseguridad::leido);
        w->show();
        QVERIFY(leido.wait(20000));
        sello = firmar("primera");
        // An empty string returned by firmar() fails here, so every test runs with a readable seal
        // for review 1.
        QCOMPARE(sello.size(), 64);
        FakeDialogs::actual().limpiar();
    }
    // The window goes before the session, and the server account is deleted last, since some rows
    // alter it at server level.
    void cleanup() {
        w.reset();
        p.reset();
        apoyo::borrarCuenta(ubicacion, "TSELLO");
    }

    // The baseline with nothing touched: the chain is whole, F6 is headed by review 1, and the
    // paper seal matches.
    void nadaTocado() {
        const Dichos d = dichos();
        QVERIFY2(d.visor.startsWith("Cadena íntegra"), qPrintable(d.visor));
        QVERIFY2(d.f6.startsWith("Cambios desde la última revisión (la 1"), qPrintable(d.f6));
        QVERIFY2(d.guardado.startsWith("La base coincide con el sello: la revisión 1 sigue como "
                                       "se firmó y las bitácoras conservan sus filas (la BD "
                                       "general hasta la fila "),
                 qPrintable(d.guardado));
    }

    // Each row gives the database file, the SQL to run, and the expected text: contained in the
    // viewer line, contained in F6, and the start of the F8 message.
    void tamperings_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("visor");
        QTest::addColumn<QString>("f6");
        QTest::addColumn<QString>("guardado");
        // Used for rows that leave the log chain whole, and for rows where the paper seal still
        // matches the database.
        const QString integra = "Cadena íntegra";
        const QString coincide = "La base coincide con el sello";
        QTest::newRow("revisor y nota de la revisión cambiados")
            << "general.fdb"
            << "update mant_revisiones set revisor = 'OTRO', nota = 'otra' where revi_id = 1;"
            << integra << "La revisión 1 se cambió fuera de la consola después de firmarla"
            << "El sello es el de la revisión 1, pero la base ya no coincide con él. La revisión "
               "1 se cambió";
        QTest::newRow("fila del estado de una compañía borrada")
            << "general.fdb"
            << "delete from mant_revision_companias where revi_id = 1 and compania = '002';"
            << integra
            << "La revisión 1 está incompleta: faltan las filas de su estado de la compañía 002"
            << "El sello es el de la revisión 1, pero la base ya no coincide con él. La revisión "
               "1 está incompleta";
        QTest::newRow("cabeza guardada en la revisión reescrita")
            << "general.fdb"
            << "update mant_revisiones set cabeza_hash = lpad('', 64, 'a') where revi_id = 1;"
            << integra << "La revisión 1 se cambió fuera de la consola"
            << "El sello es el de la revisión 1, pero la base ya no coincide";
        QTest::newRow("sello de la revisión borrado")
            << "general.fdb"
            << "delete from mant_revision_sellos where revi_id = 1;" << integra
            << "La revisión 1 no tiene el sello que la consola le puso al firmarla"
            << "Ninguna revisión de esta base tiene el sello";
        // Deletes the last two log rows, since bita_id is at least max minus one, then points the
        // head at the new last row and its hash; the chain still reads as whole, and only the
        // review comparison and the seal notice that rows are missing.
        QTest::newRow("últimas filas de la bitácora borradas y cabeza movida")
            << "general.fdb"
            << "delete from mant_bitacora where bita_id >= (select max(bita_id) - 1 from "
               "mant_bitacora); update mant_bitacora_cabeza set ultimo_id = (select "
               "max(bita_id) from mant_bitacora), hash = (select hash from mant_bitacora where "
               "bita_id = (select max(bita_id) from mant_bitacora));"
            << integra << "se reescribió desde la revisión"
            << "El sello es el de la revisión 1, que sigue como se firmó, pero la bitácora de la "
               "BD general ya no tiene su fila";
        // Editing the oldest log row breaks the chain in the viewer, while the seal still matches
        // because review 1 is untouched.
        QTest::newRow("fila de la bitácora cambiada")
            << "general.fdb"
            << "update mant_bitacora set usuario = 'OTRO' where bita_id = (select min(bita_id) "
               "from mant_bitacora);"
            << "Cadena rota en la BD general en la fila"
            << "Cadena de la bitácora de la BD " << coincide;
        // Changes made at server level leave no log row, so F6 lists them as changes without
        // record while the seal still matches.
        QTest::newRow("cuenta hecha administrador del servidor con isql")
            << "general.fdb"
            << "alter user TSELLO grant admin role;" << integra
            << "Cuenta del servidor: administrador del servidor (RDB$ADMIN) | sin registro"
            << coincide;
        QTest::newRow("cuenta desactivada con isql")
            << "general.fdb"
            << "alter user TSELLO inactive;" << integra
            << "Cuenta del servidor: cuenta activa | sin registro" << coincide;
    }
    void tamperings() {
        QFETCH(QString, base);
        QFETCH(QString, sql);
        QFETCH(QString, visor);
        QFETCH(QString, f6);
        QFETCH(QString, guardado);
        // Each SQL in the data table ends in a semicolon, so adding commit gives a complete
        // script.
        apoyo::sql(ubicacion, base, sql + "commit;");
        const Dichos d = dichos();
        QVERIFY2(d.visor.contains(visor), qPrintable(d.visor));
        QVERIFY2(d.f6.contains(f6), qPrintable(d.f6));
        QVERIFY2(d.guardado.startsWith(guardado), qPrintable(d.guardado));
        // A review that is not as it was signed is compared with nothing.
        if (f6.startsWith("La revisión 1"))
            QVERIFY2(!d.f6.contains("sin registro"), qPrintable(d.f6));
    }

    // A review rewritten whole with a seal made anew: the database alone
    // cannot tell, the seal kept on paper can.
    void revisionRehechaConSuSello() {
        // The note is changed by hand first; the seal is then computed again over the altered
        // review and stored, leaving the database consistent with itself.
        apoyo::sql(ubicacion, "general.fdb",
                   "update mant_revisiones set nota = 'rehecha' where revi_id = 1; commit;");
        platform::inTransaction(p->orvilex, [](QSqlDatabase& db) {
            const QString nuevo = seguridad::calcularSello(db, 1, {});
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("update mant_revision_sellos set sello = '%1' where "
                                          "revi_id = 1")
                               .arg(nuevo)));
        });
        // F6 sees nothing wrong with the review, and only the paper seal from init() no longer
        // matches any review.
        const Dichos d = dichos();
        QVERIFY2(d.f6.startsWith("Cambios desde la última revisión (la 1"), qPrintable(d.f6));
        QVERIFY2(d.guardado.startsWith("Ninguna revisión de esta base tiene el sello"),
                 qPrintable(d.guardado));
    }

    // A review in the middle changed: the last one's chain says so.
    void revisionDelMedioCambiada() {
        // Signing a second time creates review 2; the seal it returns is not needed here.
        firmar("segunda");
        apoyo::sql(ubicacion, "general.fdb",
                   "update mant_revisiones set nota = 'otra' where revi_id = 1; commit;");
        const Dichos d = dichos();
        QVERIFY2(d.f6.contains("La cadena de sellos está rota antes de la revisión 2"),
                 qPrintable(d.f6));
    }

    // A change after the sign-off whose log row was then edited by hand is
    // not taken as explained by it: the row is broken, and F6 says so.
    void cambioUnidoAFilaRota() {
        // Adds right CAJA 1 after the sign-off, which writes a new row to the log of company 001.
        QVERIFY(usuarios::grabarDerechos(p->ConMantenim, bitacora::autorDe(*p, "001"), "CAJERO",
                                         {{"CAJA", 0, true}, {"CAJA", 1, true}})
                    .hecha);
        // Edits that newest row in company 001, the one that would explain the change.
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "update mant_bitacora set usuario = 'OTRO' where bita_id = (select "
                   "max(bita_id) from mant_bitacora); commit;");
        const Dichos d = dichos();
        QVERIFY2(d.visor.contains("Cadena rota en la compañía 001"), qPrintable(d.visor));
        QVERIFY2(d.f6.contains("Derecho: CAJA 1") &&
                     d.f6.contains("la fila de la bitácora que lo explicaría está rota"),
                 qPrintable(d.f6));
        // The summary counts both changes as having no record, so the broken row explains neither
        // of them.
        QVERIFY2(d.f6.contains("2 cambios, 2 sin registro"), qPrintable(d.f6));
    }

    // A seal mistyped is said to be one.
    void selloMalEscrito() {
        // The seal box on the log viewer page is used here, and five digits are far from the 64 a
        // seal has.
        w->Paginas->setCurrentWidget(w->bitacoraCambios);
        w->bitacoraCambios->sello->ESello->setText("12345");
        QTest::keyClick(w.get(), Qt::Key_F8);
        QCOMPARE(FakeDialogs::actual().textos().value(0),
                 "El sello escrito no es válido: son 64 cifras hexadecimales (0-9, a-f), con o "
                 "sin espacios.");
    }
};

TEST_CLASS(TstSellos)
#include "tst_sellos.moc"
