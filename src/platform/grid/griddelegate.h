#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace platform {

class DataGrid;

// Paints and edits a DataGrid's cells: row and focus highlight, check
// boxes drawn centred, the current cell's edit button, and a drop-down or a
// line editor (with "..." for an ellipsis column) as the column says.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid* grid);

    // The editor opened last (the drop-down a pressed button opens).
    QPointer<QWidget> lastEditor;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    static QRect checkRect(const QRect& cell);
    void paintCheckBox(QPainter* painter, QStyleOptionViewItem& opt,
                       const QStyleOptionViewItem& option, const QModelIndex& index,
                       bool isCurrentRow, bool isCurrentCell) const;
    void paintEditButton(QPainter* painter, const QRect& button, const QPalette& palette,
                         bool drop) const;

    DataGrid* grid_;
};

} // namespace platform
