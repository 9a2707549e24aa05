#include "platform/grid/datagrid.h"

#include "platform/data/dataset.h"
#include "platform/grid/filterheader.h"
#include "platform/grid/finddialog.h"
#include "platform/grid/griddelegate.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridfooter.h"
#include "platform/grid/gridheader.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QToolTip>

namespace platform {

// ---------------------------------------------------------------- grid

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent) {
    header_ = new GridHeader(this);
    setHorizontalHeader(header_);
    header_->setSectionsClickable(true);
    header_->setSectionsMovable(true);
    header_->setHighlightSections(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setMinimumSectionSize(10);
    header_->setDefaultAlignment(Qt::AlignCenter);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // read-only until told otherwise
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setItemDelegate(new GridDelegate(this));
    // Uniform row heights keep a few hundred thousand rows fast.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(14);
    model_ = new GridModel(this);
    setModel(model_);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::modelWasReset);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::dataChanged, this, &DataGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &DataGrid::invalidateFooter);
    filterHeader_ = new FilterHeader(header_, this);
    filterHeader_->hide();
    connect(filterHeader_, &FilterHeader::filterChanged, this, &DataGrid::filterEdited);
    footer_ = new GridFooter(model_, header_, this);
    footer_->hide();
    // A sort ends an edit first (its post may be refused): guarded.
    connect(header_, &QHeaderView::sectionClicked, this, [this](int logical) {
        guarded(this, [&] {
            sortByField(logical, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
        });
    });
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int from, int to) {
        guarded(this, [&] { sectionResizedByUser(logical, from, to); });
    });
    connect(header_, &QHeaderView::sectionMoved, this, [this](int logical, int from, int to) {
        guarded(this, [&] { sectionMovedByUser(logical, from, to); });
    });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSet(DataSet* dataSet) {
    if (DataSet* old = model_->dataSet())
        disconnect(old, nullptr, this, nullptr);
    if (dataSet)
        connect(dataSet, &DataSet::currentChanged, this, &DataGrid::followCurrentRow);
    model_->setDataSet(dataSet);
}

// The grid's current row is the DataSet's.
void DataGrid::followCurrentRow() {
    DataSet* ds = dataSet();
    if (!ds || !ds->isOpen())
        return;
    const int row = ds->currentRow();
    if (row < 0 || currentIndex().row() == row)
        return;
    int column = currentIndex().column();
    for (int v = 0; (column < 0 || header_->isSectionHidden(column)) && v < header_->count(); ++v)
        column = header_->logicalIndex(v);
    setCurrentIndex(model_->index(row, std::max(0, column)));
}

void DataGrid::modelWasReset() {
    // Dropping an earlier result's filters resets the rows once more.
    if (!model_->takeResult())
        return;
    search_.clear();
    invalidateFooter();
    applyColumns();
    followCurrentRow();
}

// ---------------------------------------------------------------- columns

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    model_->setColumns(columns);
    applyColumns();
}

void DataGrid::applyColumns() {
    if (applying_)
        return;
    applying_ = true;
    model_->mapColumns();
    DataSet* ds = dataSet();
    const int n = model_->columnCount();
    for (int f = 0; f < n; ++f) {
        const GridColumn* c = columnForField(f);
        header_->setSectionHidden(f, !c || !c->visible);
    }
    int visual = 0;
    for (const GridColumn& c : columns()) {
        const int f = ds ? ds->fieldIndex(c.field) : -1;
        if (f < 0 || f >= n || columnForField(f) != &c)
            continue;
        const int from = header_->visualIndex(f);
        if (from != visual)
            header_->moveSection(from, visual);
        ++visual;
        header_->resizeSection(f, openingWidth(c, f));
    }
    if (fitColumns_)
        fitToWidth();
    applying_ = false;
    QStringList fields;
    QStringList texts;
    for (int f = 0; ds && f < n; ++f) {
        fields << ds->field(f).name;
        texts << filterText(ds->field(f).name);
    }
    filterHeader_->setColumns(fields, texts);
    layoutBars();
    footer_->update();
    header_->viewport()->update();
    viewport()->update();
}

void DataGrid::setFitColumnsToWidth(bool fit) {
    fitColumns_ = fit;
    applyColumns();
}

void DataGrid::sectionResizedByUser(int logical, int, int newSize) {
    if (applying_) {
        layoutBars();
        return;
    }
    const int ci = columnIndexOfField(logical);
    if (ci >= 0) {
        GridColumn& c = model_->column(columns()[ci].field);
        int w = newSize;
        if (c.maxWidth > 0 && !showsWhole(logical))
            w = std::min(w, c.maxWidth);
        w = std::max(w, smallestWidth(&c, logical));
        c.width = w;
        if (w != newSize) {
            applying_ = true;
            header_->resizeSection(logical, w);
            applying_ = false;
        }
    }
    layoutBars();
}

