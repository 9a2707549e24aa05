// Report project files and page snapshots a user can hand the program:
// a file whose margins, positions, widths or page sizes do not fit is
// refused with a message naming it, and the renderers never write outside
// the page whatever the pages hold.
#include "platform/data/dataset.h"
#include "platform/reports/renderers.h"
#include "platform/reports/reportproject.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>

using namespace platform;

namespace {

const QString kProyecto = QStringLiteral(SOURCE_DIR "/resources/auditoria.rav");

QByteArray leerArchivo(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribirArchivo(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The error text of a call that must fail with ReportError.
template <typename F> QString errorDe(F llamada) {
    try {
        llamada();
    } catch (const ReportError& e) {
        return e.text();
    }
    return QString();
}

// A Letter portrait page (85 columns, 66 lines) with one item.
ReportDocument documentoCon(const PageItem& item) {
    ReportDocument documento;
    documento.pages.append(ReportPage{{item}});
    return documento;
}

PageItem texto(int columna, int linea, int ancho, const QString& t,
               Qt::Alignment alineacion = Qt::AlignLeft) {
    PageItem item;
    item.column = columna;
    item.line = linea;
    item.width = ancho;
    item.text = t;
    item.align = alineacion;
    return item;
}

} // namespace

class TstArchivosReporte : public QObject {
    Q_OBJECT
    QTemporaryDir carpeta;

private slots:
    void proyectoQueNoCabeEnLaPagina_data() {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("motivo");
        const QString pagina =
            QStringLiteral(R"({"size": "Letter", "orientation": "landscape", "margins": %1})");
        QTest::newRow("margen inferior 83")
            << "page" << pagina.arg("[4, 3, 4, 83]")
            << "los márgenes superior (3) e inferior (83) de \"PorUsuario\" no dejan lugar en una "
               "página de 51 líneas";
        QTest::newRow("margen superior -1")
            << "page" << pagina.arg("[4, -1, 4, 3]")
            << "el margen superior de \"PorUsuario\" es negativo (-1)";
        QTest::newRow("margen izquierdo -20")
            << "page" << pagina.arg("[-20, 3, 4, 3]")
            << "el margen izquierdo de \"PorUsuario\" es negativo (-20)";
        QTest::newRow("margen enorme")
            << "page" << pagina.arg("[2000000000, 3, 4, 3]")
            << "los márgenes izquierdo (2000000000) y derecho (4) de \"PorUsuario\" no dejan lugar "
               "en una página de 110 columnas";
        QTest::newRow("margen inferior enorme")
            << "page" << pagina.arg("[4, 3, 4, 2000000000]")
            << "los márgenes superior (3) e inferior (2000000000)";
        QTest::newRow("margen fuera de int")
            << "page" << pagina.arg("[4, 3, 4, 1e12]")
            << "un margen de \"PorUsuario\" no es un número entero";
        QTest::newRow("margen con decimales")
            << "page" << pagina.arg("[4, 3.5, 4, 3]")
            << "un margen de \"PorUsuario\" no es un número entero";
        QTest::newRow("tres márgenes") << "page" << pagina.arg("[4, 3, 4]")
                                       << "los márgenes de \"PorUsuario\" no son cuatro números";
        QTest::newRow("columnas enormes")
            << "columns"
            << R"([{"field": "USUARIO", "width": 2000000000}, {"field": "FECHA", "width": 2000000000}])"
            << "las columnas de \"PorUsuario\" ocupan 4000000001 caracteres y entre los márgenes "
               "caben 102";
        QTest::newRow("una columna de más")
            << "columns"
            << R"([{"field": "USUARIO", "width": 50}, {"field": "FECHA", "width": 52}])"
            << "las columnas de \"PorUsuario\" ocupan 103 caracteres y entre los márgenes caben "
               "102";
        QTest::newRow("ancho fuera de int")
            << "columns"
            << R"([{"field": "USUARIO", "width": 1e12}])"
            << "el ancho de una columna de \"PorUsuario\" no es un número entero";
        QTest::newRow("encabezado más alto que la página")
            << "header"
            << "[" + QStringList(40, R"({"center": "x", "style": "title"})").join(',') + "]"
            << "el encabezado, el pie y los grupos de \"PorUsuario\" no dejan lugar para el "
               "detalle "
               "en una página de 51 líneas";
        QTest::newRow("resumen más alto que el cuerpo")
            << "summary"
            << "[" + QStringList(36, "\"x\"").join(',') + "]"
            << "no dejan lugar para el detalle";
    }
    // The shipped project with one entry of its first report changed.
    void proyectoQueNoCabeEnLaPagina() {
        QFETCH(QString, clave);
        QFETCH(QString, valor);
        QFETCH(QString, motivo);
        QJsonObject proyecto = QJsonDocument::fromJson(leerArchivo(kProyecto)).object();
        QJsonArray reportes = proyecto.value("reports").toArray();
        QJsonObject primero = reportes.at(0).toObject();
        QJsonParseError error;
        const QJsonDocument nuevo = QJsonDocument::fromJson(("[" + valor + "]").toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        primero.insert(clave, nuevo.array().at(0));
        reportes.replace(0, primero);
        proyecto.insert("reports", reportes);
        const QString archivo = carpeta.filePath(QStringLiteral("auditoria.rav"));
        escribirArchivo(archivo, QJsonDocument(proyecto).toJson());

        const QString texto = errorDe([&] { readProjectFile(archivo); });
        const QString inicio =
            QStringLiteral("El archivo de reportes \"%1\" no es válido: ").arg(archivo);
        QVERIFY2(texto.startsWith(inicio), qPrintable(texto));
        QVERIFY2(texto.contains(motivo), qPrintable(texto));
    }

    // A layout made in code is checked too before its pages are laid out.
    void reporteQueNoCabeNoSeGenera() {
        ReportLayout reporte;
        reporte.name = QStringLiteral("Prueba");
        reporte.marginBottom = 83;
        DataSet datos(QStringLiteral("CVacio"), nullptr);
        const QString texto = errorDe([&] { generateReport(reporte, datos, ReportContext()); });
        QVERIFY2(texto.startsWith(QStringLiteral("El reporte \"Prueba\" no cabe en su página: ")),
                 qPrintable(texto));
    }

    void paginasGeneradasDentroDeLaHoja_data() {
        QTest::addColumn<int>("margen");     // every side
        QTest::addColumn<int>("ancho");      // of the wrapped column
        QTest::addColumn<int>("encabezado"); // lines of the group header
        QTest::addColumn<bool>("pieTitulo"); // the page footer a title (two lines)
        QTest::newRow("pie de título sin margen") << 0 << 30 << 1 << true;
        QTest::newRow("texto de una columna por línea") << 3 << 1 << 1 << false;
        QTest::newRow("grupo de encabezado alto") << 2 << 6 << 20 << true;
    }
    // Whatever fits the checks is laid out inside the page, the long text
    // whole and in order over as many pages as it takes.
    void paginasGeneradasDentroDeLaHoja() {
        QFETCH(int, margen);
        QFETCH(int, ancho);
        QFETCH(int, encabezado);
        QFETCH(bool, pieTitulo);
        DataSet datos(QStringLiteral("CFilas"), nullptr);
        datos.setFields({{"GRUPO", FieldKind::String, 10}, {"TEXTO", FieldKind::String, 4000}});
        datos.createDataSet();
        QStringList palabras;
        for (int i = 1; i <= 300; ++i)
            palabras << QStringLiteral("w%1").arg(i);
        for (const char* grupo : {"A", "A", "B"}) {
            datos.append();
            datos.setValue(0, QString::fromLatin1(grupo));
            datos.setValue(1, palabras.join(QLatin1Char(' ')));
            datos.post();
        }
        ReportLayout reporte;
        reporte.name = QStringLiteral("Prueba");
        reporte.marginLeft = reporte.marginTop = reporte.marginRight = reporte.marginBottom =
            margen;
        reporte.header = {{QStringLiteral("Título"), {}, {}, ItemStyle::Title}};
        reporte.columns = {
            {QStringLiteral("GRUPO"), QStringLiteral("Grupo"), 5},
            {QStringLiteral("TEXTO"), QStringLiteral("Texto"), ancho, Qt::AlignLeft, true}};
        reporte.groups = {{QStringLiteral("GRUPO"),
                           QList<ReportLine>(encabezado, {QStringLiteral("Grupo {GRUPO}")}),
                           {{QStringLiteral("Filas: {Reporte.Registros}")}}}};
        reporte.summary = {{QStringLiteral("Total: {Reporte.Registros}")}};
        reporte.footer = {{{},
                           {},
                           QStringLiteral("Página {Reporte.Pagina}"),
                           pieTitulo ? ItemStyle::Title : ItemStyle::Footer}};
        QCOMPARE(layoutProblem(reporte), QString());

        const ReportDocument documento = generateReport(reporte, datos, ReportContext());
        QString textos;
        for (const ReportPage& pagina : documento.pages)
            for (const PageItem& item : pagina.items) {
                const QString problema =
                    itemProblem(item, documento.pageColumns(), documento.pageLines());
                QVERIFY2(problema.isEmpty(), qPrintable(problema));
                if (item.style == ItemStyle::Detail && item.column == margen + 6)
                    textos += item.text;
            }
        // A column one character wide splits the words themselves.
        QCOMPARE(textos.remove(QLatin1Char(' ')), palabras.join(QString()).repeated(3));
        const QString texto = TextRenderer(nullptr).text(documento);
        QVERIFY(texto.contains(QStringLiteral("Total: 3")));
        QVERIFY(texto.contains(QStringLiteral("Página %1").arg(documento.pages.size())));
    }

    void instantaneaDanada_data() {
        QTest::addColumn<bool>("personalizada");
        QTest::addColumn<int>("posicion");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("motivo"); // empty: the file is good
        // Where the fields are in the base file (null title): page size 10,
        // its points 14, orientation 30, pages 34, items 38; the item's
        // kind 42, style 43, alignment 44, column 48, line 52, width 56,
        // height 60.
        const QString personalizada =
            QStringLiteral("tamaño de página desconocido (%1)").arg(int(QPageSize::Custom));
        QTest::newRow("válida") << false << 48 << 4 << 5.0 << "";
        QTest::newRow("personalizada válida") << true << 14 << 8 << 600.0 << "";
        QTest::newRow("tamaño desconocido")
            << false << 10 << 4 << 9999.0 << "tamaño de página desconocido (9999)";
        QTest::newRow("tamaño negativo")
            << false << 10 << 4 << -1.0 << "tamaño de página desconocido (-1)";
        QTest::newRow("personalizada enorme") << true << 14 << 8 << 1e300 << personalizada;
        QTest::newRow("personalizada negativa") << true << 14 << 8 << -600.0 << personalizada;
        QTest::newRow("orientación")
            << false << 30 << 4 << 7.0 << "orientación de página desconocida (7)";
        QTest::newRow("páginas negativas")
            << false << 34 << 4 << -1.0 << "número de páginas no válido (-1)";
        QTest::newRow("páginas de más") << false << 34 << 4 << 3.0 << "termina antes de tiempo";
        QTest::newRow("elementos negativos")
            << false << 38 << 4 << -5.0 << "número de elementos no válido (-5)";
        QTest::newRow("clase") << false << 42 << 1 << 9.0 << "clase desconocida (9)";
        QTest::newRow("estilo") << false << 43 << 1 << 42.0 << "estilo desconocido (42)";
        QTest::newRow("alineación") << false << 44 << 4 << 128.0 << "alineación desconocida (128)";
        QTest::newRow("columna negativa")
            << false << 48 << 4 << -20.0 << "página 1: un elemento sale de la hoja (columna -20";
        QTest::newRow("línea negativa")
            << false << 52 << 4 << -1.0 << "un elemento sale de la hoja (columna 5, línea -1";
        QTest::newRow("columna enorme")
            << false << 48 << 4 << 2000000000.0 << "un elemento sale de la hoja";
        QTest::newRow("línea bajo la hoja")
            << false << 52 << 4 << 66.0
            << "(columna 5, línea 66, ancho 10, alto 1; la hoja tiene 85 columnas y 66 líneas)";
        QTest::newRow("ancho enorme") << false << 56 << 4 << 2000000000.0 << "ancho 2000000000";
        QTest::newRow("ancho negativo")
            << false << 56 << 4 << -3.0 << "medidas no válidas (ancho -3, alto 1)";
        QTest::newRow("alto cero") << false << 60 << 4 << 0.0 << "medidas no válidas (ancho 10";
    }
    // A good snapshot with one field overwritten.
    void instantaneaDanada() {
        QFETCH(bool, personalizada);
        QFETCH(int, posicion);
        QFETCH(int, bytes);
        QFETCH(double, valor);
        QFETCH(QString, motivo);
        ReportDocument documento = documentoCon(texto(5, 5, 10, QStringLiteral("Hola")));
        if (personalizada)
            documento.layout.setPageSize(QPageSize(QSizeF(600, 800), QPageSize::Point));
        const QString archivo = carpeta.filePath(QStringLiteral("danada.ndr"));
        saveSnapshot(documento, archivo);
        QByteArray contenido = leerArchivo(archivo);
        if (bytes == 1) {
            contenido[posicion] = char(int(valor));
        } else if (bytes == 4) {
            const qint32 v = qToBigEndian(qint32(valor));
            std::memcpy(contenido.data() + posicion, &v, 4);
        } else {
            quint64 bits;
            std::memcpy(&bits, &valor, 8);
            bits = qToBigEndian(bits);
            std::memcpy(contenido.data() + posicion, &bits, 8);
        }
        escribirArchivo(archivo, contenido);

        const QString texto = errorDe([&] { loadSnapshot(archivo); });
        if (motivo.isEmpty()) {
            QVERIFY2(texto.isEmpty(), qPrintable(texto));
            QCOMPARE(TextRenderer(nullptr).text(loadSnapshot(archivo)),
                     TextRenderer(nullptr).text(documento));
            return;
        }
        QVERIFY2(texto.startsWith(QStringLiteral("El archivo \"%1\" está dañado: ").arg(archivo)),
                 qPrintable(texto));
        QVERIFY2(texto.contains(motivo), qPrintable(texto));
    }

    void textoRecortadoALaPagina_data() {
        QTest::addColumn<int>("clase");
        QTest::addColumn<int>("columna");
        QTest::addColumn<int>("linea");
        QTest::addColumn<int>("ancho");
        QTest::addColumn<int>("alineacion");
        QTest::addColumn<QString>("esperado"); // the page as text
        const QString abc = QStringLiteral("ABCDEFGHIJ");
        const int texto = int(PageItem::Kind::Text), regla = int(PageItem::Kind::Rule);
        const int izq = Qt::AlignLeft, der = Qt::AlignRight;
        QTest::newRow("dentro") << texto << 2 << 1 << 10 << izq << "\r\n  ABCDEFGHIJ\r\n";
        QTest::newRow("sale por la izquierda") << texto << -3 << 0 << 10 << izq << "DEFGHIJ\r\n";
        QTest::newRow("muy a la izquierda") << texto << -2000000000 << 0 << 10 << izq << "";
        QTest::newRow("sale por la derecha")
            << texto << 80 << 0 << 10 << izq << QString(80, ' ') + "ABCDE\r\n";
        QTest::newRow("a la derecha de la hoja") << texto << 85 << 0 << 10 << izq << "";
        QTest::newRow("sobre la hoja") << texto << 0 << -1 << 10 << izq << "";
        QTest::newRow("bajo la hoja") << texto << 0 << 66 << 10 << izq << "";
        QTest::newRow("muy abajo") << texto << 0 << 2000000000 << 10 << izq << "";
        QTest::newRow("ancho enorme a la derecha") << texto << 0 << 0 << 2000000000 << der << "";
        QTest::newRow("regla enorme")
            << regla << -5 << 0 << 2000000000 << izq << QString(85, '-') + "\r\n";
    }
    // Pages made in code (not read from a file) may hold anything: the
    // text renderer writes what is on the page and nothing else, and the
    // drawn outputs leave out what is off the paper.
    void textoRecortadoALaPagina() {
        QFETCH(int, clase);
        QFETCH(int, columna);
        QFETCH(int, linea);
        QFETCH(int, ancho);
        QFETCH(int, alineacion);
        QFETCH(QString, esperado);
        PageItem item =
            texto(columna, linea, ancho, QStringLiteral("ABCDEFGHIJ"), Qt::Alignment(alineacion));
        item.kind = PageItem::Kind(clase);
        const ReportDocument documento = documentoCon(item);
        QCOMPARE(TextRenderer(nullptr).text(documento), esperado);

        PdfRenderer pdf(nullptr);
        const QString archivo = carpeta.filePath(QStringLiteral("recortado.pdf"));
        pdf.render(documento, archivo);
        QProcess lector;
        lector.start(QStringLiteral("pdfinfo"), {archivo});
        QVERIFY(lector.waitForFinished(60000));
        QCOMPARE(lector.exitCode(), 0);
        const QString info = QString::fromUtf8(lector.readAllStandardOutput());
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages: +1$"),
                                                  QRegularExpression::MultilineOption)),
                 qPrintable(info));
    }

