// The data grid over a real result: sorting by titles, the filter row, the
// footer sums, check boxes, search, the permitted actions and cell editing.
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridprinter.h"
#include "platform/ui/guard.h"
#include "support/datosgrid.h"
#include "support/fakedialogs.h"
#include "support/lectores.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using platform::DataGrid;
using platform::DataSet;
using platform::GridColumn;

class TstDataGrid : public QObject {
    Q_OBJECT
    std::unique_ptr<platform::Connection> conexion;
    std::unique_ptr<DataSet> datos;
    std::unique_ptr<DataGrid> grid;

    void abrir(const QString& sql) {
        datos = std::make_unique<DataSet>(QStringLiteral("CPrueba"), conexion.get());
        datos->setCommandText(sql);
        datos->open();
        grid = std::make_unique<DataGrid>();
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        grid->setDataSet(datos.get());
        grid->resize(700, 300);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    }

    // The ID of each visible row, in order.
    QList<int> ids() const {
        QList<int> lista;
        for (int r = 0; r < datos->rowCount(); ++r)
            lista << datos->valueAt(r, 0).toInt();
        return lista;
    }

    int campo(const QString& nombre) const { return datos->fieldIndex(nombre); }

    void clicTitulo(const QString& nombre, Qt::KeyboardModifiers teclas = Qt::NoModifier) {
        QHeaderView* h = grid->horizontalHeader();
        const int f = campo(nombre);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, teclas,
                          QPoint(h->sectionViewportPosition(f) + h->sectionSize(f) / 2, 5));
    }

    void clicFila(int fila, Qt::KeyboardModifiers teclas = Qt::NoModifier) {
        const QRect r = grid->visualRect(grid->model()->index(fila, campo("NOMBRE")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, teclas, r.center());
    }

private slots:
    void initTestCase() { conexion = datosgrid::conexion(); }

    void init() { abrir(QStringLiteral("select * from prueba_grid order by id")); }

    void cleanup() {
        grid.reset();
        datos.reset();
    }

    void tituloOrdenaYCtrlAgregaColumnas() {
        clicTitulo("VALOR");
        QCOMPARE(ids(), QList<int>({3, 2, 4, 1, 5}));
        clicTitulo("VALOR");
        QCOMPARE(ids(), QList<int>({5, 1, 4, 2, 3}));
        clicTitulo("ACTIVO");
        QCOMPARE(datos->sort().size(), 1);
        clicTitulo("ID", Qt::ControlModifier);
        QCOMPARE(datos->sort().size(), 2);
        QCOMPARE(ids(), QList<int>({5, 2, 4, 1, 3})); // null, N, N, S, S
        clicTitulo("ID", Qt::ControlModifier);        // turns the second key
        QCOMPARE(ids(), QList<int>({5, 4, 2, 3, 1}));
    }

    void filaDeFiltro_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<int>>("esperados");
        QTest::newRow("contiene, sin mayusculas") << "NOMBRE"
                                                  << "ma" << QList<int>{3, 4};
        QTest::newRow("acento") << "NOMBRE"
                                << "ÑAN" << QList<int>{1, 3};
        QTest::newRow("mayor numerico") << "VALOR"
                                        << ">100" << QList<int>{1, 5};
        QTest::newRow("menor o igual") << "VALOR"
                                       << "<=0.10" << QList<int>{2, 3};
        QTest::newRow("fecha") << "FECHA"
                               << ">=01/06/2026" << QList<int>{4};
        QTest::newRow("texto de fecha") << "FECHA"
                                        << "/2026" << QList<int>{1, 2, 4};
        QTest::newRow("igual") << "ACTIVO"
                               << "=s" << QList<int>{1, 3};
        QTest::newRow("distinto") << "ACTIVO"
                                  << "<>S" << QList<int>{2, 4};
        QTest::newRow("sin coincidencias") << "NOMBRE"
                                           << "xyz" << QList<int>{};
    }
    void filaDeFiltro() {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QList<int>, esperados);
        grid->setFilterRowVisible(true);
        auto* filtro = grid->findChild<QLineEdit*>(QStringLiteral("Filtro_") + campo);
        QVERIFY(filtro);
        QVERIFY(filtro->isVisible());
        QTest::keyClicks(filtro, texto);
        QTest::keyClick(filtro, Qt::Key_Return);
        QCOMPARE(ids(), esperados);
        // Hidden, the filter row keeps no rows out; shown again, it filters again.
        grid->setFilterRowVisible(false);
        QCOMPARE(ids(), QList<int>({1, 2, 3, 4, 5}));
        grid->setFilterRowVisible(true);
        QCOMPARE(ids(), esperados);
        grid->clearFilters();
        QCOMPARE(datos->rowCount(), 5);
    }

    void pieSumaExactaYSigueAlFiltro() {
        abrir(QStringLiteral("select * from sumas order by id"));
        GridColumn& valor = grid->column("VALOR");
        valor.displayFormat = valor.footerFormat = QStringLiteral("#,###.00");
        valor.footerSum = true;
        valor.footerColor = QColor(0xC0, 0xDC, 0xC0);
        grid->setFooterVisible(true);
        grid->recalcFooter();
        // 1000 × 0.10 + 90071992547409.92: a sum in doubles misses the cents.
        QCOMPARE(grid->footerText("VALOR"), QStringLiteral("90.071.992.547.509,92"));
        {
            // A workstation set to another region shows its own separators.
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
            const auto volver = qScopeGuard(
                [] { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Colombia)); });
            grid->recalcFooter();
            QCOMPARE(grid->footerText("VALOR"), QStringLiteral("90,071,992,547,509.92"));
            QCOMPARE(grid->displayText(1000, campo("VALOR")),
                     QStringLiteral("90,071,992,547,409.92"));
        }
        grid->recalcFooter();
        QCOMPARE(grid->footerText("ID"), QString());
        QVERIFY(grid->findChild<QWidget*>(QStringLiteral("Footer"))->isVisible());
        QCOMPARE(grid->displayText(1000, campo("VALOR")), QStringLiteral("90.071.992.547.409,92"));
        grid->setFilterRowVisible(true);
        grid->setFilterText("VALOR", "<1");
        QCOMPARE(datos->rowCount(), 1000);
        QCOMPARE(grid->footerText("VALOR"), QStringLiteral("100,00"));
    }

    // The format's "," and "." are the locale's: a US workstation, and the
    // Spanish one the tests run on.
    void formatoDecimal_data() {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("estadounidense");
        QTest::addColumn<QString>("colombiano");
        QTest::newRow("miles") << "#,###.00"
                               << "1234.5"
                               << "1,234.50"
                               << "1.234,50";
        QTest::newRow("millones negativos") << "#,###.00"
                                            << "-1234567.891"
                                            << "-1,234,567.89"
                                            << "-1.234.567,89";
        QTest::newRow("redondeo lleva") << "#,###.00"
                                        << "999.995"
                                        << "1,000.00"
                                        << "1.000,00";
        QTest::newRow("sin entero obligatorio") << "#,###.00"
                                                << "0.1"
                                                << ".10"
                                                << ",10";
        QTest::newRow("cero obligatorio") << "#,##0.00"
                                          << "0.1"
                                          << "0.10"
                                          << "0,10";
        QTest::newRow("negativo que redondea a cero") << "#,##0.00"
                                                      << "-0.004"
                                                      << "0.00"
                                                      << "0,00";
        QTest::newRow("entero") << "#,###"
                                << "1234567"
                                << "1,234,567"
                                << "1.234.567";
        QTest::newRow("sin miles") << "0.000"
                                   << "12.3456"
                                   << "12.346"
                                   << "12,346";
    }
    void formatoDecimal() {
        QFETCH(QString, formato);
        QFETCH(QString, valor);
        QFETCH(QString, estadounidense);
        QFETCH(QString, colombiano);
        const QLocale eeuu(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(platform::formatDecimal(formato, valor, eeuu), estadounidense);
        QCOMPARE(platform::formatDecimal(formato, valor), colombiano);
    }

    // Numbers, dates and sums open whole, whatever width a window gave the
    // column, also fitted to a narrow grid, and cannot be narrowed by hand;
    // a long text is capped and keeps its ellipsis.
    void columnasMuestranNumerosFechasYSumasEnteros() {
        abrir(QStringLiteral("select id, nombre, valor * 5171.2 as monto, fecha, nota "
                             "from prueba_grid order by id"));
        QList<GridColumn> columnas;
        for (const char* nombre : {"ID", "NOMBRE", "MONTO", "FECHA", "NOTA"}) {
            GridColumn c;
            c.field = QString::fromLatin1(nombre);
            c.width = 30;
            columnas << c;
        }
        columnas[2].displayFormat = columnas[2].footerFormat = QStringLiteral("#,###.00");
        columnas[2].footerSum = true;
        grid->setColumns(columnas);
        grid->setFooterVisible(true);
        QCOMPARE(grid->footerText("MONTO"), QStringLiteral("523.401.715,20"));

        QHeaderView* h = grid->horizontalHeader();
        const QFontMetrics fm = grid->fontMetrics();
        const int margen = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        const auto entero = [&](const QString& texto, int f) {
            const int ancho = h->sectionSize(f) - 1 - 2 * margen;
            return fm.elidedText(texto, Qt::ElideRight, ancho) == texto;
        };
        const auto todoEntero = [&] {
            for (const char* nombre : {"ID", "MONTO", "FECHA"})
                for (int r = 0; r < datos->rowCount(); ++r)
                    if (!entero(grid->displayText(r, campo(nombre)), campo(nombre)))
                        return false;
            return fm.horizontalAdvance(grid->footerText("MONTO")) + 7 <=
                   h->sectionSize(campo("MONTO"));
        };
        QVERIFY(todoEntero());
        QVERIFY(entero(QStringLiteral("Ñandú \"comillas\""), campo("NOMBRE")));
        QVERIFY(h->sectionSize(campo("NOTA")) <= fm.averageCharWidth() * 50);

        grid->resize(200, 300);
        grid->setFitColumnsToWidth(true);
        QVERIFY(todoEntero());
        grid->setFitColumnsToWidth(false);
        h->resizeSection(campo("MONTO"), 20); // as a drag of the title's edge
        h->resizeSection(campo("FECHA"), 20);
        QVERIFY(todoEntero());
    }

    // Fitted to a narrow grid, a column with room to spare gives it up
    // before a column whose values would be cut.
    void ajusteAlAnchoCedeElEspacioSobrante() {
        abrir(QStringLiteral("select nombre, cast('x' as varchar(700)) as nota "
                             "from prueba_grid order by id"));
        grid->setFitColumnsToWidth(true);
        const int marco = grid->width() - grid->viewport()->width();
        grid->resize(250 + marco, 300);
        QCoreApplication::processEvents();
        QCOMPARE(grid->viewport()->width(), 250);
        const QFontMetrics fm = grid->fontMetrics();
        const int margen = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        const int ancho = grid->horizontalHeader()->sectionSize(campo("NOMBRE")) - 1 - 2 * margen;
        for (int r = 0; r < datos->rowCount(); ++r) {
            const QString nombre = datos->textAt(r, campo("NOMBRE"));
            QCOMPARE(fm.elidedText(nombre, Qt::ElideRight, ancho), nombre);
        }
    }

    // On paper every value is whole: dates and amounts on one line, a text
    // wraps (a 600-letter word anywhere), on a narrow page with many columns.
    void impresionNoCortaValores() {
        abrir(QStringLiteral(
            "select id, nombre, fecha, valor * 5171.2 as monto, fecha as otra, "
            "valor as valor2, nombre as nombre2, nota from prueba_grid order by id"));
        GridColumn& monto = grid->column("MONTO");
        monto.displayFormat = monto.footerFormat = QStringLiteral("#,###.00");
        monto.footerSum = true;
        grid->setFooterVisible(true);
        grid->applyColumns();
        QTemporaryDir carpeta;
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setPageSize(QPageSize(QPageSize::A5));
        impresora.setOutputFileName(carpeta.filePath("grilla.pdf"));
        platform::GridPrinter printer;
        printer.setModel(grid->gridModel());
        printer.print(impresora);
        const QString texto = lectores::textoPdf(carpeta.filePath("grilla.pdf"));
        for (const char* valor :
             {"15/01/2026", "01/02/2026", "31/12/2026", "30/06/2025", "6.383.846,40", "-103.682,56",
              "517.120.000,00", "523.401.715,20", "100000.00"})
            QVERIFY2(texto.contains(QString::fromUtf8(valor)), valor);
        QCOMPARE(texto.count(QChar(0xE9)), 600);
    }

    void seleccionarTodoSoloSiSePermite_data() {
        QTest::addColumn<int>("acciones");
        QTest::addColumn<int>("filas");
        QTest::newRow("permitido") << int(DataGrid::SelectAll) << 5;
        QTest::newRow("no permitido") << int(DataGrid::Copy) << 1; // the current row only
    }
    void seleccionarTodoSoloSiSePermite() {
        QFETCH(int, acciones);
        QFETCH(int, filas);
        grid->setAllowedActions(acciones);
        grid->setFocus();
        QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowList().size(), filas);
        grid->clearSelection();
        grid->selectAllRows();
        QCOMPARE(grid->selectedRowList().size(), filas);
    }

    void clicSimpleNoSeleccionaCtrlAlterna() {
        clicFila(1);
        QCOMPARE(grid->currentIndex().row(), 1);
        QVERIFY(!grid->selectionModel()->hasSelection());
        clicFila(0, Qt::ControlModifier);
        clicFila(3, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowList(), QList<int>({0, 3}));
        clicFila(0, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowList(), QList<int>({3}));
        clicFila(2);
        QCOMPARE(grid->selectedRowList(), QList<int>({2})); // nothing selected: the current row
        QVERIFY(!grid->selectionModel()->hasSelection());
    }

    void copiarPoneLaSeleccion() {
        grid->setAllowedActions(DataGrid::Copy | DataGrid::SelectAll);
        grid->setColumns({{"ID"}, {"NOMBRE", "Nombre"}, {"VALOR"}});
        clicFila(0, Qt::ControlModifier);
        clicFila(2, Qt::ControlModifier);
        grid->setFocus();
        QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(mime->text(), QStringLiteral("ID\tNombre\tVALOR\n"
                                              "1\tÑandú \"comillas\"\t1234.50\n"
                                              "3\tMañana €uro\t-20.05"));
        QVERIFY(mime->hasHtml());
        QVERIFY(mime->html().contains(QStringLiteral("<td>Ñandú &quot;comillas&quot;</td>")));
        QVERIFY(!mime->html().contains(QStringLiteral("O'Brien")));

        // With nothing selected the focused cell is the selection.
        clicFila(1);
        QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("O'Brien, Ltda."));
    }

    void copiarNoPermitidoNoTocaElPortapapeles() {
        grid->setAllowedActions(DataGrid::SelectAll);
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        grid->selectAllRows();
        grid->setFocus();
        QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
        grid->copyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
    }

    void casillasConListaDeClaves() {
        GridColumn activo{"ACTIVO"};
        activo.checkedValue = QStringLiteral("S");
        activo.uncheckedValue = QStringLiteral("N");
        activo.readOnly = false;
        grid->setColumns({{"ID"}, {"NOMBRE"}, activo});
        const int f = campo("ACTIVO");
        auto estado = [&](int fila) {
            return grid->model()->index(fila, f).data(Qt::CheckStateRole);
        };
        QCOMPARE(estado(0).toInt(), int(Qt::Checked));
        QCOMPARE(estado(1).toInt(), int(Qt::Unchecked));
        QCOMPARE(estado(4).toInt(), int(Qt::PartiallyChecked)); // null
        QVERIFY(grid->model()->index(0, f).data(Qt::DisplayRole).isNull());

        grid->setReadOnly(false);
        grid->setCurrentIndex(grid->model()->index(1, f));
        grid->setFocus();
        QTest::keyClick(grid.get(), Qt::Key_Space);
        QCOMPARE(datos->valueAt(1, f).toString(), QStringLiteral("S"));
        const QRect celda = grid->visualRect(grid->model()->index(1, f));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, celda.center());
        QCOMPARE(datos->valueAt(1, f).toString(), QStringLiteral("N"));

        grid->setReadOnly(true); // locked: the box does not change
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, celda.center());
        QCOMPARE(datos->valueAt(1, f).toString(), QStringLiteral("N"));
    }

    void busquedaIncremental() {
        grid->setCurrentIndex(grid->model()->index(0, campo("NOMBRE")));
        grid->setFocus();
        QTest::keyClicks(grid.get(), QStringLiteral("ma"));
        QCOMPARE(grid->currentIndex().row(), 2); // "Mañana €uro"
        QTest::keyClicks(grid.get(), QStringLiteral("p"));
        QCOMPARE(grid->currentIndex().row(), 3); // "mapa ..."
        QCOMPARE(grid->searchText(), QStringLiteral("map"));
        QCOMPARE(datos->currentRow(), 3);
        const int pitidos = FakeDialogs::actual().pitidos;
        QTest::keyClicks(grid.get(), QStringLiteral("q")); // no "mapq": stays, beeps
        QCOMPARE(grid->currentIndex().row(), 3);
        QCOMPARE(FakeDialogs::actual().pitidos, pitidos + 1);
    }

    void buscar_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("columna"); // -1: every column
        QTest::addColumn<bool>("mayusculas");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<int>("fila"); // -1: not found
        QTest::newRow("parte, cualquier columna") << "brien" << -1 << false << false << 1;
        QTest::newRow("mayusculas distintas") << "BRIEN" << -1 << true << false << -1;
        QTest::newRow("campo completo") << "Zeta" << 1 << false << true << 4;
        QTest::newRow("campo completo falla con parte") << "Zet" << 1 << false << true << -1;
        QTest::newRow("otra columna") << "1234.50" << 2 << false << false << 0;
    }
    void buscar() {
        QFETCH(QString, texto);
        QFETCH(int, columna);
        QFETCH(bool, mayusculas);
        QFETCH(bool, completo);
        QFETCH(int, fila);
        grid->setCurrentIndex(grid->model()->index(0, 1));
        if (fila == 0) // searching starts after the current row
            grid->setCurrentIndex(grid->model()->index(4, 1));
        const bool hallado = grid->findNext(texto, columna, mayusculas, completo, fila != 0);
        QCOMPARE(hallado, fila >= 0);
        if (hallado)
            QCOMPARE(grid->currentIndex().row(), fila);
    }

    void botonDeCeldaDesbloqueaLaEdicion() {
        GridColumn nombre{"NOMBRE"};
        nombre.readOnly = false;
        nombre.button = GridColumn::Button::Ellipsis;
        grid->setColumns({{"ID"}, nombre});
        grid->setReadOnly(true);
        QSignalSpy abajo(grid.get(), &DataGrid::editButtonDown);
        QSignalSpy clic(grid.get(), &DataGrid::editButtonClicked);
        connect(grid.get(), &DataGrid::editButtonDown, grid.get(),
                [this] { grid->setReadOnly(false); });
        const QModelIndex celda = grid->model()->index(1, campo("NOMBRE"));
        grid->setCurrentIndex(celda);
        grid->setFocus();
        // Locked: typing searches instead of editing.
        QTest::keyClicks(grid.get(), QStringLiteral("z"));
        QVERIFY(!grid->isEditing());
        grid->setCurrentIndex(celda);
        const QRect boton = grid->editButtonRect(celda);
        QVERIFY(!boton.isNull());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, boton.center());
        QCOMPARE(abajo.size(), 1);
        QCOMPARE(abajo.at(0).at(0).toInt(), 1); // the column's index in columns()
        QCOMPARE(clic.size(), 1);
        QVERIFY(grid->isEditing());
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("Nuevo, nombre"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits when the event loop runs.
        QTRY_COMPARE(datos->valueAt(1, campo("NOMBRE")).toString(),
                     QStringLiteral("Nuevo, nombre"));
        QCOMPARE(datos->changeCount(), 1);
    }

    // A refused value goes to the error handler, never through Qt's item
    // editing: the editor closes cleanly and the next value commits.
    void valorRechazadoNoTrabaElEditor() {
        QStringList errores;
        platform::setErrorHandler(
            [&](QObject*, const std::exception& e) { errores << QString::fromUtf8(e.what()); });
        auto quitar = qScopeGuard([] { platform::setErrorHandler({}); });
        GridColumn id{"ID"};
        id.readOnly = false;
        grid->setColumns({id, {"NOMBRE"}});
        grid->setReadOnly(false);
        const QModelIndex celda = grid->model()->index(0, campo("ID"));
        auto escribir = [&](const QString& texto) {
            grid->setCurrentIndex(celda);
            grid->setFocus();
            static_cast<QAbstractItemView*>(grid.get())->edit(celda);
            auto* editor = grid->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->setText(texto);
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_VERIFY(!grid->isEditing());
        };
        escribir(QStringLiteral("doce"));
        QCOMPARE(errores.size(), 1);
        QVERIFY(errores[0].contains(QStringLiteral("'doce' is not a valid value")));
        QCOMPARE(datos->valueAt(0, campo("ID")).toInt(), 1);
        escribir(QStringLiteral("42"));
        QCOMPARE(errores.size(), 1);
        QTRY_COMPARE(datos->valueAt(0, campo("ID")).toInt(), 42);
    }

    void listaDesplegableEscribeLoElegido() {
        GridColumn activo{"ACTIVO"};
        activo.readOnly = false;
        activo.button = GridColumn::Button::Auto;
        activo.pickList = QStringList{"S", "N", "X"};
        grid->setColumns({{"ID"}, activo});
        connect(grid.get(), &DataGrid::editButtonDown, grid.get(),
                [this] { grid->setReadOnly(false); });
        grid->setCurrentIndex(grid->model()->index(0, campo("ACTIVO")));
        grid->setFocus();
        QTest::keyClick(grid.get(), Qt::Key_Down, Qt::AltModifier);
        auto* combo = grid->viewport()->findChild<QComboBox*>();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        combo->setCurrentIndex(2);
        emit combo->activated(2);
        QCOMPARE(datos->valueAt(0, campo("ACTIVO")).toString(), QStringLiteral("X"));
    }

    void columnasEnOrdenDeGrillaConTitulos() {
        GridColumn oculta{"NOTA"};
        oculta.visible = false;
        grid->setColumns({{"NOMBRE", "Nombre"}, {"ID", "Código", 40, 80}, oculta, {"VALOR"}});
        auto orden = [&] {
            QStringList t;
            for (const auto& [f, titulo] : grid->visibleColumns())
                t << titulo;
            return t;
        };
        QCOMPARE(orden(), QStringList({"Nombre", "Código", "VALOR"}));
        QCOMPARE(grid->horizontalHeader()->sectionSize(campo("ID")), 80); // minimum width
        QHeaderView* h = grid->horizontalHeader();
        h->moveSection(h->visualIndex(campo("VALOR")), 0); // as a drag by the user does
        QCOMPARE(orden(), QStringList({"VALOR", "Nombre", "Código"}));
        QCOMPARE(grid->columns().first().field, QStringLiteral("VALOR"));
        // Sorting resets the model; the order, widths and hidden columns stay.
        clicTitulo("VALOR");
        QCOMPARE(orden(), QStringList({"VALOR", "Nombre", "Código"}));
        QVERIFY(h->isSectionHidden(campo("NOTA")));
    }

    void enterComoTab() {
        grid->setColumns({{"ID"}, {"NOMBRE"}, {"VALOR"}});
        grid->setEnterMovesLikeTab(true);
        grid->setCurrentIndex(grid->model()->index(0, campo("NOMBRE")));
        grid->setFocus();
        QTest::keyClick(grid.get(), Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, campo("VALOR")));
        QTest::keyClick(grid.get(), Qt::Key_Return); // past the last column: next row
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, campo("ID")));
        QCOMPARE(datos->currentRow(), 1);
    }

    void nuevoResultadoConOtrasColumnas() {
        clicTitulo("NOTA");
        grid->setFilterRowVisible(true);
        grid->setFilterText("NOTA", "e");
        datos->close();
        datos->setCommandText(QStringLiteral("select id, valor from sumas where id < 3"));
        datos->open();
        QCOMPARE(datos->rowCount(), 3);
        QVERIFY(datos->sort().isEmpty());
        QCOMPARE(grid->visibleColumns().size(), 2);
        QCOMPARE(grid->filterText("NOTA"), QString());
    }
};

TEST_CLASS(TstDataGrid)
#include "tst_datagrid.moc"
