#include "config/configuracion.h"

#include "common/controles.h"
#include "common/teclas.h"
#include "config/impresorascfg.h"
#include "config/parametros.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/datanavigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/keypreview.h"
#include "session/sesion.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

using platform::DataGrid;
using platform::DataSet;
using platform::FieldDef;
using platform::FieldKind;
using platform::GridColumn;

namespace {
const QString kValor = QStringLiteral("CONF_VALOR");

} // namespace

Tfconfiguracion::Tfconfiguracion(Sesion& sesion, QWidget* owner)
    : QWidget(owner)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("fconfiguracion"));
    setWindowTitle(QStringLiteral("Configuración"));

    Sesion& p = sesion_;
    // The whole table in the order of IndexModulo (module, category, property).
    const Fuente tabla{QStringLiteral("SQLTable1"),
                       &p.ConMantenim,
                       {},
                       QStringLiteral("select CONF_MODULO, CONF_CATEGORIA, CONF_PROPIEDAD, "
                                      "CONF_VALOR, CONF_POSIBLES, CONF_AYUDA from CONFIGURACION "
                                      "order by CONF_MODULO, CONF_CATEGORIA, CONF_PROPIEDAD")};
    Cconfigura = p.cliente(tabla, QStringLiteral("Cconfigura"),
                           {{"CONF_MODULO", FieldKind::String, 20, true},
                            {"CONF_CATEGORIA", FieldKind::String, 20, true},
                            {"CONF_PROPIEDAD", FieldKind::String, 100, true, "Propiedad"},
                            {"CONF_VALOR", FieldKind::String, 100, false, "Valor"},
                            {"CONF_POSIBLES", FieldKind::String, 250, false, "Valores posibles"},
                            {"CONF_AYUDA", FieldKind::String, 250, false, "Ayuda"}},
                           this);
    Cconfigura->setUpdateTable(QStringLiteral("CONFIGURACION"));
    // The values and their rows of the change log go in one transaction.
    bitacora::anotarAlAplicar(*Cconfigura, bitacora::autorDe(sesion_, sesion_.compania_actual),
                              config::entradasConfiguracion);
    const Fuente busqueda{QStringLiteral("QBuscar"), &p.ConMantenim, {}, {}};
    CBuscar = p.cliente(busqueda, QStringLiteral("CBuscar"),
                        {{"CONF_MODULO", FieldKind::String, 20, true, "Módulo"},
                         {"CONF_CATEGORIA", FieldKind::String, 20, true, "Categoría"},
                         {"CONF_PROPIEDAD", FieldKind::String, 100, true, "Propiedad"},
                         {"CONF_VALOR", FieldKind::String, 100, false, "Respuesta"}},
                        this);

    construir();

    Cconfigura->afterScroll = [this] { CconfiguraAfterScroll(); };
    Cconfigura->onFieldChange = [this](DataSet& datos, int campo) {
        if (campo == datos.fieldIndex(kValor))
            CconfiguraCONF_VALORChange();
    };
    connect(Cconfigura, &DataSet::currentChanged, this, [this] { mostrarAyuda(); });
    connect(Cconfigura, &DataSet::reset, this, [this] { mostrarAyuda(); });
    using platform::connectGuarded;
    connectGuarded(TreeView1, &QTreeWidget::currentItemChanged, this,
                   [this] { TreeView1Change(); });
    connectGuarded(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connectGuarded(DBGridEh1, &DataGrid::editButtonDown, this,
                   [this] { DBGridEh1Columns3EditButtonDown(); });
    connectGuarded(DBGridEh1, &DataGrid::editButtonClicked, this,
                   [this] { DBGridEh1Columns3EditButtonClick(); });
    comun::alPulsar(SpeedButton1, this, [this] { SpeedButton1Click(); });
    comun::alPulsar(SpeedButton2, this, [this] { SpeedButton2Click(); });
    comun::alPulsar(SpeedButton3, this, [this] { SpeedButton3Click(); });
    comun::alPulsar(SpeedButton4, this, [this] { SpeedButton4Click(); });
    comun::alPulsar(PngSpeedButton1, this, [this] { PngSpeedButton1Click(); });
    comun::alPulsar(PngSpeedButton2, this, [this] { PngSpeedButton2Click(); });
    comun::tablaDeTeclas(this, {{Qt::Key_F2, [this] { SpeedButton3Click(); }},
                                {Qt::Key_Escape, [this] { SpeedButton1Click(); }},
                                {Qt::Key_X, [this] { SpeedButton2Click(); }, Qt::AltModifier}});

    // A failed connection or read is reported; the window opens all the same.
    sesion_.proteger(this, [this] { FormCreate(); });
}

