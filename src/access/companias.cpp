#include "access/companias.h"

#include "common/controles.h"
#include "common/teclas.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/guard.h"
#include "session/sesion.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using platform::FieldKind;

Tfcompanias::Tfcompanias(Sesion& sesion, QWidget* owner)
    : QDialog(owner)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("fcompanias"));
    setWindowTitle(QStringLiteral("Compañías de trabajo"));
    resize(900, 380);
    const Fuente Qcompanias{QStringLiteral("Qcompanias"), &sesion_.ConGeneral, {}, {}};
    CCompania = sesion_.cliente(
        Qcompanias, QStringLiteral("CCompania"),
        {{QStringLiteral("COMP_COD"), FieldKind::String, 3, true, QStringLiteral("Código")},
         {QStringLiteral("COM_NOMBRE"), FieldKind::String, 80, false, QStringLiteral("Nombre")},
         {QStringLiteral("COMP_NIT"), FieldKind::String, 20, false, QStringLiteral("NIT")},
         {QStringLiteral("COMP_DIR"), FieldKind::String, 140, false, QStringLiteral("Dirección")},
         {QStringLiteral("COMP_TELS"), FieldKind::String, 140, false, QStringLiteral("Teléfonos")},
         {QStringLiteral("COMP_ENCABEZADO"), FieldKind::String, 140, false,
          QStringLiteral("Encabezado")},
         {QStringLiteral("COMP_LOGO"), FieldKind::Blob, 0}},
        this);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(new platform::DataSetModel(CCompania, DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The logo is fetched but not shown.
    connect(CCompania, &platform::DataSet::reset, DBGrid1, [this] {
        if (CCompania->isOpen())
            DBGrid1->setColumnHidden(CCompania->fieldIndex(QStringLiteral("COMP_LOGO")), true);
        for (auto [columna, ancho] : {std::pair{0, 60}, {1, 260}, {2, 110}, {3, 200}, {4, 140}})
            DBGrid1->setColumnWidth(columna, ancho);
    });
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);

    auto* salir = new QToolButton(this);
    salir->setObjectName(QStringLiteral("SpeedButton2"));
    salir->setText(QStringLiteral("ESC: &Salir"));
    auto* selecciona = new QToolButton(this);
    selecciona->setObjectName(QStringLiteral("SpeedButton1"));
    selecciona->setText(QStringLiteral("F10:&Selecciona"));
    for (QToolButton* b : {salir, selecciona}) {
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    comun::alPulsar(salir, this, [this] { SalirClick(); });
    comun::alPulsar(selecciona, this, [this] { SeleccionaClick(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        platform::guarded(this, [&] {
            CCompania->setCurrentRow(index.row());
            SeleccionaClick();
        });
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid() && CCompania->isOpen())
                    platform::guarded(this, [&] { CCompania->setCurrentRow(index.row()); });
            });

    auto* barra = new QHBoxLayout;
    barra->addWidget(salir);
    barra->addStretch(1);
    barra->addWidget(selecciona);
    auto* columna = new QVBoxLayout(this);
    columna->addWidget(DBGrid1, 1);
    columna->addLayout(barra);

    comun::tablaDeTeclas(this, {{Qt::Key_F10, [this] { SeleccionaClick(); }},
                                {Qt::Key_Escape, [this] { close(); }}});

    // A failing query is reported and leaves the list empty.
    sesion_.proteger(this, [&] {
        CCompania->close();
        CCompania->setCommandText(
            QStringLiteral("select * from compania where comp_cod in (select comp_cod from "
                           "compania_usuario where usua_cod = %1)")
                .arg(platform::quoted(sesion_.usuario_actual)));
        CCompania->open();
    });
    if (CCompania->rowCount() > 0)
        DBGrid1->selectRow(0);
}

void Tfcompanias::SeleccionaClick() {
    sesion_.compania_actual = CCompania->text(QStringLiteral("COMP_COD"));
    emit companiaElegida(CCompania->text(QStringLiteral("COM_NOMBRE")));
    accept();
}

void Tfcompanias::SalirClick() {
    reject();
}

void Tfcompanias::closeEvent(QCloseEvent* event) {
    CCompania->close();
    QDialog::closeEvent(event);
}