void DataGrid::sectionMovedByUser(int, int, int) {
    if (applying_) {
        layoutBars();
        return;
    }
    // The columns' order follows the moves (exports use grid order).
    QList<int> shown;
    for (int v = 0; v < header_->count(); ++v)
        shown << header_->logicalIndex(v);
    model_->orderColumns(shown);
    layoutBars();
}

void DataGrid::setReadOnly(bool readOnly) {
    model_->setReadOnly(readOnly);
    setEditTriggers(readOnly
                        ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    viewport()->update();
}

// ---------------------------------------------------------------- geometry

void DataGrid::updateGeometries() {
    if (inGeometry_ || !header_)
        return;
    inGeometry_ = true;
    QTableView::updateGeometries();
    const int top = filterRowVisible_ ? fontMetrics().height() + 8 : 0;
    const int bottom = footerVisible() ? verticalHeader()->defaultSectionSize() + 2 : 0;
    if (top > 0 || bottom > 0) {
        const QMargins m = viewportMargins();
        setViewportMargins(m.left(), m.top() + top, m.right(), bottom);
        const QRect vg = viewport()->geometry();
        const int hh = header_->height();
        header_->setGeometry(vg.left(), vg.top() - top - hh, vg.width(), hh);
        verticalHeader()->setGeometry(vg.left() - verticalHeader()->width(), vg.top(),
                                      verticalHeader()->width(), vg.height());
    }
    inGeometry_ = false;
    layoutBars();
}

void DataGrid::layoutBars() {
    if (!filterHeader_ || !footer_)
        return; // still being built
    const QRect vg = viewport()->geometry();
    if (filterRowVisible_) {
        const int top = fontMetrics().height() + 8;
        filterHeader_->setGeometry(vg.left(), vg.top() - top, vg.width(), top);
        filterHeader_->layoutBoxes();
        filterHeader_->show();
    } else {
        filterHeader_->hide();
    }
    if (model_->footerVisible()) {
        footer_->setGeometry(vg.left(), vg.bottom() + 1, vg.width(),
                             verticalHeader()->defaultSectionSize() + 2);
        footer_->show();
        footer_->update();
    } else {
        footer_->hide();
    }
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (fitColumns_ && !applying_) {
        fitToWidth();
        layoutBars();
    }
}

void DataGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        layoutBars();
}

// ---------------------------------------------------------------- filter row

void DataGrid::setFilterRowVisible(bool visible) {
    if (filterRowVisible_ == visible)
        return;
    filterRowVisible_ = visible;
    // A hidden filter row filters nothing: no rows kept out unseen.
    applyFilters();
    updateGeometries();
}

void DataGrid::setFilterText(const QString& field, const QString& text) {
    model_->setFilterText(field, text);
    if (const DataSet* ds = dataSet())
        filterHeader_->setFilterText(ds->fieldIndex(field), text);
    applyFilters();
}

void DataGrid::clearFilters() {
    model_->clearFilterTexts();
    filterHeader_->clearTexts();
    applyFilters();
}

// A text typed in the filter row.
void DataGrid::filterEdited(int field, const QString& text) {
    const DataSet* ds = dataSet();
    if (!ds || field < 0 || field >= ds->fieldCount())
        return;
    model_->setFilterText(ds->field(field).name, text);
    applyFilters();
}

void DataGrid::applyFilters() {
    model_->applyFilters(filterRowVisible_);
}

// ---------------------------------------------------------------- footer

void DataGrid::setFooterVisible(bool visible) {
    model_->setFooterVisible(visible);
    updateGeometries();
}

void DataGrid::invalidateFooter() {
    model_->invalidateFooter();
    if (footerVisible())
        footer_->update();
    // Rows that arrive after the columns opened (a reading in the
    // background) may hold wider amounts and dates, and sums grow: once the
    // events at hand are done, the columns get the room they need; while
    // rows keep arriving, twice a second at most.
    const DataSet* ds = dataSet();
    if (!fitPending_ && ds && ds->isOpen()) {
        fitPending_ = true;
        QTimer::singleShot(ds->appending() ? 500 : 0, this, &DataGrid::widenToValues);
    }
}

void DataGrid::recalcFooter() {
    invalidateFooter();
    viewport()->update();
}

QString DataGrid::footerToolTip() const {
    return footerVisible() ? model_->footerToolTip() : QString();
}

