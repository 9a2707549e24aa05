#include "platform/grid/gridmodel.h"

#include "platform/data/dataset.h"
#include "platform/data/fieldcodec.h"
#include "platform/grid/displayformat.h"
#include "platform/grid/filterterm.h"
#include "platform/ui/guard.h"

namespace platform {

GridModel::GridModel(QObject* parent)
    : DataSetModel(nullptr, parent) {}

void GridModel::setDataSet(DataSet* dataSet) {
    lastFieldNames_.clear();
    DataSetModel::setDataSet(dataSet);
}

// ---------------------------------------------------------------- columns

const GridColumn* GridModel::columnForField(int field) const {
    if (field < 0 || field >= int(fieldColumn_.size()) || fieldColumn_[field] < 0)
        return nullptr;
    return &columns_[fieldColumn_[field]];
}

int GridModel::columnIndexOfField(int field) const {
    if (field < 0 || field >= int(fieldColumn_.size()))
        return -1;
    return fieldColumn_[field];
}

void GridModel::setColumns(const QList<GridColumn>& columns) {
    columns_ = columns;
    autoColumns_ = columns.isEmpty();
    mapColumns();
}

GridColumn& GridModel::column(const QString& field) {
    for (GridColumn& c : columns_)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    columns_.append(GridColumn{field});
    mapColumns();
    return columns_.last();
}

void GridModel::orderColumns(const QList<int>& fields) {
    QList<GridColumn> ordered;
    QList<bool> taken(columns_.size(), false);
    for (int f : fields) {
        const int ci = columnIndexOfField(f);
        if (ci >= 0 && !taken[ci]) {
            ordered << columns_[ci];
            taken[ci] = true;
        }
    }
    for (qsizetype i = 0; i < columns_.size(); ++i)
        if (!taken[i])
            ordered << columns_[i];
    columns_ = ordered;
    mapColumns();
}

void GridModel::mapColumns() {
    const DataSet* ds = dataSet();
    const int n = columnCount();
    fieldColumn_.assign(n, -1);
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        const int f = ds ? ds->fieldIndex(columns_[i].field) : -1;
        if (f >= 0 && f < n && fieldColumn_[f] < 0)
            fieldColumn_[f] = int(i);
    }
}

QString GridModel::columnTitle(int field) const {
    const GridColumn* c = columnForField(field);
    if (c && !c->title.isEmpty())
        return c->title;
    const DataSet* ds = dataSet();
    if (ds && field >= 0 && field < ds->fieldCount())
        return ds->field(field).displayLabel();
    return {};
}

QList<QPair<int, QString>> GridModel::visibleColumns() const {
    QList<QPair<int, QString>> list;
    const DataSet* ds = dataSet();
    if (!ds)
        return list;
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        const int f = ds->fieldIndex(columns_[i].field);
        if (f >= 0 && columnIndexOfField(f) == int(i) && columns_[i].visible)
            list.append({f, columnTitle(f)});
    }
    return list;
}

void GridModel::autoColumnsFromFields() {
    QList<GridColumn> fresh;
    for (const FieldDef& f : dataSet()->fields()) {
        GridColumn c;
        c.field = f.name;
        fresh << c;
    }
    columns_ = fresh;
}

bool GridModel::takeResult() {
    DataSet* ds = dataSet();
    QStringList names;
    if (ds && ds->isOpen())
        for (const FieldDef& f : ds->fields())
            names << f.name;
    if (!ds || !ds->isOpen() || names == lastFieldNames_)
        return true;
    lastFieldNames_ = names;
    if (autoColumns_)
        autoColumnsFromFields();
    if (filters_.isEmpty())
        return true;
    filters_.clear();
    predicateSet_ = false;
    ds->setRowPredicate(nullptr); // resets again, with the new fields
    return false;
}

// ---------------------------------------------------------------- texts

