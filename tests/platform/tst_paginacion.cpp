// How reports are laid out page by page: a page laid out alone from where
// the count says it starts is the page of a run from the first page, and
// texts longer than their place (bands, headings, the page header) wrap
// instead of being cut, or are refused when no row would fit.
#include "platform/data/dataset.h"
#include "platform/reports/renderers.h"
#include "platform/reports/reportproject.h"
#include "support/lectores.h"
#include "support/testmain.h"

#include <QTest>

using namespace platform;
using lectores::sinBlancos;

namespace {

// Rows in two levels of groups, some with reasons long enough to take
// more than a page in a narrow column, with line breaks.
std::unique_ptr<DataSet> filas(int cuantas) {
    auto datos = std::make_unique<DataSet>(QStringLiteral("CFilas"), nullptr);
    datos->setFields({{"ZONA", FieldKind::String, 20},
                      {"CLIENTE", FieldKind::String, 20},
                      {"NUMERO", FieldKind::String, 10},
                      {"NOTA", FieldKind::String, 4000}});
    datos->createDataSet();
    QStringList palabras;
    for (int i = 1; i <= 400; ++i)
        palabras << QStringLiteral("p%1").arg(i);
    for (int r = 0; r < cuantas; ++r) {
        datos->append();
        datos->setValue(0, QStringLiteral("Zona %1").arg(r / 40));
        datos->setValue(1, QStringLiteral("Cliente %1").arg(r / 7));
        datos->setValue(2, QStringLiteral("N%1").arg(r, 6, 10, QLatin1Char('0')));
        datos->setValue(3, r % 23 == 5 ? palabras.join(QLatin1Char(' '))
                           : r % 5 == 0
                               ? QStringLiteral("primera línea\nsegunda línea de %1").arg(r)
                               : QString());
        datos->post();
    }
    return datos;
}

ReportLayout reporte(int margen, int anchoNota) {
    ReportLayout r;
    r.name = QStringLiteral("Prueba");
    r.marginLeft = r.marginTop = r.marginRight = r.marginBottom = margen;
    r.header = {{{}, QStringLiteral("{Param.Compania}"), {}, ItemStyle::Title},
                {QStringLiteral("Hecho por {Param.Usuario}"),
                 {},
                 QStringLiteral("{Reporte.Fecha}"),
                 ItemStyle::Info}};
    r.columns = {{QStringLiteral("NUMERO"), QStringLiteral("Número de documento"), 8},
                 {QStringLiteral("NOTA"), QStringLiteral("Nota"), anchoNota, Qt::AlignLeft, true}};
    r.groups = {{QStringLiteral("ZONA"),
                 {{QStringLiteral("{ZONA}"), {}, QStringLiteral("Zona"), ItemStyle::Title}},
                 {{QStringLiteral("Filas de {ZONA}: {Reporte.Registros}")}}},
                {QStringLiteral("CLIENTE"),
                 {{QStringLiteral("Cliente: {CLIENTE}")}},
                 {{QStringLiteral("Filas de {CLIENTE}: {Reporte.Registros}")}}}};
    r.summary = {{QStringLiteral("Total: {Reporte.Registros}")}};
    r.footer = {{QStringLiteral("Prueba"),
                 {},
                 QStringLiteral("Página {Reporte.Pagina} de {Reporte.Paginas}")}};
    return r;
}

ReportContext contexto(const QString& compania) {
    ReportContext c;
    c.params.insert(QStringLiteral("compania"), compania);
    c.params.insert(QStringLiteral("usuario"), QStringLiteral("GERENTE"));
    c.now = QDateTime(QDate(2026, 12, 11), QTime(16, 30));
    return c;
}

} // namespace

