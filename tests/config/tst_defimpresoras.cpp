// impresoras.cfg as both readers take it, and the printer definitions
// dialog against the test run's own CUPS scheduler.
#include "config/defimpresoras.h"
#include "config/impresorascfg.h"
#include "config/parametros.h"
#include "session/sesion.h"
#include "support/cups.h"
#include "support/fakedialogs.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using config::ImpresoraDefinida;
using Filas = QList<ImpresoraDefinida>;
// Registering the list type lets the data table carry a whole expected list in one column, which
// QTest::addColumn<Filas> and QFETCH need.
Q_DECLARE_METATYPE(Filas)

namespace QTest {
// When a QCOMPARE fails, each row prints as (code|name|mark), with x for a ticked row and a space
// for an unticked one. QTest releases the returned buffer, so it is a heap copy made by qstrdup.
template <> char* toString(const ImpresoraDefinida& f) {
    return qstrdup(QStringLiteral("(%1|%2|%3)")
                       .arg(f.codigo, f.nombre, f.marcada ? "x" : " ")
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TstDefImpresoras : public QObject {
    Q_OBJECT
    std::unique_ptr<Sesion> ventana;
    // init() replaces this folder before each test, so every test starts with an empty folder and
    // no impresoras.cfg until escribir() writes one.
    std::unique_ptr<QTemporaryDir> carpeta;

    QString archivo() const { return config::rutaImpresorasCfg(carpeta->path()); }
    // Writes the bytes exactly as given, with no line-ending translation, so each test controls
    // which lines end in CR, LF or CRLF.
    void escribir(const QByteArray& contenido) {
        QFile f(archivo());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }
    QByteArray leido() const {
        QFile f(archivo());
        // A missing file reads as "(no file)" rather than as empty bytes, so a test can tell an
        // emptied file from one that was never written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }

private slots:
    // The scheduler instance is obtained before the session is built, so it exists before any
    // dialog asks it for printers.
    void initTestCase() {
        ServidorCups::instancia();
        ventana = std::make_unique<Sesion>();
    }
    void init() {
        carpeta = std::make_unique<QTemporaryDir>();
        // The session's application folder is the fresh temporary folder, so the dialog reads and
        // writes the same file that archivo() names. Clearing the fake dialogs makes textos()
        // count only this test's messages.
        ventana->dir_aplicacion = carpeta->path();
        FakeDialogs::actual().limpiar();
    }
    void cleanupTestCase() { ventana.reset(); }

    void lectura_data() {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<Filas>("filas");
        const QString largo(300, QLatin1Char('L'));
        QTest::newRow("written by the dialog")
            << QByteArray("1,Contabilidad\r\n3,Recepcion\r\n")
            << Filas{{"1", "Contabilidad", true}, {"3", "Recepcion", true}};
        QTest::newRow("empty file") << QByteArray() << Filas{};
        // The tick follows the line ending: a line ended by a bare LF reads back unticked, and one
        // ended by CRLF reads back ticked.
        QTest::newRow("bare LF comes back unticked")
            << QByteArray("1,A\n3,B\r\n") << Filas{{"1", "A", false}, {"3", "B", true}};
        // A lone CR still ends a line, so "2,B" is read as a whole row and stays ticked.
        QTest::newRow("bare CR keeps the next line whole")
            << QByteArray("1,A\r2,B\r\n") << Filas{{"1", "A", true}, {"2", "B", true}};
        // A line without a comma is dropped without losing the rows around it.
        QTest::newRow("line without a comma between two")
            << QByteArray("1,A\r\nsuelta\r\n3,B\r\n") << Filas{{"1", "A", true}, {"3", "B", true}};
        QTest::newRow("line without a comma first")
            << QByteArray("suelta\r\n1,A\r\n") << Filas{{"1", "A", true}};
        // Empty lines yield no rows, whichever ending they have.
        QTest::newRow("empty lines") << QByteArray("\r\n1,A\r\n\n\r\n") << Filas{{"1", "A", true}};
        // Names and codes longer than 255 characters come back whole, with no cut.
        QTest::newRow("name over 255 characters") << ("1," + largo.toLatin1() + "\r\n2,B\r\n")
                                                  << Filas{{"1", largo, true}, {"2", "B", true}};
        QTest::newRow("code over 255 characters")
            << (largo.toLatin1() + ",A\r\n2,B\r\n") << Filas{{largo, "A", true}, {"2", "B", true}};
        // A final line with no ending is kept but reads back unticked.
        QTest::newRow("last line without its end")
            << QByteArray("1,A\r\n2,B") << Filas{{"1", "A", true}, {"2", "B", false}};
        // Only the first comma splits a line, so later commas stay in the name.
        QTest::newRow("name with a comma")
            << QByteArray("1,Piso 2, oficina\r\n") << Filas{{"1", "Piso 2, oficina", true}};
        // The literal is split after \xd1 so that "a" is not taken as part of the hex escape. The
        // bytes decode as Windows-1252, with \xd1 as Ñ and \xfa as ú.
        QTest::newRow("Windows-1252 name") << QByteArray("1,Impresora \xd1"
                                                         "and\xfa\r\n")
                                           << Filas{{"1", QStringLiteral("Impresora Ñandú"), true}};
    }
    void lectura() {
        QFETCH(QByteArray, contenido);
        QFETCH(Filas, filas);
        QCOMPARE(config::leerDefiniciones(contenido), filas);
        QStringList codigos;
        for (const ImpresoraDefinida& f : filas)
            codigos << f.codigo;
        // leerCodigos must return the codes of the same rows, in the same order.
        QCOMPARE(config::leerCodigos(contenido), codigos);
    }

    void escrituraDeLasFilasMarcadas() {
        const Filas filas{{"1", QStringLiteral("Contabilidad Ñ"), true},
                          {"2", "PDF", false},
                          {"3", "Recepcion", true}};
        // Only ticked rows are written, each ending in CRLF, and Ñ is encoded as the single byte
        // \xd1.
        const QByteArray esperado("1,Contabilidad \xd1\r\n3,Recepcion\r\n");
        QCOMPARE(config::escribirDefiniciones(filas), esperado);
        QCOMPARE(config::leerDefiniciones(esperado), Filas({filas[0], filas[2]}));
        // With no ticked rows, nothing at all is written.
        QCOMPARE(config::escribirDefiniciones({{"1", "A", false}}), QByteArray());
    }

    // Three printers of the scheduler, first and third ticked: the file
    // holds codes 1 and 3 with their names, and the dialog shows them again.
    void listarMarcarYGrabar() {
        const QStringList colas = ServidorCups::instancia().colas();
        // The rest of the test assumes the test scheduler has exactly three queues.
        QCOMPARE(colas.size(), 3);
        {
            Tfdefimpresoras dialogo(*ventana, nullptr);
            QCOMPARE(dialogo.ListView1->topLevelItemCount(), 0);
            // Listing fills the rows from numerarImpresoras(colas), so the third queue gets code
            // "3" and starts unticked.
            dialogo.ToolButton2Click();
            QCOMPARE(dialogo.filas(), config::numerarImpresoras(colas));
            QCOMPARE(dialogo.filas()[2], ImpresoraDefinida({"3", colas[2], false}));
            dialogo.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
            dialogo.ListView1->topLevelItem(2)->setCheckState(0, Qt::Checked);
            // After a successful save the save button is disabled and shows image 2.
            dialogo.ToolButton1Click();
            QVERIFY(!dialogo.ToolButton1->isEnabled());
            QCOMPARE(dialogo.ToolButton1->property("imagen").toInt(), 2);
        }
        const QByteArray esperado = ("1," + colas[0] + "\r\n3," + colas[2] + "\r\n").toLatin1();
        QCOMPARE(leido(), esperado);

        // A new dialog reads the saved file back, and every row read from it is ticked.
        Tfdefimpresoras otra(*ventana, nullptr);
        QCOMPARE(otra.filas(), Filas({{"1", colas[0], true}, {"3", colas[2], true}}));
        QVERIFY(otra.ToolButton1->isEnabled());
        // The editor offers the codes of the file.
        QCOMPARE(config::celdaValor(config::marcaImpresora, config::leerCodigos(esperado)).lista,
                 QStringList({"Predeterminada", "1", "3"}));

        // A new listing numbers again and gives "Grabar" back.
        otra.ToolButton1Click();
        // Listing again replaces the rows read from the file with freshly numbered ones and sets
        // the save button back to enabled with image 0.
        otra.ToolButton2Click();
        QVERIFY(otra.ToolButton1->isEnabled());
        QCOMPARE(otra.ToolButton1->property("imagen").toInt(), 0);
        QCOMPARE(otra.filas(), config::numerarImpresoras(colas));
    }

    void sinArchivoLaListaQuedaVacia() {
        Tfdefimpresoras dialogo(*ventana, nullptr);
        QCOMPARE(dialogo.ListView1->topLevelItemCount(), 0);
        // Without any codes, the editor offers only "Predeterminada".
        QCOMPARE(config::celdaValor(config::marcaImpresora, {}).lista,
                 QStringList{"Predeterminada"});
    }

    void grabarSinMarcarDejaElArchivoVacio() {
        escribir("1,A\r\n");
        Tfdefimpresoras dialogo(*ventana, nullptr);
        // Saving with every row unticked leaves an empty file. The file still exists, so leido()
        // does not return "(no file)".
        dialogo.ListView1->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        dialogo.ToolButton1Click();
        QCOMPARE(leido(), QByteArray());
    }

    void cerrarSinGrabarNoTocaElArchivo() {
        // A bare LF is used so that any rewrite by the dialog would show up in the final
        // comparison.
        escribir("1,A\n2,B\r\n");
        {
            Tfdefimpresoras dialogo(*ventana, nullptr);
            dialogo.ToolButton2Click();
            dialogo.close();
        }
        QCOMPARE(leido(), QByteArray("1,A\n2,B\r\n"));
    }

    void archivoQueNoSePuedeEscribir() {
        escribir("1,A\r\n");
        Tfdefimpresoras dialogo(*ventana, nullptr);
        // A folder takes the file's place: it cannot be replaced.
        QVERIFY(QFile::remove(archivo()));
        // A directory at the file's path makes the save fail. The button is clicked through the
        // shown widget, so the click goes through the dialog's real connection.
        QVERIFY(QDir().mkdir(archivo()));
        dialogo.show();
        QTest::mouseClick(dialogo.ToolButton1, Qt::LeftButton);
        // After the failure the button stays enabled with image 0, exactly one message is shown,
        // and ERRORES.TXT appears in the application folder.
        QVERIFY(dialogo.ToolButton1->isEnabled());
        QCOMPARE(dialogo.ToolButton1->property("imagen").toInt(), 0);
        const QStringList textos = FakeDialogs::actual().textos();
        QCOMPARE(textos.size(), 1);
        QVERIFY2(textos[0].startsWith("Se presento el siguiente error: No se pudo grabar el "
                                      "archivo"),
                 qPrintable(textos[0]));
        QVERIFY(QFile::exists(QDir(carpeta->path()).filePath("ERRORES.TXT")));
    }
};

TEST_CLASS(TstDefImpresoras)
#include "tst_defimpresoras.moc"