QString GridModel::displayText(int row, int field) const {
    const DataSet* ds = dataSet();
    if (!ds || !ds->isOpen() || row < 0 || row >= ds->rowCount())
        return {};
    return storedDisplayText(ds->storedRow(row), field);
}

QString GridModel::storedDisplayText(int stored, int field) const {
    const DataSet* ds = dataSet();
    if (!ds || !ds->isOpen() || stored < 0 || stored >= ds->storedRowCount())
        return {};
    const GridColumn* c = columnForField(field);
    const FieldDef& def = ds->field(field);
    if (c && !c->displayFormat.isEmpty() && def.isNumber() && !ds->storedIsNull(stored, field)) {
        if (def.kind == FieldKind::Float)
            return formatDecimal(c->displayFormat,
                                 QString::number(ds->storedNumber(stored, field), 'f', 6));
        return formatDecimal(c->displayFormat, ds->storedText(stored, field));
    }
    return ds->storedText(stored, field);
}

// ---------------------------------------------------------------- editing

bool GridModel::cellEditable(const QModelIndex& index) const {
    const DataSet* ds = dataSet();
    if (readOnly_ || !index.isValid() || !ds || !ds->isOpen())
        return false;
    const GridColumn* c = columnForField(index.column());
    return c && !c->readOnly && !ds->field(index.column()).calculated;
}

