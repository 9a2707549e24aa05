// Files written by the grid export, read back by real readers: Python's csv
// module and html.parser, unrtf, xlrd.
#include "platform/ansi.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "support/datosgrid.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <numeric>

using namespace platform;

namespace {

// The file's sheets as the reader sees them.
QJsonArray leer(const QString& tipo, const QString& archivo) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SOURCE_DIR "/tests/platform/lectores.py"), tipo, archivo});
    python.waitForFinished(120000);
    const QByteArray salida = python.readAllStandardOutput();
    if (python.exitCode() != 0)
        qWarning().noquote() << python.readAllStandardError();
    return QJsonDocument::fromJson(salida).array();
}

QString unaLinea(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String("  "));
    for (QChar& c : s)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return s;
}

} // namespace

class TstGridExport : public QObject {
    Q_OBJECT
    std::unique_ptr<Connection> conexion;
    std::unique_ptr<DataSet> datos;
    QTemporaryDir carpeta;

    // Grid order differs from field order; titles with accents and quotes.
    // unrtf drops an escaped character that opens a table row, so for RTF
    // the row starts with the code.
    QList<QPair<int, QString>> columnas(bool codigoPrimero = false) const {
        auto f = [&](const char* n) { return datos->fieldIndex(n); };
        QList<QPair<int, QString>> lista = {{f("NOMBRE"), "Nombre \"completo\", razón"},
                                            {f("VALOR"), "Valor"},
                                            {f("ID"), "Código"},
                                            {f("FECHA"), "Fecha"},
                                            {f("ACTIVO"), "Activo"},
                                            {f("NOTA"), "Nota"}};
        if (codigoPrimero)
            lista.move(2, 0);
        return lista;
    }
    QList<int> todas() const { return {0, 1, 2, 3, 4}; }

private slots:
    void initTestCase() {
        conexion = datosgrid::conexion();
        datos = std::make_unique<DataSet>(QStringLiteral("CPrueba"), conexion.get());
        datos->setCommandText(QStringLiteral("select * from prueba_grid order by id"));
        datos->open();
        QVERIFY(carpeta.isValid());
    }

    void textosLeidosPorLectoresReales_data() {
        QTest::addColumn<int>("clase");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("texto") << int(ExportKind::Text) << "txt";
        QTest::newRow("csv") << int(ExportKind::Csv) << "csv";
        QTest::newRow("html") << int(ExportKind::Html) << "htm";
        QTest::newRow("rtf") << int(ExportKind::Rtf) << "rtf";
    }
    void textosLeidosPorLectoresReales() {
        QFETCH(int, clase);
        QFETCH(QString, tipo);
        const QString archivo = carpeta.filePath("prueba." + tipo);
        const auto cols = columnas(tipo == "rtf");
        DataSetExportSource fuente(*datos, todas(), cols);
        exportToFile(ExportKind(clase), fuente, archivo);
        const QJsonArray hojas = leer(tipo, archivo);
        QCOMPARE(hojas.size(), 1);
        const QJsonArray filas = hojas.at(0).toArray();
        QCOMPARE(filas.size(), 1 + datos->rowCount());
        // What each format can carry: 8-bit files lose what Windows-1252
        // lacks; plain text keeps one row per line.
        auto esperado = [&](const QString& s) {
            QString e = s;
            if (tipo == "txt" || tipo == "csv")
                e = fromAnsi(toAnsi(e));
            if (tipo == "txt")
                e = unaLinea(e);
            if (tipo == "rtf") // tabs and line breaks come back as blanks
                e = e.replace(QChar(0xA0), ' ').simplified();
            return e;
        };
        for (int c = 0; c < cols.size(); ++c)
            QCOMPARE(filas.at(0).toArray().at(c).toString().trimmed(), esperado(cols[c].second));
        for (int r = 0; r < datos->rowCount(); ++r) {
            const QJsonArray fila = filas.at(r + 1).toArray();
            QCOMPARE(fila.size(), cols.size());
            for (int c = 0; c < cols.size(); ++c) {
                QString leido = fila.at(c).toString();
                if (tipo == "rtf")
                    leido = leido.replace(QChar(0xA0), ' ').simplified();
                QCOMPARE(leido, esperado(datos->textAt(r, cols[c].first)));
            }
        }
    }