class TstPaginacion : public QObject {
    Q_OBJECT

private slots:
    void paginaSueltaComoEnOrden_data() {
        QTest::addColumn<int>("margen");
        QTest::addColumn<int>("anchoNota");
        QTest::newRow("holgada") << 3 << 40;
        QTest::newRow("nota estrecha") << 2 << 6;
        QTest::newRow("sin margen, nota de una letra") << 0 << 1;
    }
    // Every page asked for alone, last first, is the page of the run from
    // the first page; every item is on the page and every row is there.
    void paginaSueltaComoEnOrden() {
        QFETCH(int, margen);
        QFETCH(int, anchoNota);
        const auto datos = filas(300);
        const ReportLayout diseno = reporte(margen, anchoNota);
        const ReportDocument enOrden =
            generateReport(diseno, *datos, contexto(QStringLiteral("Compañía")));
        QVERIFY(enOrden.pages.size() > 5);
        ReportPages sueltas(diseno, *datos, contexto(QStringLiteral("Compañía")));
        QCOMPARE(sueltas.pageCount(), int(enOrden.pages.size()));
        TextRenderer texto(nullptr);
        for (int p = int(enOrden.pages.size()) - 1; p >= 0; --p) {
            ReportDocument una;
            una.layout = enOrden.layout;
            una.pages = {sueltas.page(p)};
            ReportDocument esa = una;
            esa.pages = {enOrden.pages[p]};
            QCOMPARE(texto.text(una), texto.text(esa));
            QCOMPARE(una.pages[0].items.size(), esa.pages[0].items.size());
            for (const PageItem& item : una.pages[0].items)
                QCOMPARE(itemProblem(item, una.pageColumns(), una.pageLines()), QString());
        }
        const QString todo = texto.text(enOrden);
        qsizetype desde = 0;
        for (int r = 0; r < datos->rowCount(); ++r) {
            desde = todo.indexOf(datos->textAt(r, 2), desde);
            QVERIFY2(desde >= 0, qPrintable(datos->textAt(r, 2)));
        }
        QVERIFY(todo.contains(QStringLiteral("Total: 300")));
        QVERIFY(todo.contains(QStringLiteral("Página %1 de %1").arg(enOrden.pages.size())));
    }

    // A company name wider than the page takes two title lines; a group
    // header whose texts would overlap takes a line for each; a heading
    // wider than its column takes more heading lines. Nothing is cut.
    void textosLargosSeParten() {
        const auto datos = filas(30);
        datos->first();
        datos->edit();
        datos->setValue(1, QStringLiteral("Cliente con un nombre larguísimo que no cabe junto a "
                                          "su zona en la misma línea de una hoja carta"));
        datos->post();
        const QString compania =
            QStringLiteral("Comercializadora Andina de Productos Agrícolas, Pecuarios y "
                           "Agroindustriales del Valle del Cauca y del Eje Cafetero S.A.S.");
        ReportLayout diseno = reporte(5, 40);
        diseno.groups[1].header = {
            {QStringLiteral("Cliente: {CLIENTE}"), {}, QStringLiteral("Zona: {ZONA}")}};
        const ReportDocument documento = generateReport(diseno, *datos, contexto(compania));
        const QString texto = TextRenderer(nullptr).text(documento);
        const QStringList lineas = texto.split(QStringLiteral("\r\n"));
        // 75 characters between the margins: the name over two title lines.
        QVERIFY(compania.size() > 75);
        QVERIFY2(
            sinBlancos(lineas.mid(5, 3).join(QString())).startsWith(sinBlancos(compania).left(60)),
            qPrintable(texto.left(800)));
        QVERIFY(sinBlancos(texto).contains(sinBlancos(compania)));
        QVERIFY(sinBlancos(texto).contains(sinBlancos(datos->textAt(0, 1))));
        QVERIFY(texto.contains(QStringLiteral("Zona: Zona 0")));
        QVERIFY(
            lectores::columnaDeTexto(texto, 5, 8).contains(QStringLiteral("Númerodedocumento")));
        for (const ReportPage& pagina : documento.pages)
            for (const PageItem& item : pagina.items)
                QVERIFY(item.text.size() <= item.width);
    }

    // A page header that, with this run's values, fills the page is
    // refused before anything is written.
    void encabezadoQueLlenaLaPagina() {
        const auto datos = filas(3);
        try {
            generateReport(reporte(3, 40), *datos,
                           contexto(QStringLiteral("Compañía ").repeated(400)));
            QFAIL("a page header taller than the page was laid out");
        } catch (const ReportError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral(
                         "El reporte \"Prueba\" no cabe en su página: con los valores de esta "
                         "impresión, su encabezado, los títulos de sus columnas y su pie ocupan")),
                     qPrintable(e.text()));
        }
    }
};

TEST_CLASS(TstPaginacion)
#include "tst_paginacion.moc"
