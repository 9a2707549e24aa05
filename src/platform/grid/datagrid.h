#pragma once

#include "platform/grid/displayformat.h"
#include "platform/grid/gridmodel.h"

#include <QList>
#include <QStringList>
#include <QTableView>

namespace platform {

class DataSet;
class FilterHeader;
class FindDialog;
class GridFooter;
class GridHeader;

// The data grid of the system's windows, over a DataSet: titles, widths,
// sorting by title clicks (Ctrl+click adds a column), a filter row and a
// footer with sums, check-box columns, incremental search, a find dialog,
// row and focus highlight, multi-row selection and the permitted actions.
//
// Selection works as in the old grids: a plain click or arrow key moves the
// current row without selecting it; Ctrl+click toggles a row, Shift extends;
// select-all (when permitted) selects every row.
//
// Columns: setColumns() fixes them (fields not listed are hidden); without
// it, every result gets one column per field. After changing columns through
// column(), call applyColumns() for widths and visibility (formats, pick
// lists and buttons are read when painting and editing).
//
// Editing: a cell is edited when the grid is not read-only and its column is
// not read-only. setReadOnly(true) locks every cell; a column's edit button
// stays pressable while locked, so a handler of editButtonDown may unlock
// the grid and the cell then opens for typing or picking.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    enum Action { Copy = 1, SelectAll = 2 };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return model_->dataSet(); }
    // What describes the data: columns, formats, sort marks, filters, sums.
    GridModel* gridModel() const { return model_; }

    // Columns in grid order; with none set, one per field of each result.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return model_->columns(); }
    GridColumn& column(const QString& field) { return model_->column(field); }
    // Applies titles, widths, visibility and order of columns() to the view.
    void applyColumns();
    // Columns as shown now (after moves), for exports: field index and title.
    QList<QPair<int, QString>> visibleColumns() const { return model_->visibleColumns(); }
    // The title of a field's column.
    QString columnTitle(int field) const { return model_->columnTitle(field); }

    void setAllowedActions(int actions) { actions_ = actions; }
    int allowedActions() const { return actions_; }

    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const { return filterRowVisible_; }
    // The filter row's text of a field; setting it filters at once. A text
    // keeps the rows whose cell contains it (ignoring case); "=", "<>", "<",
    // "<=", ">" and ">=" in front compare instead (numbers and dates by value).
    void setFilterText(const QString& field, const QString& text);
    QString filterText(const QString& field) const { return model_->filterText(field); }
    void clearFilters();

    void setFooterVisible(bool visible);
    bool footerVisible() const { return model_ && model_->footerVisible(); }
    void recalcFooter();
    // The footer text of a column (its sum in its footer format): over all
    // the rows the filter row lets through, also those not on screen.
    QString footerText(const QString& field) const { return model_->footerText(field); }
    // What the footer's sums are over: "Total" (every row) or "Total
    // filtrado" (the rows the filter row lets through), and whether the
    // rows are all of the result, still arriving, or cut short.
    QString footerToolTip() const;

    void setFitColumnsToWidth(bool fit);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return model_->isReadOnly(); }
    // Enter moves to the next cell (and the next row after the last column).
    void setEnterMovesLikeTab(bool on) { enterAsTab_ = on; }
    bool cellEditable(const QModelIndex& index) const { return model_->cellEditable(index); }
    bool isEditing() const { return state() == EditingState; } // a cell editor is open

    // Sorting as by title clicks: the field joins the sort keys (add) or
    // replaces them; a field already sorted alone turns its direction.
    void sortByField(int field, bool add);

    // Selection: the selected rows, or the current row when none is selected.
    QList<int> selectedRowList() const;
    // What an export or a copy takes (see GridSelection).
    GridSelection currentSelection() const;
    bool canSelectAll() const;
    void selectAllRows();
    void selectAll() override; // honours the permitted actions
    void copyToClipboard();

    // Incremental search: the text typed so far, matched against the start
    // of the current column's cells.
    QString searchText() const { return search_; }
    // The find dialog's search: from the row after (or before) the current
    // one; field -1 looks in every visible column. True when found.
    bool findNext(const QString& text, int field, bool matchCase, bool wholeField,
                  bool forward = true);
    void showFindDialog();

    // Width a cell needs to show a text whole, and the width of the edit
    // button of a cell.
    int cellWidth(const QString& text) const;
    int editButtonWidth() const;
    // Text a cell shows (display format, check box as its value).
    QString displayText(int row, int field) const { return model_->displayText(row, field); }
    // A cell's edit button area (valid only on the current cell of a column
    // with a button).
    QRect editButtonRect(const QModelIndex& index) const;
    // Presses the current cell's edit button (mouse, Alt+Down or Ctrl+Enter).
    void pressEditButton();
    int columnIndexOfField(int field) const { return model_->columnIndexOfField(field); }
    const GridColumn* columnForField(int field) const { return model_->columnForField(field); }

signals:
    void editButtonDown(int column);    // the cell's button was pressed
    void editButtonClicked(int column); // the ellipsis button was clicked

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void modelWasReset();
    void followCurrentRow();
    void filterEdited(int field, const QString& text);
    void applyFilters();
    void invalidateFooter();
    bool incrementalSearch(const QString& typed);
    void layoutBars();
    void sectionResizedByUser(int logical, int oldSize, int newSize);
    void sectionMovedByUser(int logical, int oldVisual, int newVisual);

    // Column widths (gridwidths.cpp).
    int defaultWidth(int field) const;
    // Width that shows a field's values whole: numbers, dates and times
    // always, texts up to a cap; the title and the footer sum too.
    int neededWidth(int field) const;
    int contentWidth(int field) const;
    bool showsWhole(int field) const;
    int openingWidth(const GridColumn& column, int field) const;
    int smallestWidth(const GridColumn* column, int field) const;
    void fitToWidth();
    void widenToValues(); // columns of amounts, dates and sums as wide as their values

    GridModel* model_ = nullptr;
    int actions_ = 0;
    bool filterRowVisible_ = false;
    bool fitColumns_ = false;
    bool enterAsTab_ = false;
    bool applying_ = false;
    bool inGeometry_ = false;
    bool fitPending_ = false;
    mutable QHash<int, int> contentWidths_;                  // field -> width of its widest value
    mutable QPair<quint64, int> widthsFor_{~quint64(0), -1}; // generation, rows held
    QString search_;
    qint64 lastSearchKey_ = 0;
    GridHeader* header_ = nullptr;
    FilterHeader* filterHeader_ = nullptr;
    GridFooter* footer_ = nullptr;
    FindDialog* findDialog_ = nullptr;
};

} // namespace platform