// ---------------------------------------------------------------- look

void Tfconfiguracion::construir() {
    Panel1 = comun::panelEspera(this, QStringLiteral("Panel1"),
                                QStringLiteral("Conectando a la BD de la compañia ..."));

    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Panel5 = new QWidget;
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setMinimumWidth(150);
    Panel5->setMaximumWidth(400);
    auto* izquierda = new QVBoxLayout(Panel5);
    izquierda->setContentsMargins(0, 0, 0, 0);
    izquierda->addWidget(TreeView1);

    DBGridEh1 = new DataGrid;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(Cconfigura);
    GridColumn valor{kValor};
    valor.readOnly = false;
    valor.width = 100;
    valor.minWidth = 70;
    valor.maxWidth = 100;
    valor.fitted = false;
    DBGridEh1->setColumns({{"CONF_MODULO", {}, 0, 0, 0, false},
                           {"CONF_CATEGORIA", {}, 0, 0, 0, false},
                           {"CONF_PROPIEDAD"},
                           valor,
                           {"CONF_POSIBLES"},
                           {"CONF_AYUDA"}});
    DBGridEh1->setFitColumnsToWidth(true);
    DBGridEh1->setEnterMovesLikeTab(true);
    DBGridEh1->setReadOnly(true);
    Panel8 = new QWidget;
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setMinimumHeight(140);
    Panel8->setMaximumHeight(400);
    auto* arriba = new QVBoxLayout(Panel8);
    arriba->setContentsMargins(0, 0, 0, 0);
    arriba->addWidget(DBGridEh1);

    DBMemo1 = new QPlainTextEdit;
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);

    Splitter2 = new QSplitter(Qt::Vertical);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    Splitter2->addWidget(Panel8);
    Splitter2->addWidget(DBMemo1);
    // The panels keep the sizes given at activation; the help text and the
    // grid's side take what the window gains or loses.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    auto* derecha = new QWidget;
    auto* columna = new QVBoxLayout(derecha);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(construirBusqueda());
    columna->addWidget(Splitter2, 1);

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Panel5);
    Splitter1->addWidget(derecha);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(4, 4, 4, 4);
    todo->addWidget(construirBotones());
    todo->addWidget(Splitter1, 1);
}

QWidget* Tfconfiguracion::construirBotones() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto* fila = new QHBoxLayout(panel);
    fila->setContentsMargins(0, 0, 0, 0);
    SpeedButton3 =
        comun::botonTexto(panel, QStringLiteral("SpeedButton3"), QStringLiteral("Grabar cambios"));
    SpeedButton1 = comun::botonTexto(panel, QStringLiteral("SpeedButton1"),
                                     QStringLiteral("Deshacer cambios"));
    SpeedButton4 =
        comun::botonTexto(panel, QStringLiteral("SpeedButton4"), QStringLiteral("Buscar"));
    SpeedButton2 = comun::botonTexto(panel, QStringLiteral("SpeedButton2"),
                                     QStringLiteral("Salir de configuración"));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QToolButton* b : {SpeedButton3, SpeedButton1, SpeedButton4, SpeedButton2}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        fila->addWidget(b);
    }
    fila->addStretch(1);
    SpeedButton3->setEnabled(false);
    SpeedButton1->setEnabled(false);
    return panel;
}