bool GridModel::editing(const QModelIndex& index) const {
    const DataSet* ds = dataSet();
    return ds->state() == DataSet::State::Edit && ds->currentRow() == index.row();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const GridColumn* c = columnForField(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (c && c->isCheckBox())
            return {};
        if (c && !c->displayFormat.isEmpty() && !editing(index))
            return displayText(index.row(), index.column());
        break;
    case Qt::CheckStateRole:
        if (c && c->isCheckBox()) {
            const QString v = DataSetModel::data(index, Qt::DisplayRole).toString();
            if (v == c->checkedValue)
                return Qt::Checked;
            if (v == c->uncheckedValue)
                return Qt::Unchecked;
            return Qt::PartiallyChecked;
        }
        return {};
    default:
        break;
    }
    return DataSetModel::data(index, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return DataSetModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columnTitle(section);
    if (role != SortOrderRole && role != SortPlaceRole)
        return DataSetModel::headerData(section, orientation, role);
    const DataSet* ds = dataSet();
    const QList<DataSet::SortKey> keys = ds ? ds->sort() : QList<DataSet::SortKey>();
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (keys[k].field != section)
            continue;
        if (role == SortOrderRole)
            return keys[k].descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        return keys.size() > 1 ? QVariant(int(k) + 1) : QVariant();
    }
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (cellEditable(index)) {
        const GridColumn* c = columnForField(index.column());
        f |= (c && c->isCheckBox()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    DataSet* ds = dataSet();
    if (!ds || !ds->isOpen() || !index.isValid())
        return false;
    const GridColumn* c = columnForField(index.column());
    const bool check = role == Qt::CheckStateRole && c && c->isCheckBox();
    if (!check && role != Qt::EditRole)
        return false;
    // Called from Qt's item editing: a refused value is reported and the
    // editor stays usable, never an exception through Qt.
    return guarded(this, [&] {
        const QVariant stored =
            check ? QVariant(value.toInt() == Qt::Checked ? c->checkedValue : c->uncheckedValue)
                  : fieldValueFromText(ds->field(index.column()), value.toString());
        if (ds->currentRow() != index.row())
            ds->setCurrentRow(index.row());
        ds->edit();
        ds->setValue(index.column(), stored);
        if (ds->state() == DataSet::State::Edit || ds->state() == DataSet::State::Insert)
            ds->post();
    });
}

// ---------------------------------------------------------------- filters

void GridModel::setFilterText(const QString& field, const QString& text) {
    filters_[field.toUpper()] = text;
}

QString GridModel::filterText(const QString& field) const {
    return filters_.value(field.toUpper());
}

void GridModel::applyFilters(bool active) {
    DataSet* ds = dataSet();
    if (!ds)
        return;
    std::function<bool(int)> filter = active ? rowFilter(*ds, filters_) : nullptr;
    // A refused post of the row being edited leaves the filter as it was.
    if (!filter) {
        if (predicateSet_) {
            ds->setRowPredicate(nullptr);
            predicateSet_ = false;
        }
        return;
    }
    ds->setRowPredicate(std::move(filter));
    predicateSet_ = true;
}

// ---------------------------------------------------------------- sorting

void GridModel::sortByField(int field, bool add) {
    DataSet* ds = dataSet();
    if (!ds || !ds->isOpen() || field < 0 || field >= ds->fieldCount())
        return;
    if (ds->field(field).kind == FieldKind::Blob)
        return;
    QList<DataSet::SortKey> keys = ds->sort();
    qsizetype at = -1;
    for (qsizetype k = 0; k < keys.size(); ++k)
        if (keys[k].field == field)
            at = k;
    if (add) {
        if (at >= 0)
            keys[at].descending = !keys[at].descending;
        else
            keys.append({field, false});
    } else if (at >= 0 && keys.size() == 1) {
        keys[0].descending = !keys[0].descending;
    } else {
        keys = {{field, false}};
    }
    ds->setSort(keys);
}

// ---------------------------------------------------------------- footer

QString GridModel::footerText(const QString& field) const {
    const DataSet* ds = dataSet();
    if (!ds || !ds->isOpen())
        return {};
    const int f = ds->fieldIndex(field);
    const GridColumn* c = columnForField(f);
    if (f < 0 || !c || !c->hasFooter())
        return {};
    if (c->footerCount) {
        const QString n = QLocale().toString(ds->rowCount());
        return c->footerFormat.isEmpty() ? n : c->footerFormat.arg(n);
    }
    if (footerDirty_) {
        footerCache_.clear();
        footerDirty_ = false;
    }
    const auto cached = footerCache_.constFind(f);
    if (cached != footerCache_.cend())
        return *cached;
    // Over every row the filter lets through, not only the ones on screen;
    // exact for Numeric values.
    const QString sum = ds->sumText(f);
    QString text;
    if (sum.isEmpty())
        text = QString();
    else if (!c->footerFormat.isEmpty())
        text = formatDecimal(c->footerFormat, sum);
    else if (ds->field(f).kind == FieldKind::Float)
        text = QString::number(sum.toDouble(), 'g', 15);
    else
        text = sum;
    footerCache_.insert(f, text);
    return text;
}

QString GridModel::footerToolTip() const {
    const DataSet* ds = dataSet();
    if (!ds || !ds->isOpen())
        return {};
    const auto count = [](qsizetype n) {
        return formatDecimal(QStringLiteral("#,##0"), QString::number(n));
    };
    // "1 fila leída", "1,234 filas leídas".
    const auto rows = [&count](qsizetype n) {
        return n == 1 ? QStringLiteral("1 fila leída") : count(n) + QStringLiteral(" filas leídas");
    };
    QString tip;
    if (predicateSet_ || ds->filtered()) {
        const int shown = ds->rowCount();
        tip = QStringLiteral("Total filtrado: suma de %1 que deja ver el filtro, de %2")
                  .arg(shown == 1 ? QStringLiteral("1 fila")
                                  : count(shown) + QStringLiteral(" filas"),
                       rows(ds->storedRowCount()));
    } else {
        tip = QStringLiteral("Total: suma de %1").arg(rows(ds->rowCount()));
    }
    if (ds->appending())
        tip += QStringLiteral(" hasta ahora (la consulta sigue leyendo).");
    else if (!ds->complete())
        tip += QStringLiteral(" (la lectura se detuvo antes del final: el resultado está "
                              "incompleto).");
    else
        tip += QStringLiteral(" (todo el resultado).");
    return tip;
}

} // namespace platform