    // A text a spreadsheet would take for a formula is written behind an
    // apostrophe and reads back as the value; numbers stay numbers.
    void formulasInertes_data() {
        QTest::addColumn<int>("clase");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("texto") << int(ExportKind::Text) << "txt";
        QTest::newRow("csv") << int(ExportKind::Csv) << "csv";
        QTest::newRow("html") << int(ExportKind::Html) << "htm";
        QTest::newRow("rtf") << int(ExportKind::Rtf) << "rtf";
    }
    void formulasInertes() {
        QFETCH(int, clase);
        QFETCH(QString, tipo);
        QStandardItemModel modelo(0, 2);
        modelo.setHorizontalHeaderLabels({"Texto", "Número"});
        const QStringList textos{"=1+2", "+57 300", "-x", "@SUMA(A1)", "normal"};
        for (int i = 0; i < textos.size(); ++i)
            modelo.appendRow({new QStandardItem(textos[i]), new QStandardItem()});
        modelo.setData(modelo.index(0, 1), -5);
        const QString archivo = carpeta.filePath("formulas." + tipo);
        exportToFile(ExportKind(clase), ModelExportSource(modelo, {0, 1, 2, 3, 4}, {0, 1}),
                     archivo);
        const QJsonArray filas = leer(tipo, archivo).at(0).toArray();
        QStringList leidos;
        for (int r = 1; r < filas.size(); ++r)
            leidos << filas.at(r).toArray().at(0).toString().trimmed();
        QCOMPARE(leidos, (QStringList{"'=1+2", "'+57 300", "'-x", "'@SUMA(A1)", "normal"}));
        QCOMPARE(filas.at(1).toArray().at(1).toString().trimmed(), QString("-5"));
    }