// ---------------------------------------------------------------- sorting

void DataGrid::sortByField(int field, bool add) {
    model_->sortByField(field, add);
    header_->viewport()->update();
}

// ---------------------------------------------------------------- selection

QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    if (selectionMode() != ExtendedSelection || !event)
        return QItemSelectionModel::NoUpdate;
    Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* me = static_cast<const QMouseEvent*>(event);
        mods = me->modifiers();
        if (me->button() != Qt::LeftButton)
            return QItemSelectionModel::NoUpdate; // the pop-up keeps the selection
        if (mods & Qt::ControlModifier)
            return event->type() == QEvent::MouseButtonPress
                       ? QItemSelectionModel::Toggle | QItemSelectionModel::Rows
                       : QItemSelectionModel::NoUpdate;
        if (mods & Qt::ShiftModifier)
            return QTableView::selectionCommand(index, event);
        return QItemSelectionModel::Clear;
    }
    case QEvent::MouseMove:
        if (mods & Qt::ShiftModifier)
            return QTableView::selectionCommand(index, event);
        return QItemSelectionModel::NoUpdate;
    case QEvent::KeyPress:
        mods = static_cast<const QKeyEvent*>(event)->modifiers();
        if (mods & Qt::ShiftModifier)
            return QTableView::selectionCommand(index, event);
        if (mods & Qt::ControlModifier)
            return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::Clear;
    default:
        return QItemSelectionModel::NoUpdate;
    }
}

QList<int> DataGrid::selectedRowList() const {
    QList<int> rows;
    if (!model_ || !selectionModel())
        return rows;
    const int count = model_->rowCount();
    std::vector<char> marked(count, 0);
    bool any = false;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom() && r < count; ++r) {
            marked[r] = 1;
            any = true;
        }
    if (any) {
        rows.reserve(count);
        for (int r = 0; r < count; ++r)
            if (marked[r])
                rows << r;
    }
    if (rows.isEmpty() && currentIndex().isValid())
        rows << currentIndex().row();
    return rows;
}

GridSelection DataGrid::currentSelection() const {
    GridSelection s;
    if (!dataSet() || !dataSet()->isOpen())
        return s;
    s.rows = selectedRowList();
    const bool anySelected = selectionModel() && selectionModel()->hasSelection();
    if (anySelected || !currentIndex().isValid()) {
        s.columns = visibleColumns();
    } else {
        const int f = currentIndex().column();
        s.columns = {{f, columnTitle(f)}}; // nothing selected: the focused cell
    }
    for (const auto& [field, title] : s.columns)
        s.widths << header_->sectionSize(field);
    return s;
}

bool DataGrid::canSelectAll() const {
    return (actions_ & SelectAll) && dataSet() && dataSet()->isOpen() && !dataSet()->isEmpty();
}

void DataGrid::selectAllRows() {
    if (canSelectAll())
        QTableView::selectAll();
}

void DataGrid::selectAll() {
    selectAllRows();
}

void DataGrid::copyToClipboard() {
    if (!(actions_ & Copy) || !dataSet() || !dataSet()->isOpen())
        return;
    const GridSelection s = currentSelection();
    if (s.rows.isEmpty() || s.columns.isEmpty())
        return;
    const DataSetExportSource source(*model_, s);
    auto* mime = new QMimeData;
    QByteArray text;
    QBuffer textBuffer(&text);
    textBuffer.open(QIODevice::WriteOnly);
    writeClipboardText(source, textBuffer, s.rows.size() > 1 || s.columns.size() > 1);
    mime->setText(QString::fromUtf8(text));
    QByteArray html;
    QBuffer htmlBuffer(&html);
    htmlBuffer.open(QIODevice::WriteOnly);
    writeHtml(source, htmlBuffer, HtmlEncoding::Utf8);
    mime->setHtml(QString::fromUtf8(html));
    QGuiApplication::clipboard()->setMimeData(mime);
}

// ---------------------------------------------------------------- editing

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!cellEditable(index))
        return false;
    const GridColumn* c = columnForField(index.column());
    if (c && c->isCheckBox())
        return QTableView::edit(index, trigger, event); // toggled by the delegate
    return QTableView::edit(index, trigger, event);
}

QRect DataGrid::editButtonRect(const QModelIndex& index) const {
    const GridColumn* c = columnForField(index.column());
    if (!c || c->button == GridColumn::Button::None || index != currentIndex())
        return {};
    const QRect cell = visualRect(index);
    const int side = std::min(cell.height(), 18);
    return QRect(cell.right() - side + 1, cell.top(), side, cell.height());
}

