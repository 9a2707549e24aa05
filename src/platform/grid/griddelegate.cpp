#include "platform/grid/griddelegate.h"

#include "platform/data/datasetmodel.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

namespace platform {

namespace {
// The tint of the current row's cells.
constexpr int kRowTintAlpha = 45;
} // namespace

GridDelegate::GridDelegate(DataGrid* grid)
    : QStyledItemDelegate(grid)
    , grid_(grid) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    const QModelIndex current = grid_->currentIndex();
    const bool isCurrentRow = current.isValid() && current.row() == index.row();
    const bool isCurrentCell = isCurrentRow && current.column() == index.column();
    opt.state &= ~QStyle::State_HasFocus;
    if (isCurrentCell && grid_->hasFocus()) {
        opt.state |= QStyle::State_Selected; // focus highlight
    } else if (isCurrentRow && !(opt.state & QStyle::State_Selected)) {
        QColor tint = opt.palette.color(QPalette::Highlight);
        tint.setAlpha(kRowTintAlpha); // row highlight
        opt.backgroundBrush = tint;
    }
    const GridColumn* c = grid_->columnForField(index.column());
    const QRect button = isCurrentCell ? grid_->editButtonRect(index) : QRect();
    if (!button.isNull())
        opt.rect.setRight(button.left() - 1);
    if (c && c->isCheckBox())
        paintCheckBox(painter, opt, option, index, isCurrentRow, isCurrentCell);
    else
        QStyledItemDelegate::paint(painter, opt, index);
    if (!button.isNull())
        paintEditButton(painter, button, option.palette,
                        c && !c->pickList.isEmpty() && c->button == GridColumn::Button::Auto);
}

void GridDelegate::paintCheckBox(QPainter* painter, QStyleOptionViewItem& opt,
                                 const QStyleOptionViewItem& option, const QModelIndex& index,
                                 bool isCurrentRow, bool isCurrentCell) const {
    initStyleOption(&opt, index);
    if (isCurrentCell && grid_->hasFocus())
        opt.state |= QStyle::State_Selected;
    else if (isCurrentRow && !(option.state & QStyle::State_Selected)) {
        QColor tint = opt.palette.color(QPalette::Highlight);
        tint.setAlpha(kRowTintAlpha);
        opt.backgroundBrush = tint;
    }
    QStyle* style = grid_->style();
    const auto state = opt.checkState;
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, grid_);
    QStyleOptionViewItem box = opt;
    box.rect = checkRect(option.rect);
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    box.state |= state == Qt::Checked     ? QStyle::State_On
                 : state == Qt::Unchecked ? QStyle::State_Off
                                          : QStyle::State_NoChange;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, grid_);
}

// "..." for an ellipsis, an arrow for a drop-down.
void GridDelegate::paintEditButton(QPainter* painter, const QRect& button, const QPalette& palette,
                                   bool drop) const {
    QStyleOptionButton b;
    b.rect = button;
    b.state = QStyle::State_Enabled | QStyle::State_Raised;
    b.palette = palette;
    b.text = drop ? QString() : QStringLiteral("...");
    grid_->style()->drawControl(QStyle::CE_PushButton, &b, painter, grid_);
    if (!drop)
        return;
    QStyleOption arrow;
    arrow.rect = button.adjusted(3, 3, -3, -3);
    arrow.palette = palette;
    arrow.state = QStyle::State_Enabled;
    grid_->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, grid_);
}

QRect GridDelegate::checkRect(const QRect& cell) {
    const int side = std::min(16, cell.height() - 2);
    return QRect(cell.center().x() - side / 2, cell.center().y() - side / 2 + 1, side, side);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    const GridColumn* c = grid_->columnForField(index.column());
    if (!c || !c->isCheckBox())
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (!(model->flags(index) & Qt::ItemIsUserCheckable))
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton ||
            !checkRect(option.rect).adjusted(-4, -4, 4, 4).contains(me->position().toPoint()))
            return false;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true;
    } else if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space)
            return false;
    } else {
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const GridColumn* c = grid_->columnForField(index.column());
    const int columnIndex = grid_->columnIndexOfField(index.column());
    QWidget* editor = nullptr;
    if (c && !c->pickList.isEmpty() && c->button != GridColumn::Button::None) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(c->pickList);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The list shows every entry whole, however narrow the cell.
        combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) +
                                       combo->view()->verticalScrollBar()->sizeHint().width() +
                                       2 * combo->view()->frameWidth());
        // A typed text is kept as typed: no entry of another case replaces it.
        if (combo->completer())
            combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
        // Picking an entry writes it at once.
        connectGuarded(combo, &QComboBox::activated, combo, [this, combo] {
            auto* self = const_cast<GridDelegate*>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        editor = combo;
    } else {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        if (c && c->button == GridColumn::Button::Ellipsis) {
            QAction* dots = line->addAction(QIcon(), QLineEdit::TrailingPosition);
            dots->setText(QStringLiteral("..."));
            dots->setToolTip(QStringLiteral("..."));
            connectGuarded(dots, &QAction::triggered, grid_, [this, columnIndex] {
                emit grid_->editButtonDown(columnIndex);
                emit grid_->editButtonClicked(columnIndex);
            });
        }
        editor = line;
    }
    const_cast<GridDelegate*>(this)->lastEditor = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const auto* model = static_cast<const DataSetModel*>(index.model());
    const QString text = model->DataSetModel::data(index, Qt::DisplayRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentText(text);
        // A key that opens the cell replaces its text, as in a plain cell.
        combo->lineEdit()->selectAll();
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    const auto* base = static_cast<const DataSetModel*>(model);
    if (text == base->DataSetModel::data(index, Qt::DisplayRole).toString())
        return; // nothing changed
    model->setData(index, text, Qt::EditRole);
}

} // namespace platform
