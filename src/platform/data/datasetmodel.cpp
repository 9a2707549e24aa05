#include "platform/data/datasetmodel.h"

#include "platform/data/dataset.h"
#include "platform/ui/guard.h"

namespace platform {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent) {
    if (dataSet)
        setDataSet(dataSet);
}

void DataSetModel::setDataSet(DataSet* dataSet) {
    beginResetModel();
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    columns_ = dataSet && dataSet->isOpen() ? dataSet->fieldCount() : 0;
    if (dataSet) {
        connect(dataSet, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
        connect(dataSet, &DataSet::reset, this, [this] {
            columns_ = dataSet_->isOpen() ? dataSet_->fieldCount() : 0;
            endResetModel();
        });
        connect(dataSet, &DataSet::aboutToInsertRow, this,
                [this](int row) { beginInsertRows({}, row, row); });
        connect(dataSet, &DataSet::rowInserted, this, [this] { endInsertRows(); });
        connect(dataSet, &DataSet::aboutToRemoveRow, this,
                [this](int row) { beginRemoveRows({}, row, row); });
        connect(dataSet, &DataSet::rowRemoved, this, [this] { endRemoveRows(); });
        connect(dataSet, &DataSet::aboutToAppendRows, this,
                [this](int first, int last) { beginInsertRows({}, first, last); });
        connect(dataSet, &DataSet::rowsAppended, this, [this] { endInsertRows(); });
        connect(dataSet, &DataSet::aboutToRelayout, this, &DataSetModel::aboutToRelayout);
        connect(dataSet, &DataSet::relayout, this, &DataSetModel::relayoutDone);
        connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
            emit dataChanged(index(row, 0), index(row, std::max(0, columns_ - 1)));
        });
    }
    endResetModel();
}

// The rows change places: views keep their current and selected rows,
// found again by the stored row behind them.
void DataSetModel::aboutToRelayout() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    keptIndexes_ = persistentIndexList();
    keptRows_.clear();
    keptRows_.reserve(keptIndexes_.size());
    const int rows = dataSet_->rowCount();
    for (const QModelIndex& index : std::as_const(keptIndexes_))
        keptRows_.push_back(index.row() < rows ? dataSet_->storedRow(index.row()) : -1);
}

void DataSetModel::relayoutDone() {
    std::vector<int> placeOf;
    if (!keptIndexes_.isEmpty()) {
        for (int row = 0; row < dataSet_->rowCount(); ++row) {
            const int stored = dataSet_->storedRow(row);
            if (stored >= int(placeOf.size()))
                placeOf.resize(size_t(stored) + 1, -1);
            placeOf[stored] = row;
        }
    }
    QModelIndexList moved;
    moved.reserve(keptIndexes_.size());
    for (qsizetype i = 0; i < keptIndexes_.size(); ++i) {
        const int stored = keptRows_[size_t(i)];
        const int row = stored >= 0 && stored < int(placeOf.size()) ? placeOf[stored] : -1;
        moved << (row >= 0 ? index(row, keptIndexes_[i].column()) : QModelIndex());
    }
    changePersistentIndexList(keptIndexes_, moved);
    keptIndexes_.clear();
    keptRows_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !dataSet_ || !dataSet_->isOpen())
        return 0;
    return dataSet_->rowCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !dataSet_ || !dataSet_->isOpen())
        return {};
    const int row = index.row();
    const int col = index.column();
    const bool editingThisRow =
        (dataSet_->state() == DataSet::State::Edit) && row == dataSet_->currentRow();
    switch (role) {
    case Qt::DisplayRole:
        if (editingThisRow)
            return dataSet_->value(col).toString();
        return dataSet_->textAt(row, col);
    case Qt::EditRole:
        return editingThisRow ? dataSet_->value(col) : dataSet_->valueAt(row, col);
    case Qt::TextAlignmentRole:
        return dataSet_->field(col).isNumber() ? int(Qt::AlignRight | Qt::AlignVCenter)
                                               : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!dataSet_ || section >= dataSet_->fieldCount())
        return {};
    return dataSet_->field(section).displayLabel();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!editable_ || role != Qt::EditRole || !dataSet_)
        return false;
    // Called from Qt's item editing: a refused value is reported, never thrown.
    return guarded(this, [&] {
        dataSet_->setCurrentRow(index.row());
        dataSet_->edit();
        dataSet_->setValue(index.column(), value);
        dataSet_->post();
    });
}

} // namespace platform