void DataGrid::pressEditButton() {
    const QModelIndex index = currentIndex();
    const int ci = columnIndexOfField(index.column());
    if (ci < 0 || columns()[ci].button == GridColumn::Button::None)
        return;
    emit editButtonDown(ci);
    if (!currentIndex().isValid() || currentIndex() != index || ci >= columns().size())
        return;
    const GridColumn& c = columns()[ci];
    const bool drop = !c.pickList.isEmpty() && c.button == GridColumn::Button::Auto;
    if (!drop)
        emit editButtonClicked(ci);
    if (state() == EditingState || !cellEditable(index))
        return;
    QTableView::edit(index);
    auto* delegate = static_cast<GridDelegate*>(itemDelegate());
    if (drop)
        if (auto* combo = qobject_cast<QComboBox*>(delegate->lastEditor.data()))
            combo->showPopup();
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Moving the row runs the window's after-scroll work, here inside Qt.
    if (current.isValid() && dataSet() && dataSet()->isOpen() &&
        dataSet()->currentRow() != current.row())
        guarded(this, [&] { dataSet()->setCurrentRow(current.row()); });
    if (current.row() != previous.row() || current.column() != previous.column())
        viewport()->update(); // row highlight and the edit button follow
}

// ---------------------------------------------------------------- keys and mouse

bool DataGrid::incrementalSearch(const QString& typed) {
    if (!dataSet() || !dataSet()->isOpen() || dataSet()->isEmpty())
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastSearchKey_ > 1500)
        search_.clear();
    lastSearchKey_ = now;
    const QString candidate = search_ + typed;
    int field = currentIndex().column();
    if (field < 0)
        field = header_->logicalIndex(0);
    const int rows = dataSet()->rowCount();
    const int start = std::max(0, currentIndex().row());
    for (int i = 0; i < rows; ++i) {
        const int r = (start + i) % rows;
        if (displayText(r, field).startsWith(candidate, Qt::CaseInsensitive)) {
            search_ = candidate;
            setCurrentIndex(model_->index(r, field));
            scrollTo(currentIndex());
            return true;
        }
    }
    Dialogs::instance().beep();
    return false;
}

bool DataGrid::findNext(const QString& text, int field, bool matchCase, bool wholeField,
                        bool forward) {
    if (!dataSet() || !dataSet()->isOpen() || text.isEmpty())
        return false;
    QList<int> fields;
    if (field >= 0)
        fields << field;
    else
        for (const auto& [f, title] : visibleColumns())
            fields << f;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int rows = dataSet()->rowCount();
    const int step = forward ? 1 : -1;
    for (int r = currentIndex().row() + step; r >= 0 && r < rows; r += step)
        for (int f : fields) {
            const QString cell = displayText(r, f);
            if (wholeField ? cell.compare(text, cs) == 0 : cell.contains(text, cs)) {
                setCurrentIndex(model_->index(r, f));
                scrollTo(currentIndex());
                return true;
            }
        }
    return false;
}

void DataGrid::showFindDialog() {
    if (!findDialog_)
        findDialog_ = new FindDialog(this);
    findDialog_->prepare();
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAllRows();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        showFindDialog();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((event->key() == Qt::Key_Down && mods == Qt::AltModifier) ||
        (enter && mods == Qt::ControlModifier)) {
        pressEditButton();
        event->accept();
        return;
    }
    if (enter && enterAsTab_ && mods == Qt::NoModifier && state() != EditingState) {
        QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(mods & (Qt::ControlModifier | Qt::AltModifier));
    const GridColumn* c = columnForField(currentIndex().column());
    const bool checkBox = c && c->isCheckBox();
    if (printable && !(cellEditable(currentIndex()) && !checkBox) &&
        !(checkBox && typed == QStringLiteral(" "))) {
        incrementalSearch(typed);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace && !search_.isEmpty() && !cellEditable(currentIndex())) {
        search_.chop(1);
        lastSearchKey_ = QDateTime::currentMSecsSinceEpoch();
        event->accept();
        return;
    }
    search_.clear();
    QTableView::keyPressEvent(event);
}

void DataGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index == currentIndex() &&
        editButtonRect(index).contains(event->position().toPoint())) {
        event->accept();
        pressEditButton();
        return;
    }
    search_.clear();
    QTableView::mousePressEvent(event);
}

bool DataGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Cut text shows whole in a tool tip.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        const int needed = fontMetrics().horizontalAdvance(text) + 8;
        if (!text.isEmpty() && needed > visualRect(index).width())
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}

} // namespace platform
