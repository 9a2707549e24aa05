#pragma once

#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <vector>

namespace platform {

// One column of a DataGrid, bound to a field of its DataSet.
struct GridColumn {
    enum class Button { None, Ellipsis, Auto }; // the edit button of the cell
    QString field;
    QString title; // empty: the field's label
    int width = 0; // 0: from the field's size
    int minWidth = 0;
    int maxWidth = 0; // 0: no limit
    bool visible = true;
    bool readOnly = true;
    // Check-box column: the values stored for checked and unchecked ("S", "N").
    QString checkedValue;
    QString uncheckedValue;
    QString displayFormat; // "#,###.00" for numbers
    bool footerSum = false;
    // The footer counts the rows the filter lets through; footerFormat, when
    // given, is the text with "%1" for the count ("Filas: %1").
    bool footerCount = false;
    QString footerFormat;
    QColor footerColor;
    QStringList pickList; // drop-down values of the cell editor
    Button button = Button::None;
    // With fitting to the width on, whether this column takes part in it
    // (false keeps its own width).
    bool fitted = true;

    bool isCheckBox() const { return !checkedValue.isEmpty() || !uncheckedValue.isEmpty(); }
    bool hasFooter() const { return footerSum || footerCount; }
};

// What an export or a copy takes from the grid: the selected rows under the
// visible columns in grid order; with no row selected, the focused cell.
struct GridSelection {
    QList<int> rows;                    // visible rows of the DataSet, ascending
    QList<QPair<int, QString>> columns; // field index and title, in grid order
    QList<int> widths;                  // of those columns on screen, in pixels
};

// A DataSet as a grid describes it: its columns (titles, display formats,
// check boxes, editing), the sort marks of the titles, the filter row's
// texts and the footer's sums. Views and writers read the data through it;
// the DataGrid shows it.
class GridModel : public DataSetModel {
    Q_OBJECT
public:
    // Header roles: the sort direction of a sorted column (a Qt::SortOrder)
    // and, when several columns sort, the column's place among them (from 1).
    enum Role { SortOrderRole = Qt::UserRole + 1, SortPlaceRole };

    explicit GridModel(QObject* parent = nullptr);
    void setDataSet(DataSet* dataSet);

    // Columns in grid order; with none set, one per field of each result.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    GridColumn& column(const QString& field);
    // Puts the columns in the order of these fields (the order on screen);
    // columns of other fields go after them.
    void orderColumns(const QList<int>& fields);
    // Maps the fields of the result to the columns again (after a change of
    // columns or of fields).
    void mapColumns();
    int columnIndexOfField(int field) const;           // index in columns(); -1 if none
    const GridColumn* columnForField(int field) const; // nullptr if none
    // The title of a field's column.
    QString columnTitle(int field) const;
    // Visible columns in grid order: field index and title.
    QList<QPair<int, QString>> visibleColumns() const;
    // Called when the rows were replaced: true when the result's fields are
    // new (the automatic columns follow them and the filter texts go).
    bool takeResult();

    // Text a cell shows (display format, check box as its value).
    QString displayText(int row, int field) const;
    // The same for a stored row, shown or not.
    QString storedDisplayText(int storedRow, int field) const;

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    bool cellEditable(const QModelIndex& index) const;

    // The filter row's texts. applyFilters() hands them to the data set
    // (none when `active` is false: a hidden filter row keeps no rows out).
    void setFilterText(const QString& field, const QString& text);
    QString filterText(const QString& field) const;
    void clearFilterTexts() { filters_.clear(); }
    void applyFilters(bool active);

    // Sorting as by title clicks: the field joins the sort keys (add) or
    // replaces them; a field already sorted alone turns its direction.
    void sortByField(int field, bool add);

    // Whether the footer with the sums is shown.
    void setFooterVisible(bool visible) { footerVisible_ = visible; }
    bool footerVisible() const { return footerVisible_; }
    // The footer text of a column (its sum in its footer format): over all
    // the rows the filter row lets through, also those not on screen.
    QString footerText(const QString& field) const;
    // What the footer's sums are over (see DataGrid::footerToolTip).
    QString footerToolTip() const;
    // The sums are worked out again when next asked.
    void invalidateFooter() { footerDirty_ = true; }

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    bool editing(const QModelIndex& index) const;
    void autoColumnsFromFields();

    QList<GridColumn> columns_;
    bool autoColumns_ = true;
    std::vector<int> fieldColumn_; // field index -> index in columns_
    QStringList lastFieldNames_;
    bool readOnly_ = true;
    QHash<QString, QString> filters_; // upper-case field name -> filter text
    bool predicateSet_ = false;
    bool footerVisible_ = false;
    mutable bool footerDirty_ = true;
    mutable QHash<int, QString> footerCache_;
};

} // namespace platform
