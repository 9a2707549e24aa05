#include "users/companiaeditada.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace usuarios {

CompaniaEditada::CompaniaEditada(std::unique_ptr<platform::Connection> conexion,
                                 const QString& usuario, const QString& compania)
    : conexion_(std::move(conexion))
    , compania_(compania)
    , usuario_(usuario) {}

CompaniaEditada::~CompaniaEditada() = default;

void CompaniaEditada::llenarLookupUsuarios(QComboBox* lookup) const {
    const QPointer<QAbstractItemModel> anterior = lookup->model();
    auto* modelo = new QStandardItemModel(0, 2, lookup);
    if (CUsua->isOpen())
        for (int r = 0; r < CUsua->rowCount(); ++r)
            modelo->appendRow({new QStandardItem(CUsua->textAt(r, CUsua->fieldIndex("USER_COD"))),
                               new QStandardItem(CUsua->textAt(r, CUsua->fieldIndex("Nombre")))});
    auto* vista = new QTableView(lookup);
    vista->horizontalHeader()->hide();
    vista->verticalHeader()->hide();
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setShowGrid(true);
    lookup->setModel(modelo);
    lookup->setView(vista);
    lookup->setModelColumn(0);
    // Code 65 to 100 pixels and name 100 to 200 wide, grown where this font
    // needs more: a name is never wrapped or cut.
    vista->setWordWrap(false);
    vista->horizontalHeader()->setMinimumSectionSize(65);
    vista->resizeColumnsToContents();
    vista->setColumnWidth(0, std::max(65, vista->columnWidth(0)));
    vista->setColumnWidth(1, std::max(100, vista->columnWidth(1)));
    vista->setMinimumWidth(std::max(200, vista->columnWidth(0) + vista->columnWidth(1) +
                                             vista->verticalScrollBar()->sizeHint().width() +
                                             2 * vista->frameWidth()));
    lookup->setCurrentIndex(-1);
    if (anterior && anterior->parent() == lookup && anterior != modelo)
        anterior->deleteLater();
}

} // namespace usuarios