QWidget* Tfconfiguracion::construirBusqueda() {
    GroupBox1 = new QGroupBox(QStringLiteral("Buscar parámetro de configuración"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* etiqueta = new QLabel(QStringLiteral("Propiedad a buscar:"), GroupBox1);
    etiqueta->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(100);
    PngSpeedButton1 =
        comun::botonTexto(GroupBox1, QStringLiteral("PngSpeedButton1"), QStringLiteral(" Buscar"));
    PngSpeedButton2 =
        comun::botonTexto(GroupBox1, QStringLiteral("PngSpeedButton2"), QStringLiteral(" Salir"));
    DBGridEh2 = new DataGrid(GroupBox1);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(CBuscar);
    GridColumn respuesta{QStringLiteral("CONF_VALOR")};
    respuesta.maxWidth = 150;
    DBGridEh2->setColumns({{"CONF_MODULO"}, {"CONF_CATEGORIA"}, {"CONF_PROPIEDAD"}, respuesta});
    DBGridEh2->setReadOnly(true);

    auto* navegador = new platform::DataNavigator(
        GroupBox1, platform::DataNavigator::First | platform::DataNavigator::Prior |
                       platform::DataNavigator::Next | platform::DataNavigator::Last);
    navegador->setObjectName(QStringLiteral("DBNavigator1"));
    navegador->setDataSet(CBuscar);

    auto* fila = new QHBoxLayout;
    fila->addWidget(etiqueta);
    fila->addWidget(Edit1, 1);
    fila->addWidget(PngSpeedButton1);
    fila->addWidget(PngSpeedButton2);
    auto* columna = new QVBoxLayout(GroupBox1);
    columna->addLayout(fila);
    columna->addWidget(DBGridEh2, 1);
    columna->addWidget(navegador);
    GroupBox1->hide();
    return GroupBox1;
}

// ---------------------------------------------------------------- opening

void Tfconfiguracion::FormCreate() {
    Panel1->show();
    repaint();
    sesion_.conectarCompaniaDeTrabajo();
    sesion_.ConfigurarProviders(this);
    Cconfigura->open();
    Panel1->hide();
    repaint();
    construirArbol();
    Cconfigura->close();
}

void Tfconfiguracion::construirArbol() {
    // Building the tree is no choice of a node.
    const QSignalBlocker bloqueo(TreeView1);
    TreeView1->clear();
    for (const config::ModuloConfig& modulo : config::arbolConfiguracion(*Cconfigura)) {
        auto* nodo = new QTreeWidgetItem(TreeView1, {modulo.modulo});
        for (const QString& categoria : modulo.categorias)
            new QTreeWidgetItem(nodo, {categoria});
    }
}

void Tfconfiguracion::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormActivate();
}

// Also whenever the window comes forward again (the main window calls it).
void Tfconfiguracion::FormActivate() {
    // The splitters share out their real size, so lay the window out first.
    layout()->activate();
    // Shares of the frame's size, as the window was laid out for it.
    const QWidget* marco = window();
    const int ancho = int(std::ceil((marco->width() - 130) / 3.0));
    const int alto = int(std::ceil((marco->height() - 120) / 2.0));
    Splitter1->setSizes({ancho, std::max(1, Splitter1->width() - ancho)});
    Splitter2->setSizes({alto, std::max(1, Splitter2->height() - alto)});
}

// ---------------------------------------------------------------- tree and grid

void Tfconfiguracion::TreeView1Change() {
    TreeView1Click();
}

void Tfconfiguracion::TreeView1Click() {
    // Changes not saved go with the rows.
    Cconfigura->close();
    QTreeWidgetItem* nodo = TreeView1->currentItem();
    if (!nodo || nodo->childCount() > 0 || !nodo->parent())
        return;
    Cconfigura->setFilter({{Cconfigura->field(0).name, nodo->parent()->text(0)},
                           {Cconfigura->field(1).name, nodo->text(0)}},
                          true);
    Cconfigura->setFiltered(true);
    Cconfigura->open();
    ajustarColumnaValor();
    categoria_abierta = true;
    lista_posibles.clear();
    lista_impresoras.clear();
    Cconfigura->first();
    CconfiguraAfterScroll();
}

// The value column keeps the document's 70 to 100 pixels, grown where this
// font needs more for an entry of the category's drop-down lists.
void Tfconfiguracion::ajustarColumnaValor() {
    QStringList codigos;
    QByteArray contenido;
    if (config::leerArchivo(config::rutaImpresorasCfg(sesion_.Diraplicacion()), contenido))
        codigos = config::leerCodigos(contenido);
    QSet<QString> vistos;
    int ancho = 0;
    for (int r = 0; r < Cconfigura->rowCount(); ++r) {
        const QString posibles = Cconfigura->textAt(r, Cconfigura->fieldIndex("CONF_POSIBLES"));
        if (vistos.contains(posibles))
            continue;
        vistos.insert(posibles);
        for (const QString& entrada : config::celdaValor(posibles, codigos).lista)
            ancho = std::max(ancho, DBGridEh1->cellWidth(entrada) + DBGridEh1->editButtonWidth());
    }
    GridColumn& valor = DBGridEh1->column(kValor);
    valor.minWidth = std::max(70, ancho);
    valor.maxWidth = std::max(100, ancho);
    DBGridEh1->applyColumns();
}

void Tfconfiguracion::CconfiguraAfterScroll() {
    if (!categoria_abierta || !Cconfigura->isOpen())
        return;
    GridColumn& columna = DBGridEh1->column(kValor);
    columna.button = GridColumn::Button::None;
    lista_posibles.clear();
    lista_impresoras.clear();
    if (Cconfigura->rowCount() == 0)
        return;
    const QString posibles = Cconfigura->text(QStringLiteral("CONF_POSIBLES"));
    QStringList codigos;
    QByteArray contenido;
    if (posibles == config::marcaImpresora &&
        config::leerArchivo(config::rutaImpresorasCfg(sesion_.Diraplicacion()), contenido))
        codigos = config::leerCodigos(contenido);
    const config::CeldaValor celda = config::celdaValor(posibles, codigos);
    lista_posibles = celda.posibles;
    if (posibles == config::marcaImpresora)
        lista_impresoras = celda.lista;
    columna.button = celda.boton;
    columna.pickList = celda.lista;
}

void Tfconfiguracion::mostrarAyuda() {
    DBMemo1->setPlainText(Cconfigura->isOpen() ? Cconfigura->text(QStringLiteral("CONF_AYUDA"))
                                               : QString());
}

// ---------------------------------------------------------------- the value cell

void Tfconfiguracion::bloquearValor(bool bloquear) {
    DBGridEh1->setReadOnly(bloquear);
}

void Tfconfiguracion::habilitarCambios(bool habilitar) {
    SpeedButton3->setEnabled(habilitar);
    SpeedButton1->setEnabled(habilitar);
}

void Tfconfiguracion::DBGridEh1Columns3EditButtonDown() {
    bloquearValor(false);
}

void Tfconfiguracion::DBGridEh1Columns3EditButtonClick() {
    Cconfigura->edit();
    const QString valor = Cconfigura->text(kValor);
    if (!config::pareceColor(valor))
        return; // the cell stays open for typing
    const std::optional<quint32> actual = config::valorDeColor(valor);
    if (!actual)
        throw std::runtime_error(
            QStringLiteral("El valor \"%1\" no es un color válido.").arg(valor).toStdString());
    QColor color = config::colorEnPantalla(*actual, palette());
    if (!platform::Dialogs::instance().chooseColor(this, color))
        return;
    Cconfigura->setValue(kValor, config::textoDeColor(config::valorDeRgb(color)));
    Cconfigura->post();
    bloquearValor(true);
}

void Tfconfiguracion::CconfiguraCONF_VALORChange() {
    const QString valor = Cconfigura->text(kValor);
    if (!config::valorPermitido(lista_posibles, valor)) {
        Cconfigura->cancel();
        bloquearValor(true);
        // Shown once the grid's editor is done with the value.
        const QString aviso =
            QStringLiteral("El valor \"%1\" no está entre los valores permitidos: %2.")
                .arg(valor, lista_posibles.join(QStringLiteral(", ")));
        QTimer::singleShot(0, this,
                           [this, aviso] { platform::Dialogs::instance().notice(this, aviso); });
        return;
    }
    bloquearValor(true);
    habilitarCambios(true);
}

// ---------------------------------------------------------------- buttons and keys

void Tfconfiguracion::SpeedButton3Click() {
    // A failed row is reported by the update-error handler; the changes then
    // stay pending, and so do the buttons.
    const int errores = Cconfigura->applyUpdates(0);
    if (errores == 0)
        habilitarCambios(false);
}

void Tfconfiguracion::SpeedButton1Click() {
    if (Cconfigura->isOpen())
        Cconfigura->cancelUpdates();
    habilitarCambios(false);
}

void Tfconfiguracion::SpeedButton2Click() {
    close();
}

void Tfconfiguracion::closeEvent(QCloseEvent* event) {
    Cconfigura->close();
    event->accept();
}

// ---------------------------------------------------------------- search

void Tfconfiguracion::SpeedButton4Click() {
    GroupBox1->show();
    Edit1->setFocus();
}

void Tfconfiguracion::PngSpeedButton1Click() {
    if (Edit1->text().isEmpty())
        return;
    CBuscar->close();
    CBuscar->setCommandText(config::sqlBuscarPropiedad(),
                            config::parametrosBuscarPropiedad(Edit1->text()));
    CBuscar->open();
}

void Tfconfiguracion::PngSpeedButton2Click() {
    GroupBox1->hide();
    Edit1->clear();
    CBuscar->close();
}