    void csvCitaSoloLoNecesario() {
        const QString archivo = carpeta.filePath("citas.csv");
        DataSetExportSource fuente(
            *datos, {0, 1},
            {{datos->fieldIndex("ID"), "ID"}, {datos->fieldIndex("NOMBRE"), "Nombre"}});
        exportToFile(ExportKind::Csv, fuente, archivo);
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), toAnsi("ID,Nombre\r\n1,\"Ñandú \"\"comillas\"\"\"\r\n"
                                     "2,\"O'Brien, Ltda.\"\r\n"));
    }

    void libroExcelConNumerosFechasYTextos() {
        const QString archivo = carpeta.filePath("prueba.xls");
        DataSetExportSource fuente(*datos, todas(), columnas());
        exportToFile(ExportKind::Xls, fuente, archivo);
        const QJsonArray hojas = leer("xls", archivo);
        QCOMPARE(hojas.size(), 1);
        QCOMPARE(hojas.at(0).toObject().value("nombre").toString(), QStringLiteral("Hoja1"));
        const QJsonArray filas = hojas.at(0).toObject().value("filas").toArray();
        QCOMPARE(filas.size(), 6);
        const auto cols = columnas();
        for (int c = 0; c < cols.size(); ++c)
            QCOMPARE(filas.at(0).toArray().at(c).toString(), cols[c].second);
        for (int r = 0; r < datos->rowCount(); ++r) {
            const QJsonArray fila = filas.at(r + 1).toArray();
            for (int c = 0; c < cols.size(); ++c) {
                const int f = cols[c].first;
                const QJsonValue celda = fila.at(c);
                if (datos->isNullAt(r, f)) {
                    QVERIFY2(celda.isNull(), qPrintable(celda.toString()));
                } else if (datos->field(f).isNumber()) {
                    QVERIFY(celda.isDouble()); // a number cell, not text
                    QCOMPARE(celda.toDouble(), datos->valueAt(r, f).toDouble());
                } else if (datos->field(f).kind == FieldKind::Date) {
                    QCOMPARE(celda.toObject().value("fecha").toString(),
                             datos->valueAt(r, f).toDate().toString(Qt::ISODate));
                } else {
                    QCOMPARE(celda.toString(), datos->textAt(r, f)); // Ω and 600 é included
                }
            }
        }
    }

    void libroExcelSigueEnMasHojas() {
        // 70,000 rows of long texts: three sheets' worth of cells in a file
        // whose allocation table needs the header's extension sectors.
        const QString base = datosgrid::baseDeDatos();
        bool ok = false;
        ServidorPrueba::instancia().isql(
            base,
            QStringLiteral("create table muchas (id integer, nombre varchar(100), "
                           "valor numeric(12,2));\ncommit;\n") +
                insertarFilas(QStringLiteral("muchas"), 70000,
                              QStringLiteral(":i, rpad('Fila ' || :i || ' ñ', 100, '.'), "
                                             ":i / 100.0")),
            &ok);
        QVERIFY(ok);
        DataSet muchas(QStringLiteral("CMuchas"), conexion.get());
        muchas.setCommandText(QStringLiteral("select * from muchas order by id"));
        muchas.open();
        QCOMPARE(muchas.rowCount(), 70000);
        QList<int> filas(70000);
        std::iota(filas.begin(), filas.end(), 0);
        DataSetExportSource fuente(muchas, filas, {{0, "ID"}, {1, "Nombre"}, {2, "Valor"}});
        const QString archivo = carpeta.filePath("muchas.xls");
        exportToFile(ExportKind::Xls, fuente, archivo);
        QVERIFY(QFileInfo(archivo).size() > 7500000);
        const QJsonArray hojas = leer("xls", archivo);
        QCOMPARE(hojas.size(), 2);
        const QJsonArray primera = hojas.at(0).toObject().value("filas").toArray();
        const QJsonArray segunda = hojas.at(1).toObject().value("filas").toArray();
        QCOMPARE(hojas.at(1).toObject().value("nombre").toString(), QStringLiteral("Hoja2"));
        QCOMPARE(primera.size(), 65536);
        QCOMPARE(segunda.size(), 1 + 70000 - 65535);
        QCOMPARE(segunda.at(0).toArray().at(1).toString(), QStringLiteral("Nombre"));
        QCOMPARE(primera.at(65535).toArray().at(0).toDouble(), 65535.0);
        QCOMPARE(segunda.at(1).toArray().at(0).toDouble(), 65536.0);
        const QJsonArray ultima = segunda.last().toArray();
        QCOMPARE(ultima.at(0).toDouble(), 70000.0);
        QCOMPARE(ultima.at(1).toString(), muchas.textAt(69999, 1));
        QCOMPARE(ultima.at(2).toDouble(), 700.0);
    }

    void libroVacioSoloTitulos() {
        DataSetExportSource fuente(*datos, {}, columnas());
        const QString archivo = carpeta.filePath("vacio.xls");
        exportToFile(ExportKind::Xls, fuente, archivo);
        const QJsonArray hojas = leer("xls", archivo);
        QCOMPARE(hojas.size(), 1);
        QCOMPARE(hojas.at(0).toObject().value("filas").toArray().size(), 1);
    }

    void modeloCualquieraConCaracteresFueraDelJuego() {
        QStandardItemModel modelo(2, 2);
        modelo.setHorizontalHeaderLabels({"Texto", "Número"});
        modelo.setData(modelo.index(0, 0), QStringLiteral("Ω € \"x\""));
        modelo.setData(modelo.index(0, 1), 12.5);
        modelo.setData(modelo.index(1, 0), QStringLiteral("<&>"));
        modelo.setData(modelo.index(1, 1), -3);
        ModelExportSource fuente(modelo, {0, 1}, {0, 1});
        const QString html = carpeta.filePath("modelo.htm");
        exportToFile(ExportKind::Html, fuente, html);
        const QJsonArray filas = leer("htm", html).at(0).toArray();
        QCOMPARE(filas.at(1).toArray().at(0).toString(), QStringLiteral("Ω € \"x\""));
        QCOMPARE(filas.at(2).toArray().at(0).toString(), QStringLiteral("<&>"));
        const QString xls = carpeta.filePath("modelo.xls");
        exportToFile(ExportKind::Xls, fuente, xls);
        const QJsonArray hoja = leer("xls", xls).at(0).toObject().value("filas").toArray();
        QCOMPARE(hoja.at(0).toArray().at(1).toString(), QStringLiteral("Número"));
        QCOMPARE(hoja.at(1).toArray().at(0).toString(), QStringLiteral("Ω € \"x\""));
        QCOMPARE(hoja.at(1).toArray().at(1).toDouble(), 12.5);
        QCOMPARE(hoja.at(2).toArray().at(1).toDouble(), -3.0);
    }

    void libroQueNoCabe_data() {
        QTest::addColumn<int>("columnas");
        QTest::addColumn<int>("largoTexto");  // of the first cell
        QTest::addColumn<int>("largoTitulo"); // of the first column; 0: "C1"
        QTest::addColumn<QString>("motivo");  // empty: it fits, whole
        const QString guarde = QStringLiteral(" Guarde la selección como texto o CSV.");
        QTest::newRow("256 columnas") << 256 << 10 << 0 << "";
        QTest::newRow("257 columnas")
            << 257 << 10 << 0
            << "Un libro de Excel admite hasta 256 columnas y la selección tiene 257." + guarde;
        QTest::newRow("texto de 32.767") << 2 << 32767 << 0 << "";
        QTest::newRow("texto de 32.768")
            << 2 << 32768 << 0
            << "El texto de la fila 1 en la columna \"C1\" tiene 32768 caracteres y una celda "
               "de Excel admite hasta 32767." +
                   guarde;
        QTest::newRow("título de 300") << 2 << 10 << 300 << "";
        QTest::newRow("título de 40.000")
            << 2 << 10 << 40000
            << "El título de la columna 1 tiene 40000 caracteres y una celda de Excel admite "
               "hasta 32767." +
                   guarde;
    }
    // What a workbook cannot hold is refused before anything is written
    // (an earlier file stays as it was); what it can hold is kept whole.
    void libroQueNoCabe() {
        QFETCH(int, columnas);
        QFETCH(int, largoTexto);
        QFETCH(int, largoTitulo);
        QFETCH(QString, motivo);
        auto largo = [](int n) {
            QString s;
            for (int i = 0; i < n; ++i)
                s += QChar('a' + i % 26);
            return s;
        };
        QStandardItemModel modelo(2, columnas);
        QStringList titulos;
        for (int c = 0; c < columnas; ++c)
            titulos << QStringLiteral("C%1").arg(c + 1);
        if (largoTitulo > 0)
            titulos[0] = largo(largoTitulo);
        modelo.setHorizontalHeaderLabels(titulos);
        modelo.setData(modelo.index(0, 0), largo(largoTexto));
        for (int c = 0; c < columnas; ++c)
            modelo.setData(modelo.index(1, c), c);
        QList<int> todasLasColumnas(columnas);
        std::iota(todasLasColumnas.begin(), todasLasColumnas.end(), 0);
        ModelExportSource fuente(modelo, {0, 1}, todasLasColumnas);
        const QString archivo = carpeta.filePath("limites.xls");
        QFile previo(archivo);
        QVERIFY(previo.open(QIODevice::WriteOnly));
        previo.write("antes");
        previo.close();

        if (!motivo.isEmpty()) {
            try {
                exportToFile(ExportKind::Xls, fuente, archivo);
                QFAIL("a table the workbook cannot hold was written");
            } catch (const FileError& e) {
                QCOMPARE(e.text(), motivo);
            }
            QFile f(archivo);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("antes"));
            QBuffer memoria;
            memoria.open(QIODevice::ReadWrite);
            QVERIFY_THROWS_EXCEPTION(FileError, writeXls(fuente, memoria));
            QCOMPARE(memoria.size(), 0);
            return;
        }
        exportToFile(ExportKind::Xls, fuente, archivo);
        const QJsonArray filas = leer("xls", archivo).at(0).toObject().value("filas").toArray();
        QCOMPARE(filas.size(), 3);
        QCOMPARE(filas.at(0).toArray().size(), columnas);
        QCOMPARE(filas.at(0).toArray().at(0).toString(), titulos[0]);
        QCOMPARE(filas.at(0).toArray().last().toString(), titulos.last());
        QCOMPARE(filas.at(1).toArray().at(0).toString(), largo(largoTexto));
        QCOMPARE(filas.at(2).toArray().last().toDouble(), double(columnas - 1));
    }

    // A model may hold dates that are not valid: they have no spreadsheet
    // serial and are written as empty cells.
    void fechasNoValidasDeUnModelo() {
        QStandardItemModel modelo(1, 3);
        modelo.setHorizontalHeaderLabels({"Fecha", "Fecha y hora", "Válida"});
        modelo.setData(modelo.index(0, 0), QDate());
        modelo.setData(modelo.index(0, 1), QDateTime());
        modelo.setData(modelo.index(0, 2), QDate(2026, 12, 11));
        ModelExportSource fuente(modelo, {0}, {0, 1, 2});
        const QString archivo = carpeta.filePath("fechas.xls");
        exportToFile(ExportKind::Xls, fuente, archivo);
        const QJsonArray fila =
            leer("xls", archivo).at(0).toObject().value("filas").toArray().at(1).toArray();
        QVERIFY(fila.at(0).isNull());
        QVERIFY(fila.at(1).isNull());
        QCOMPARE(fila.at(2).toObject().value("fecha").toString(), QStringLiteral("2026-12-11"));
    }

    void anchosDeColumnaExtremos_data() {
        QTest::addColumn<int>("ancho");
        QTest::newRow("negativo") << -5;
        QTest::newRow("cero") << 0;
        QTest::newRow("enorme") << std::numeric_limits<int>::max();
    }
    // A column width of any size gives readable RTF and XLS files.
    void anchosDeColumnaExtremos() {
        QFETCH(int, ancho);
        struct ConAncho : ModelExportSource {
            using ModelExportSource::ModelExportSource;
            int width(int) const override { return ancho; }
            int ancho = 0;
        };
        QStandardItemModel modelo(1, 2);
        modelo.setHorizontalHeaderLabels({"Código", "Nombre"});
        modelo.setData(modelo.index(0, 0), QStringLiteral("A1"));
        modelo.setData(modelo.index(0, 1), QStringLiteral("Ñandú"));
        ConAncho fuente(modelo, {0}, {0, 1});
        fuente.ancho = ancho;
        for (const QString tipo : {"rtf", "xls"}) {
            const QString archivo = carpeta.filePath("anchos." + tipo);
            exportToFile(tipo == "rtf" ? ExportKind::Rtf : ExportKind::Xls, fuente, archivo);
            QJsonArray filas = leer(tipo, archivo).at(0).toArray();
            if (tipo == "xls")
                filas = leer(tipo, archivo).at(0).toObject().value("filas").toArray();
            QCOMPARE(filas.size(), 2);
            QCOMPARE(filas.at(1).toArray().at(1).toString().trimmed(), QStringLiteral("Ñandú"));
        }
    }

    void archivoQueNoSePuedeCrear() {
        DataSetExportSource fuente(*datos, todas(), columnas());
        const QString archivo = carpeta.filePath("no/existe/x.csv");
        try {
            exportToFile(ExportKind::Csv, fuente, archivo);
            QFAIL("no error for a file that cannot be created");
        } catch (const FileError& e) {
            QVERIFY(e.text().contains(archivo));
        }
    }

    void archivoExistenteSeReemplaza() {
        const QString archivo = carpeta.filePath("reemplazo.txt");
        QFile viejo(archivo);
        QVERIFY(viejo.open(QIODevice::WriteOnly));
        viejo.write(QByteArray(100000, 'z'));
        viejo.close();
        DataSetExportSource fuente(*datos, {4}, {{0, "ID"}});
        exportToFile(ExportKind::Text, fuente, archivo);
        QFile nuevo(archivo);
        QVERIFY(nuevo.open(QIODevice::ReadOnly));
        QCOMPARE(nuevo.readAll(), QByteArray("ID\r\n5\r\n"));
    }
};

TEST_CLASS(TstGridExport)
#include "tst_gridexport.moc"
