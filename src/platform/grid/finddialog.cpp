#include "platform/grid/finddialog.h"

#include "platform/grid/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace platform {

FindDialog::FindDialog(DataGrid* grid)
    : QDialog(grid)
    , grid_(grid) {
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Buscar"));
    auto* layout = new QGridLayout(this);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("TextoBuscar"));
    column_ = new QComboBox(this);
    column_->setObjectName(QStringLiteral("BuscarEn"));
    matchCase_ = new QCheckBox(QStringLiteral("Coincidir mayúsculas y minúsculas"), this);
    wholeField_ = new QCheckBox(QStringLiteral("Campo completo"), this);
    down_ = new QRadioButton(QStringLiteral("Hacia abajo"), this);
    up_ = new QRadioButton(QStringLiteral("Hacia arriba"), this);
    down_->setChecked(true);
    auto* next = new QToolButton(this);
    next->setObjectName(QStringLiteral("BuscarSiguiente"));
    next->setText(QStringLiteral("Buscar siguiente"));
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("Cerrar"));
    layout->addWidget(new QLabel(QStringLiteral("Texto a buscar:"), this), 0, 0);
    layout->addWidget(text_, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Buscar en:"), this), 1, 0);
    layout->addWidget(column_, 1, 1, 1, 2);
    layout->addWidget(matchCase_, 2, 0, 1, 3);
    layout->addWidget(wholeField_, 3, 0, 1, 3);
    layout->addWidget(down_, 4, 0);
    layout->addWidget(up_, 4, 1);
    layout->addWidget(next, 5, 1);
    layout->addWidget(close, 5, 2);
    connectGuarded(next, &QToolButton::clicked, this, [this] { findNext(); });
    connect(close, &QToolButton::clicked, this, &QDialog::close);
    connectGuarded(text_, &QLineEdit::returnPressed, this, [this] { findNext(); });
}

void FindDialog::prepare() {
    const int keep = column_->currentIndex();
    column_->clear();
    column_->addItem(QStringLiteral("Todas las columnas"), -1);
    for (const auto& [field, title] : grid_->visibleColumns())
        column_->addItem(title, field);
    column_->setCurrentIndex(keep >= 0 && keep < column_->count() ? keep : 0);
    text_->selectAll();
    text_->setFocus();
}

void FindDialog::findNext() {
    if (text_->text().isEmpty())
        return;
    if (!grid_->findNext(text_->text(), column_->currentData().toInt(), matchCase_->isChecked(),
                         wholeField_->isChecked(), down_->isChecked()))
        Dialogs::instance().notice(
            this, QStringLiteral("No se encontró el texto \"%1\".").arg(text_->text()));
}

} // namespace platform
