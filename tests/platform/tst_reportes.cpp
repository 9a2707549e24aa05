// The report engine over real rows of the demo company: project file,
// pages, renderers, setup hook, default setup dialog and preview.
#include "platform/ansi.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/reports/renderers.h"
#include "platform/reports/reportpreview.h"
#include "platform/reports/reportproject.h"
#include "platform/reports/reportsystem.h"
#include "platform/reports/setupdialog.h"
#include "support/cups.h"
#include "support/fakedialogs.h"
#include "support/lectores.h"
#include "support/servidor.h"
#include "support/testmain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace platform;
using namespace lectores;

namespace {

// Runs pdftotext with -layout so columns keep their positions, and with "-" as the output so the
// text comes back on stdout. It waits up to 60 s and returns whatever stdout held. If the tool
// cannot start or does not finish in time, the result is empty or partial, and the checks that use
// it fail.
QString pdfATexto(const QString& archivo) {
    QProcess proceso;
    proceso.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), archivo, "-"});
    proceso.waitForFinished(60000);
    return QString::fromUtf8(proceso.readAllStandardOutput());
}

// pdftotext ends every page with a form feed.
QStringList paginasPdf(const QString& archivo) {
    // Splitting on the form feed leaves one empty piece after the last page. For example, "a\fb\f"
    // gives ["a", "b", ""], and dropping the blank tail leaves 2 pages. Only a tail that is blank
    // after trimming is dropped.
    QStringList paginas = pdfATexto(archivo).split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

// SOURCE_DIR is pasted in at compile time, so the project file is read from the source tree, not
// from the build folder.
const QString kProyecto = QStringLiteral(SOURCE_DIR "/resources/auditoria.rav");

// Every value is in the column, whole and in the order of the rows.
void enOrden(const QString& columna, const QStringList& valores, const QString& donde) {
    // Each value is looked up in the form sinBlancos gives it, and the search only goes forward.
    // For example, with values ["A", "B"] and the column "xAyB", A is found at 1, desde becomes 2,
    // and B is found at 3. With the column "BA", A is found at 1 and the search for B starts at 2,
    // so it fails. A value cut short, or out of row order, makes the check fail.
    qsizetype desde = 0;
    for (const QString& valor : valores) {
        const QString buscado = sinBlancos(valor);
        const qsizetype en = columna.indexOf(buscado, desde);
        QVERIFY2(en >= 0, qPrintable(QStringLiteral("%1: falta \"%2\"").arg(donde, valor)));
        desde = en + buscado.size();
    }
}

} // namespace

// One connection to the demo company's database is shared by every test. It is opened in
// initTestCase and closed in cleanupTestCase. All output files go into the temporary folder, which
// QTemporaryDir removes when the test object is destroyed.
class TstReportes : public QObject {
    Q_OBJECT
    QString ubicacion;
    // Owned here, so reset() in cleanupTestCase closes the connection before the test object goes
    // away.
    std::unique_ptr<Connection> conexion;
    // Every test writes its files under this folder, so runs never touch each other's files.
    QTemporaryDir carpeta;

    // A window with the engine's parts, the way report windows hold them.
    struct Ventana {
        // Parent of every engine object the constructor creates. Deleting the Ventana deletes them
        // all, so the raw pointers below do not own anything.
        QWidget ventana;
        DataSet* datos;
        ReportSystem* sistema;
        ReportProject* proyecto;
        PdfRenderer* pdf;
        TextRenderer* texto;

        // The dataset is opened before the project, and the report parameters are set only after
        // the project is open. The data link is named RAuditor, the name that ningunValorRecortado
        // also uses for the audit reports; it uses RAccesos for the Accesos report.
        Ventana(Connection* conexion, const QString& sql, const QVariantList& parametros = {}) {
            datos = new DataSet(QStringLiteral("CRepauditor"), conexion, &ventana);
            datos->setCommandText(sql, parametros);
            datos->open();
            new DataConnection(QStringLiteral("RAuditor"), datos, &ventana);
            sistema = new ReportSystem(&ventana, QStringLiteral("RvSystem1"));
            // Only the ShowStatus bit is cleared, and the other options keep their defaults. The
            // statusChanged signal still reaches the tests that listen for it, as
            // pdfPaginadoConGruposYParametros shows.
            sistema->systemOptions &= ~ReportSystem::ShowStatus;
            proyecto = new ReportProject(&ventana, QStringLiteral("RvProject1"));
            proyecto->engine = sistema;
            proyecto->projectFile = kProyecto;
            proyecto->open();
            // These three parameters fill the page headers. The tests search the output for
            // exactly these strings.
            proyecto->setParam(QStringLiteral("Compania"), QStringLiteral("Compañía de Prueba"));
            proyecto->setParam(QStringLiteral("Titulo"),
                               QStringLiteral("Usuario:Todos - Tipo:Todos"));
            proyecto->setParam(QStringLiteral("Usuario"), QStringLiteral("GERENTE"));
            pdf = new PdfRenderer(&ventana, QStringLiteral("RvRenderPDF1"));
            texto = new TextRenderer(&ventana, QStringLiteral("RvRenderText1"));
        }
    };