    // Texts the PDF's standard fonts cannot set (outside the Windows ANSI
    // code page, control characters, combining marks) are drawn as outlines
    // on a page that readers still open, beside the texts they can set; a
    // text wider than its cells is condensed into them, not cut.
    void textosQueLaPaginaDeCodigosNoTiene() {
        ReportDocument documento;
        const QStringList textos = {QStringLiteral("Ωμέγα и 中文"),
                                    QStringLiteral("línea\tuno\x01"), QStringLiteral("e\u0301"),
                                    QStringLiteral("WWWWWWWWWWWW")};
        ReportPage pagina;
        for (int i = 0; i < textos.size(); ++i)
            pagina.items << texto(5, 5 + i, 10, textos[i]);
        pagina.items << texto(5, 20, 40, QStringLiteral("Compañía € Ñandú"));
        documento.pages << pagina;
        const QString archivo = carpeta.filePath(QStringLiteral("otros.pdf"));
        PdfRenderer(nullptr).render(documento, archivo);
        QProcess lector;
        lector.start(QStringLiteral("pdftotext"), {"-layout", archivo, "-"});
        QVERIFY(lector.waitForFinished(60000));
        QCOMPARE(lector.exitCode(), 0);
        const QString leido = QString::fromUtf8(lector.readAllStandardOutput());
        QVERIFY2(leido.contains(QStringLiteral("Compañía € Ñandú")), qPrintable(leido));
        QVERIFY2(leido.contains(QStringLiteral("WWWWWWWWWWWW")), qPrintable(leido));
    }
};

TEST_CLASS(TstArchivosReporte)
#include "tst_archivosreporte.moc"