    // The limit is the row count plus 1000, padded with zeros to six digits. For example, 150
    // gives "001150", so the rows 001001 to 001150 are kept. The string comparison with <= works
    // only because every number has the same width.
    static QString auditoria(int filas) {
        // Document numbers run from 001001 up, one per audit row.
        return QStringLiteral("select * from rep_auditoria('', '01/01/2000', '31/12/2100', 0, '') "
                              "where numerodoc <= '%1' order by usuario, fecha, hora")
            .arg(1000 + filas, 6, 10, QLatin1Char('0'));
    }

private slots:
    // Builds the demo data once for the whole class and logs in as GERENTE. The field date and
    // time formats are set to dd/MM/yyyy and hh:mm:ss, which is the text the later checks expect
    // in the reports.
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        conexion = std::make_unique<Connection>(QStringLiteral("reportes"));
        conexion->setParam(QStringLiteral("Database"),
                           ServidorPrueba::ruta(ubicacion, "001/contabil.fdb"));
        conexion->setParam(QStringLiteral("User_Name"), QStringLiteral("GERENTE"));
        conexion->setParam(QStringLiteral("password"), QStringLiteral("gerente"));
        conexion->connect();
        setFieldDateFormats(QStringLiteral("dd/MM/yyyy"), QStringLiteral("hh:mm:ss"));
    }
    // Closes the shared connection before the temporary folder and the object are destroyed.
    void cleanupTestCase() { conexion.reset(); }

    // The path sits under the temporary folder and is never created. open() must throw a
    // ReportError whose text quotes that full path, and the project must stay closed afterwards.
    void archivoDeProyectoInexistenteLoNombra() {
        ReportProject proyecto(nullptr);
        proyecto.projectFile = carpeta.filePath(QStringLiteral("mantenimiento/reportes/x.rav"));
        try {
            proyecto.open();
            QFAIL("a missing project file was accepted");
        } catch (const ReportError& e) {
            QCOMPARE(e.text(), QStringLiteral("No se encontró el archivo de reportes \"%1\"")
                                   .arg(proyecto.projectFile));
        }
        QVERIFY(!proyecto.isOpen());
    }

    // The four reports must come back in this order. Asking for "porusuario" in lower case throws,
    // which shows that report names are matched case-sensitively.
    void proyectoTieneLosCuatroReportes() {
        ReportProject proyecto(nullptr);
        proyecto.projectFile = kProyecto;
        proyecto.open();
        QCOMPARE(proyecto.reportNames(),
                 QStringList({"PorUsuario", "PorFecha", "PorTipo", "Accesos"}));
        QVERIFY_THROWS_EXCEPTION(ReportError, proyecto.selectReport(QStringLiteral("porusuario")));
    }

    // Groups, headings, header parameters and "n de m" on every page.
    void pdfPaginadoConGruposYParametros() {
        // There are 150 rows. With AllowSetup cleared, no setup dialog is shown. With the File
        // destination and the PDF renderer, execute writes the PDF straight to outputFileName.
        Ventana v(conexion.get(), auditoria(150));
        v.proyecto->selectReport(QStringLiteral("PorUsuario"));
        v.sistema->systemSetups &= ~ReportSystem::AllowSetup;
        v.sistema->defaultDest = ReportSystem::Destination::File;
        v.sistema->renderObject = v.pdf;
        v.sistema->outputFileName = carpeta.filePath(QStringLiteral("usuarios.pdf"));
        // Collects every status message so the page progress can be checked afterwards.
        QStringList estados;
        connect(v.sistema, &ReportSystem::statusChanged, this,
                [&estados](const QString& t) { estados << t; });
        v.proyecto->execute();

        const QStringList paginas = paginasPdf(v.sistema->outputFileName);
        // 150 rows grouped by five users must fill at least 5 pages.
        QVERIFY(paginas.size() >= 5);
        QCOMPARE(estados.first(), QStringLiteral("Generando página 1"));
        // The first status names page 1, and some status names the last page, so the progress
        // counts through to the end.
        QVERIFY(estados.contains(QStringLiteral("Generando página %1").arg(paginas.size())));
        // Each page must carry its own "Página p de n", with n equal to the real page count. Each
        // page must also carry the header parameters and the column headings.
        for (int p = 0; p < paginas.size(); ++p) {
            const QString& texto = paginas[p];
            QVERIFY2(
                texto.contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(paginas.size())),
                qPrintable(texto));
            QVERIFY(texto.contains(QStringLiteral("Compañía de Prueba")));
            QVERIFY(texto.contains(QStringLiteral("Usuario:Todos - Tipo:Todos")));
            QVERIFY(texto.contains(QStringLiteral("Usuario: GERENTE")));
            QVERIFY(texto.contains(QStringLiteral("Razón de anulación")));
            QVERIFY(texto.contains(QStringLiteral("Documento")));
        }
        // The pages are joined so that group headers and totals can be found wherever they fall.
        const QString todo = paginas.join(QString());
        // One group header per user of the demo data.
        for (const char* usuario : {"BODEGA", "CAJERO", "GERENTE", "SYSDBA", "VENDE01"})
            QVERIFY(todo.contains(QStringLiteral("Usuario: ") + QLatin1String(usuario)));
        QVERIFY(todo.contains(QStringLiteral("Total de operaciones: 150")));
        // Every row is there: each document number of the rows.
        for (int fila = 0; fila < v.datos->rowCount(); ++fila)
            QVERIFY(todo.contains(v.datos->textAt(fila, v.datos->fieldIndex("NUMERODOC"))));
    }

    // The text renderer puts the same cells at 10 cpi and 6 lpi.
    void textoPlanoEnRejilla() {
        // generate() builds the pages without sending them anywhere. The text renderer then writes
        // them to a file of our choosing.
        Ventana v(conexion.get(), auditoria(150));
        v.proyecto->selectReport(QStringLiteral("PorFecha"));
        const ReportDocument documento = v.proyecto->generate();
        const QString archivo = carpeta.filePath(QStringLiteral("fecha.txt"));
        v.texto->render(documento, archivo);
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // 0xE1 is "á" in Windows-1252, so this shows the file is written in that code page and not
        // in UTF-8.
        QVERIFY(bytes.contains("P\xe1gina 1 de ")); // Windows-1252
        // Lines end in CRLF. The absence of "\n\n" shows that no bare LF line endings are used.
        QVERIFY(bytes.contains("\r\n"));
        QVERIFY(!bytes.contains("\n\n"));
        // Pages are separated by form feeds, and there must be exactly as many as the document
        // has.
        const QStringList paginas = fromAnsi(bytes).split(QLatin1Char('\f'));
        QCOMPARE(paginas.size(), documento.pages.size());
        for (int p = 0; p < paginas.size(); ++p) {
            const QStringList lineas = paginas[p].split(QStringLiteral("\r\n"));
            // The page is 8.5 in tall at 6 lines per inch, which gives 51 lines. It is 11 in wide
            // at 10 characters per inch, which gives 110 columns.
            QVERIFY(lineas.size() <= 51); // 8.5 in at 6 lpi
            for (const QString& linea : lineas)
                QVERIFY2(linea.size() <= 110, qPrintable(linea)); // 11 in at 10 cpi
            // Company centred on line 3, page number right-aligned at column 106.
            QCOMPARE(lineas[3].trimmed(), QStringLiteral("Compañía de Prueba"));
            // The company name must start at column 47, give or take one, to count as centred.
            QVERIFY(qAbs(lineas[3].indexOf(QStringLiteral("Compa")) - 47) <= 1);
            const QString pie = QStringLiteral("Página %1 de %2").arg(p + 1).arg(paginas.size());
            QVERIFY2(lineas[47].endsWith(pie), qPrintable(lineas[47]));
            QCOMPARE(lineas[47].size(), 106);
            QVERIFY(lineas[9].contains(QStringLiteral("Fecha      Hora     Usuario")));
        }
    }

    // The header's time carries the workstation's own AM/PM markers.
    void horaConLasMarcasDeLaRegion() {
        // Five rows are enough, because only the header time is checked.
        Ventana v(conexion.get(), auditoria(5));
        v.proyecto->selectReport(QStringLiteral("PorFecha"));
        // The fake clock fixes "now" at 14:57:11 on 11 December 2026, so the header shows
        // 11/12/2026 in dd/MM/yyyy form.
        FakeDialogs::actual().ahora = QDateTime(QDate(2026, 12, 11), QTime(14, 57, 11));
        // Puts the default locale back to Spanish (Colombia) when the function returns. That also
        // happens when a QVERIFY fails and the function returns early, so the English locale set
        // below does not leak into later tests.
        const auto volver =
            qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Colombia)); });
        // "P. M." as the region writes it (its space is a no-break one).
        const QString colombiana =
            QLocale().toString(QTime(14, 57, 11), QStringLiteral("hh:mm:ss AP"));
        // Checks that the locale really gives a 12-hour time with the "P." marker before the
        // report is compared against it.
        QVERIFY(colombiana.startsWith(QStringLiteral("02:57:11 P.")));
        QVERIFY(v.texto->text(v.proyecto->generate())
                    .contains(QStringLiteral("11/12/2026 ") + colombiana));
        // With the United States English locale, the same moment must show the plain "PM" marker.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(v.texto->text(v.proyecto->generate())
                    .contains(QStringLiteral("11/12/2026 02:57:11 PM")));
    }

    // An annulment reason of 600 words wraps to more lines than a page
    // holds: it continues on the next pages, every word in order, in the
    // PDF and in the text, and no line runs past the page.
    void textoLargoSigueEnLasPaginasSiguientes() {
        // The words run r001 to r600, all three digits wide, so no word is the start of another.
        // indexOf therefore finds each one exactly.
        QStringList palabras;
        for (int i = 1; i <= 600; ++i)
            palabras << QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'));
        // The bound parameter is cast and returned as razonanula, so both selected rows (numerodoc
        // up to 001002) carry the whole 600-word text in place of their real reason.
        Ventana v(conexion.get(),
                  QStringLiteral("select usuario, fecha, hora, documento, numerodoc, operacion, "
                                 "equipo, cast(? as varchar(8000)) as razonanula "
                                 "from rep_auditoria('', '01/01/2000', '31/12/2100', 0, '') "
                                 "where numerodoc <= '001002' order by usuario, fecha, hora"),
                  {palabras.join(QLatin1Char(' '))});
        QCOMPARE(v.datos->rowCount(), 2);
        v.proyecto->selectReport(QStringLiteral("PorUsuario"));
        const ReportDocument documento = v.proyecto->generate();
        // Two rows of 600 wrapped words need at least 8 pages.
        QVERIFY(documento.pages.size() >= 8);

        const QString pdf = carpeta.filePath(QStringLiteral("razonlarga.pdf"));
        v.pdf->render(documento, pdf);
        const QStringList paginas = paginasPdf(pdf);
        // The PDF must keep the document's page count, so the renderer adds or drops no pages.
        QCOMPARE(paginas.size(), documento.pages.size());
        const QString texto = v.texto->text(documento);
        const QStringList paginasTexto = texto.split(QLatin1Char('\f'));
        // Each text page stays within 51 lines. The "de n" in its footer must count every page,
        // including the continuation pages.
        for (int p = 0; p < paginasTexto.size(); ++p) {
            QVERIFY(paginasTexto[p].split(QStringLiteral("\r\n")).size() <= 51);
            QVERIFY(paginasTexto[p].contains(
                QStringLiteral("Página %1 de %2").arg(p + 1).arg(paginasTexto.size())));
        }
        // Both the PDF text and the plain text are checked. desde carries over from the first pass
        // to the second, so the second row's 600 words must all come after the first row's, each
        // in order.
        for (const QString& salida : {paginas.join(QString()), texto}) {
            // Both rows carry every word.
            qsizetype desde = 0;
            for (int vez = 0; vez < 2; ++vez)
                for (const QString& palabra : palabras) {
                    const qsizetype en = salida.indexOf(palabra, desde);
                    QVERIFY2(en >= 0, qPrintable(palabra));
                    desde = en + palabra.size();
                }
        }
    }

    // Four reports times four outputs gives 16 rows, named, for example, "PorFecha pdf".
    void ningunValorRecortado_data() {
        QTest::addColumn<QString>("reporte");
        QTest::addColumn<QString>("salida");
        for (const char* reporte : {"PorUsuario", "PorFecha", "PorTipo", "Accesos"})
            for (const char* salida : {"texto", "pdf", "prn", "ndr"})
                QTest::addRow("%s %s", reporte, salida) << reporte << salida;
    }
    // Values as long as their fields (a computer name of 60 characters
    // without a blank, a reason with a line break, a mail address of 90
    // characters) in every report of the project, written as plain text,
    // PDF, the printer driver's output (the painter's drawing, as the
    // printer and the preview get it) and a page snapshot (read back as
    // text): read back by position, every value is whole in its column and
    // every line of a band is whole.
    void ningunValorRecortado() {
        // The report name decides which fields and rows are built and which data link name is
        // used.
        QFETCH(QString, reporte);
        QFETCH(QString, salida);
        const bool accesos = reporte == QLatin1String("Accesos");
        QWidget ventana;
        // The dataset has no connection. Its fields are declared here and its rows are filled in
        // memory, so each value is known exactly and can be searched for.
        auto* datos = new DataSet(QStringLiteral("Filas"), nullptr, &ventana);
        QList<QStringList> filas;
        if (accesos) {
            datos->setFields({{"CODUSER", FieldKind::String, 10},
                              {"VEND", FieldKind::Integer},
                              {"CAJA", FieldKind::Integer},
                              {"PUNTO", FieldKind::Integer},
                              {"AGENCIA", FieldKind::Integer},
                              {"NOMAGENCIA", FieldKind::String, 60},
                              {"EMAIL", FieldKind::String, 100},
                              {"MODULO", FieldKind::String, 20},
                              {"CODOPC", FieldKind::Integer},
                              {"OPCION", FieldKind::String, 60},
                              {"SINO", FieldKind::FixedString, 2},
                              {"NomUser", FieldKind::String, 60},
                              {"Administra", FieldKind::String, 2}});
            // Eight rows, grouped by i / 3: rows 0 to 2 belong to USUARIO0, rows 3 to 5 to
            // USUARIO1, and rows 6 and 7 to USUARIO2. Each group shares its seller, till, point of
            // sale, branch, mail and name, so the group headers repeat across rows.
            for (int i = 0; i < 8; ++i)
                filas << QStringList{
                    QStringLiteral("USUARIO%1").arg(i / 3),
                    QString::number(100000 + i / 3),
                    QString::number(2000000 + i / 3),
                    QString::number(30000000 + i / 3),
                    QString::number(400000000 + i / 3),
                    QStringLiteral("Sucursal principal de la zona norte del valle, sede %1")
                        .arg(i / 3),
                    QStringLiteral(
                        "usuario.de.prueba.con.un.nombre.largo.%1@comercializadora-andina-"
                        "del-valle.com.co")
                        .arg(i / 3),
                    QStringLiteral("CONTABILIDAD_GENERAL"),
                    QString::number(1000000 + i),
                    QStringLiteral("Consulta de documentos anulados por usuario y fecha, número %1")
                        .arg(i),
                    QStringLiteral("S"),
                    QStringLiteral("María de los Ángeles Quiñónez de la Torre y Peñaranda %1")
                        .arg(i / 3),
                    QStringLiteral("N")};
        } else {
            datos->setFields({{"USUARIO", FieldKind::String, 10},
                              {"FECHA", FieldKind::Date},
                              {"HORA", FieldKind::Time},
                              {"DOCUMENTO", FieldKind::String, 60},
                              {"OPERACION", FieldKind::String, 30},
                              {"NUMERODOC", FieldKind::String, 10},
                              {"RAZONANULA", FieldKind::String, 255},
                              {"EQUIPO", FieldKind::String, 60}});
            // Twelve rows for three users (i / 4). For example, i = 11 gives day 6, 19:21:31, and
            // document number "9876543211", which fills the 10-character field. Odd rows get a
            // reason with a line break inside it. Rows 0, 3, 6 and 9 get the long workstation
            // name.
            for (int i = 0; i < 12; ++i)
                filas << QStringList{
                    QStringLiteral("ADMINIST%1").arg(i / 4),
                    QDate(2026, 12, 1 + i / 2).toString(QStringLiteral("dd/MM/yyyy")),
                    QTime(8 + i, 10 + i, 20 + i).toString(QStringLiteral("hh:mm:ss")),
                    QStringLiteral("Comprobante de egreso con retención en la fuente, tipo %1")
                        .arg(i / 3),
                    QStringLiteral("Anulación por devolución nº %1").arg(i),
                    QStringLiteral("98765432%1").arg(i, 2, 10, QLatin1Char('0')),
                    i % 2 ? QStringLiteral("Error de digitación en el valor del documento %1;\n"
                                           "se repite con el número siguiente y se informa al "
                                           "auditor de la sucursal")
                                .arg(i)
                          : QString(),
                    i % 3 ? QStringLiteral("EQUIPO-%1").arg(i)
                          : QStringLiteral("SERVIDOR-CONTABILIDAD-PRINCIPAL-SEDE-NORTE-EDIFICIO-"
                                           "%1")
                                .arg(i)};
        }
        // The field list must be in place before the first append.
        datos->createDataSet();
        for (const QStringList& fila : filas) {
            datos->append();
            for (int f = 0; f < fila.size(); ++f) {
                // Date and time strings are parsed back into typed values. The dataset then
                // formats them again with the dd/MM/yyyy and hh:mm:ss formats set in initTestCase,
                // so the printed text matches the strings kept in filas.
                const FieldKind clase = datos->field(f).kind;
                datos->setValue(
                    f, clase == FieldKind::Date ? QVariant(QDate::fromString(fila[f], "dd/MM/yyyy"))
                       : clase == FieldKind::Time ? QVariant(QTime::fromString(fila[f], "hh:mm:ss"))
                                                  : QVariant(fila[f]));
            }
            // Each row is posted before the next append.
            datos->post();
        }
        // The reports find their data through this link name: RAccesos for the Accesos report,
        // RAuditor for the others.
        new DataConnection(accesos ? QStringLiteral("RAccesos") : QStringLiteral("RAuditor"), datos,
                           &ventana);
        auto* sistema = new ReportSystem(&ventana);
        sistema->systemSetups &= ~ReportSystem::AllowSetup;
        sistema->systemOptions &= ~ReportSystem::ShowStatus;
        sistema->defaultDest = ReportSystem::Destination::File;
        sistema->outputFileName = carpeta.filePath(reporte + QLatin1Char('.') + salida);
        // Native output is used only for "prn". For "ndr" no renderer is set, and the file is read
        // back below with loadSnapshot.
        sistema->doNativeOutput = salida == QLatin1String("prn");
        if (salida == QLatin1String("texto"))
            sistema->renderObject = new TextRenderer(&ventana);
        if (salida == QLatin1String("pdf"))
            sistema->renderObject = new PdfRenderer(&ventana);
        auto* proyecto = new ReportProject(&ventana);
        proyecto->engine = sistema;
        proyecto->projectFile = kProyecto;
        proyecto->open();
        proyecto->selectReport(reporte);
        // A long company name and title test that the page header lines are not cut short either.
        proyecto->setParam(QStringLiteral("Compania"),
                           QStringLiteral("Comercializadora Andina del Valle y del Cauca S.A.S."));
        proyecto->setParam(QStringLiteral("Titulo"),
                           QStringLiteral("Usuario:Todos - 01/12/2026:31/12/2026 - Tipo:Todos"));
        proyecto->execute();

        QString texto;
        // A snapshot is turned into text through the text renderer. A text file is decoded from
        // the ANSI code page.
        if (salida == QLatin1String("ndr")) {
            texto = TextRenderer(nullptr).text(loadSnapshot(sistema->outputFileName));
        } else {
            QFile archivo(sistema->outputFileName);
            QVERIFY(archivo.open(QIODevice::ReadOnly));
            texto = fromAnsi(archivo.readAll());
        }
        // Text and snapshot output are cut into columns by character position. PDF and printer
        // output are cut by their position on the page, through columnaDePdf.
        const bool escrito = salida == QLatin1String("texto") || salida == QLatin1String("ndr");
        // Returns the slice of the output starting at column desde and ancho characters wide, read
        // in the way that suits this output.
        const auto columna = [&](int desde, int ancho) {
            return escrito ? columnaDeTexto(texto, desde, ancho)
                           : columnaDePdf(sistema->outputFileName, desde, ancho);
        };
        // Columns are laid out from the left margin in layout order, with one blank character
        // between them. For example, a margin of 2 with widths 10 and 8 puts the columns at 2 and
        // 13.
        const ReportLayout& diseno = *proyecto->selectedReport();
        int x = diseno.marginLeft;
        for (const ReportColumn& c : diseno.columns) {
            // The column is matched to a field by name. filas keeps its values in field order, so
            // fila[campo] is that column's value.
            const int campo = datos->fieldIndex(c.field);
            QStringList valores;
            for (const QStringList& fila : filas)
                valores << fila[campo];
            // Every row's value must be whole and in row order within that column's slice.
            enOrden(columna(x, c.width), valores, salida + QLatin1Char(' ') + c.field);
            x += c.width + 1;
        }
        // The lines of the page header and of the group headers, whole.
        const int ancho = diseno.page.fullRect(QPageLayout::Inch).width() * 10 - diseno.marginLeft -
                          diseno.marginRight;
        const QString pagina = columna(diseno.marginLeft, ancho);
        // The company line is checked for every report. Accesos also adds, for each row, its user
        // header, its seller/till/branch line and its mail line. A group's lines repeat once per
        // row, which does no harm because only containment is tested.
        QStringList bandas{QStringLiteral("Comercializadora Andina del Valle y del Cauca S.A.S.")};
        for (const QStringList& fila : filas)
            bandas << (accesos
                           ? QStringList{QStringLiteral("Usuario: %1 - %2").arg(fila[0], fila[11]),
                                         QStringLiteral("Vendedor: %1   Caja: %2   Punto de "
                                                        "venta: %3   Sucursal: %4 %5")
                                             .arg(fila[1], fila[2], fila[3], fila[4], fila[5]),
                                         QStringLiteral("Correo: ") + fila[6]}
                           : QStringList{});
        // Each band line is compared without blanks and must appear whole across the full width.
        for (const QString& banda : bandas)
            QVERIFY2(pagina.contains(sinBlancos(banda)),
                     qPrintable(salida + QStringLiteral(": falta \"") + banda + '"'));
    }

    // The printer destination reaches a real queue: cups-pdf writes the pages.
    void impresoraRecibeElTrabajo() {
        // The printer list is refreshed so the cups-pdf queue is known before it is chosen.
        ServidorCups& cups = ServidorCups::instancia();
        PrinterDevice::instance().refresh();
        PrinterDevice::instance().selectPrinter(cups.colaPdf());
        Ventana v(conexion.get(), auditoria(100));
        v.proyecto->selectReport(QStringLiteral("PorUsuario"));
        v.sistema->systemSetups &= ~ReportSystem::AllowSetup;
        v.sistema->defaultDest = ReportSystem::Destination::Printer;
        // Sets the name the job carries in the print queue.
        v.sistema->jobTitle = QStringLiteral("Reportes de inventario");
        QStringList estados;
        connect(v.sistema, &ReportSystem::statusChanged, this,
                [&estados](const QString& t) { estados << t; });
        // The PDFs already present are noted, so esperarPdf waits for a file that is new since
        // this point.
        const QStringList antes = cups.pdfs();
        v.proyecto->execute();
        // The pages are generated a second time only to learn how many the printed run should
        // have.
        const int paginas = int(v.proyecto->generate().pages.size());
        // The status messages must reach the final page number.
        QVERIFY(estados.contains(QStringLiteral("Imprimiendo página %1").arg(paginas)));

        const QString pdf = cups.esperarPdf(antes);
        QVERIFY2(!pdf.isEmpty(), "the PDF queue wrote no file");
        const QStringList impresas = paginasPdf(pdf);
        // The queue must receive every page, with the company name on the first page and the
        // footer and total on the last.
        QCOMPARE(impresas.size(), paginas);
        QVERIFY(impresas.first().contains(QStringLiteral("Compañía de Prueba")));
        QVERIFY(impresas.last().contains(QStringLiteral("Página %1 de %1").arg(paginas)));
        QVERIFY(impresas.last().contains(QStringLiteral("Total de operaciones: 100")));
        // Puts the default queue back so that later tests print where they expect.
        PrinterDevice::instance().selectPrinter(cups.colaPredeterminada());
    }

    // A page snapshot reads back into the same pages.
    void instantaneaSeReleeIgual() {
        // PorTipo is a landscape report, so the round trip also has to keep the page orientation.
        Ventana v(conexion.get(), auditoria(80));
        v.proyecto->selectReport(QStringLiteral("PorTipo"));
        const ReportDocument documento = v.proyecto->generate();
        const QString archivo = carpeta.filePath(QStringLiteral("tipo.ndr"));
        // The snapshot is saved and loaded again. The same page count, the same orientation and
        // the same rendered text show that nothing was lost.
        saveSnapshot(documento, archivo);
        const ReportDocument leido = loadSnapshot(archivo);
        QCOMPARE(leido.pages.size(), documento.pages.size());
        QCOMPARE(leido.layout.orientation(), QPageLayout::Landscape);
        QCOMPARE(v.texto->text(leido), v.texto->text(documento));
    }

    // The printer driver's output to a file: the PDF stream the queue gets.
    void salidaNativaDeImpresora() {
        // With native output, the File destination receives the printer driver's stream. It must
        // start with "%PDF-" and be readable by pdftotext.
        Ventana v(conexion.get(), auditoria(40));
        v.proyecto->selectReport(QStringLiteral("PorUsuario"));
        v.sistema->systemSetups &= ~ReportSystem::AllowSetup;
        v.sistema->defaultDest = ReportSystem::Destination::File;
        v.sistema->doNativeOutput = true;
        v.sistema->outputFileName = carpeta.filePath(QStringLiteral("informe.prn"));
        QStringList estados;
        connect(v.sistema, &ReportSystem::statusChanged, this,
                [&estados](const QString& t) { estados << t; });
        v.proyecto->execute();
        QFile f(v.sistema->outputFileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QVERIFY(pdfATexto(f.fileName()).contains(QStringLiteral("Compañía de Prueba")));
        // The status says "Imprimiendo" even though the output goes to a file, because the
        // printing path is used.
        QVERIFY(estados.contains(QStringLiteral("Imprimiendo página 1")));
    }

    // The override hook is called create, show, wait, free; free also after
    // an error; an aborted run writes nothing.
    void ganchoDeConfiguracion() {
        // The file would be a snapshot. After an aborted run it must not exist.
        Ventana v(conexion.get(), auditoria(10));
        v.proyecto->selectReport(QStringLiteral("PorUsuario"));
        v.sistema->defaultDest = ReportSystem::Destination::File;
        v.sistema->outputFileName = carpeta.filePath(QStringLiteral("abortado.ndr"));
        QList<ReportSystem::SetupStep> pasos;
        bool fallar = false;
        // forma refers to the engine's own dialog pointer. The QDialog made on Create is therefore
        // the one the engine holds, and it is deleted and cleared to null on Free.
        v.sistema->onOverrideSetup = [&](ReportSystem::SetupStep paso, QDialog*& forma) {
            pasos << paso;
            if (paso == ReportSystem::SetupStep::Create)
                forma = new QDialog;
            if (paso == ReportSystem::SetupStep::Show) {
                if (fallar)
                    throw ReportError(QStringLiteral("falla"));
                // Setting aborted during Show makes the run end after Wait and Free without
                // writing anything.
                v.sistema->aborted = true;
            }
            if (paso == ReportSystem::SetupStep::Free) {
                delete forma;
                forma = nullptr;
            }
        };
        v.proyecto->execute();
        using S = ReportSystem::SetupStep;
        QCOMPARE(pasos, QList<S>({S::Create, S::Show, S::Wait, S::Free}));
        QVERIFY(!QFile::exists(v.sistema->outputFileName));

        pasos.clear();
        // This time Show throws. Wait is skipped, Free still runs, and the error comes out of
        // execute().
        fallar = true;
        QVERIFY_THROWS_EXCEPTION(ReportError, v.proyecto->execute());
        QCOMPARE(pasos, QList<S>({S::Create, S::Show, S::Free}));

        pasos.clear();
        // Without AllowSetup the hook is never called. The file is written even though the first
        // run left aborted set.
        v.sistema->systemSetups &= ~ReportSystem::AllowSetup;
        v.proyecto->execute();
        QVERIFY(pasos.isEmpty());
        QVERIFY(QFile::exists(v.sistema->outputFileName));
    }

    // The engine's own dialog: captioned with the setup title; a name
    // without extension gets the chosen format's; Cancel writes nothing.
    void dialogoPropioDelMotor() {
        // The dialog named ReportSetupDialog is handed to the callback when execute shows it. The
        // callback fills it in and presses a button.
        Ventana v(conexion.get(), auditoria(30));
        v.proyecto->selectReport(QStringLiteral("PorUsuario"));
        v.sistema->titleSetup = QStringLiteral("Opciones");
        const QString base = carpeta.filePath(QStringLiteral("propio"));
        QString titulo;
        alAbrirModal(QStringLiteral("ReportSetupDialog"), [&](QWidget* d) {
            titulo = d->windowTitle();
            d->findChild<QRadioButton*>(QStringLiteral("destinoArchivo"))->setChecked(true);
            // The name has no extension. Choosing the TXT format makes the engine append ".txt".
            d->findChild<QLineEdit*>(QStringLiteral("archivo"))->setText(base);
            auto* formato = d->findChild<QComboBox*>(QStringLiteral("formato"));
            formato->setCurrentIndex(formato->findText(QStringLiteral("Texto plano (TXT)")));
            d->findChild<QToolButton*>(QStringLiteral("aceptar"))->click();
        });
        v.proyecto->execute();
        QCOMPARE(titulo, QStringLiteral("Opciones"));
        QVERIFY(QFile::exists(base + QStringLiteral(".txt")));

        // This time the name is given in full and the dialog is cancelled. The run must set
        // aborted and write no file.
        alAbrirModal(QStringLiteral("ReportSetupDialog"), [&](QWidget* d) {
            d->findChild<QRadioButton*>(QStringLiteral("destinoArchivo"))->setChecked(true);
            d->findChild<QLineEdit*>(QStringLiteral("archivo"))->setText(base + "2.pdf");
            d->findChild<QToolButton*>(QStringLiteral("cancelar"))->click();
        });
        v.proyecto->execute();
        QVERIFY(v.sistema->aborted);
        QVERIFY(!QFile::exists(base + QStringLiteral("2.pdf")));
    }

    // Modal, maximised, titled, at zoom 100, with every page; its last page
    // at a click, and printing from it.
    void vistaPreliminar() {
        // The preview prints to the cups-pdf queue, so that queue is selected first.
        ServidorCups& cups = ServidorCups::instancia();
        PrinterDevice::instance().refresh();
        PrinterDevice::instance().selectPrinter(cups.colaPdf());
        Ventana v(conexion.get(), auditoria(100));
        v.proyecto->selectReport(QStringLiteral("PorUsuario"));
        v.sistema->systemSetups &= ~ReportSystem::AllowSetup;
        v.sistema->defaultDest = ReportSystem::Destination::Preview;
        // The pages are counted beforehand to compare against what the preview shows.
        const int paginas = int(v.proyecto->generate().pages.size());
        QString titulo;
        bool maximizada = false, modal = false;
        double zoom = 0;
        int mostradas = 0, ultima = 0;
        const QStringList antes = cups.pdfs();
        // The callback records what the preview looks like. It then goes to the last page, prints
        // from the preview, and closes the preview with reject() so that execute returns.
        alAbrirModal(QStringLiteral("VistaPreliminar"), [&](QWidget* d) {
            titulo = d->windowTitle();
            maximizada = d->isMaximized();
            modal = d->isModal();
            auto* vista = d->findChild<ReportPreview*>();
            zoom = vista->zoomFactor();
            mostradas = vista->pageCount();
            d->findChild<QAction*>(QStringLiteral("ultima"))->trigger();
            ultima = vista->currentPage();
            d->findChild<QAction*>(QStringLiteral("imprimir"))->trigger();
            static_cast<QDialog*>(d)->reject();
        });
        v.proyecto->execute();
        QCOMPARE(titulo, QStringLiteral("Vista preliminar"));
        QVERIFY(maximizada);
        QVERIFY(modal);
        // A factor of 1.0 is zoom 100.
        QCOMPARE(zoom, 1.0);
        QCOMPARE(mostradas, paginas);
        // currentPage counts from 1, so after going to the last page it equals the page count.
        QCOMPARE(ultima, paginas);
        // Printing from the preview sends every page to the chosen queue.
        const QString impreso = cups.esperarPdf(antes);
        QVERIFY2(!impreso.isEmpty(), "the PDF queue wrote no file");
        QCOMPARE(paginasPdf(impreso).size(), paginas);
        // Puts the default queue back so that later tests print where they expect.
        PrinterDevice::instance().selectPrinter(cups.colaPredeterminada());
    }
};

TEST_CLASS(TstReportes)
#include "tst_reportes.moc"
