#include "platform/grid/datagrid.h"

#include "platform/data/dataset.h"
#include "platform/grid/gridheader.h"

// The widths of a grid's columns: measured from their values, titles and
// sums when they open, fitted to the grid's width, and grown as rows arrive.

namespace platform {

int DataGrid::defaultWidth(int field) const {
    const FieldDef& f = dataSet()->field(field);
    int chars = 12;
    if (f.isText())
        chars = std::clamp(f.size, 4, 40);
    else if (f.kind == FieldKind::Date)
        chars = 10;
    else if (f.kind == FieldKind::DateTime)
        chars = 19;
    const QFontMetrics fm = fontMetrics();
    return std::max(fm.averageCharWidth() * chars + 10, neededWidth(field));
}

namespace {
// Texts wider than this many average characters keep their ellipsis and tool tip.
constexpr int kTextCapChars = 50;
// Rows looked at for the longest texts; numbers and dates look at every row.
constexpr int kTextSampleRows = 5000;
// The longest texts by length that are measured with the font.
constexpr int kTextCandidates = 16;
} // namespace

bool DataGrid::showsWhole(int field) const {
    const FieldKind kind = dataSet()->field(field).kind;
    return dataSet()->field(field).isNumber() || kind == FieldKind::Date ||
           kind == FieldKind::Time || kind == FieldKind::DateTime;
}

// A cell's width for a text: the item delegate's margins and the grid line.
int DataGrid::cellWidth(const QString& text) const {
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return fontMetrics().horizontalAdvance(text) + 2 * margin + 3;
}

int DataGrid::editButtonWidth() const {
    return std::min(verticalHeader()->defaultSectionSize(), 18);
}

int DataGrid::neededWidth(int field) const {
    const GridColumn* c = columnForField(field);
    int width = fontMetrics().horizontalAdvance(columnTitle(field)) + 24;
    if (c && c->isCheckBox())
        return width;
    int content = contentWidth(field);
    if (c && c->button != GridColumn::Button::None)
        content += editButtonWidth();
    width = std::max(width, content);
    if (c && c->hasFooter())
        width = std::max(width, cellWidth(footerText(c->field)) + 4);
    return width;
}

// A column's width when it opens: its own (or the default), grown to show
// its values; a maximum narrows only texts, which keep their tool tip.
int DataGrid::openingWidth(const GridColumn& c, int field) const {
    int w = std::max(c.width > 0 ? c.width : defaultWidth(field), neededWidth(field));
    if (c.isCheckBox())
        w = std::max(w, 35);
    w = std::max(w, c.minWidth);
    if (c.maxWidth > 0 && !showsWhole(field))
        w = std::min(w, c.maxWidth);
    return w;
}

// Narrower than this a column is not made, by fitting or by hand: a number,
// a date or a sum cut would be a wrong value on screen.
int DataGrid::smallestWidth(const GridColumn* c, int field) const {
    const int own = c ? c->minWidth : 0;
    return showsWhole(field) ? std::max(own, neededWidth(field)) : own;
}

// Measured over every row held, not only those the filter lets through: a
// filter that hides every row must not leave a column too narrow for its
// values once they show again.
int DataGrid::contentWidth(int field) const {
    const DataSet* ds = dataSet();
    if (!ds || !ds->isOpen() || field < 0 || field >= ds->fieldCount())
        return 0;
    const QPair<quint64, int> key{ds->generation(), ds->storedRowCount()};
    if (widthsFor_ != key) {
        contentWidths_.clear();
        widthsFor_ = key;
    }
    if (const auto known = contentWidths_.constFind(field); known != contentWidths_.cend())
        return *known;
    const FieldDef& def = ds->field(field);
    const int rows = ds->storedRowCount();
    QList<int> candidates; // stored rows whose display text may be the widest
    if (def.isNumber()) {
        int low = -1, high = -1;
        double lowValue = 0, highValue = 0;
        for (int r = 0; r < rows; ++r) {
            if (ds->storedIsNull(r, field))
                continue;
            const double v = ds->storedNumber(r, field);
            if (low < 0 || v < lowValue)
                low = r, lowValue = v;
            if (high < 0 || v > highValue)
                high = r, highValue = v;
        }
        candidates << low << high;
    } else if (showsWhole(field)) {
        // Dates and times: a fixed notation; a few values stand for all.
        for (int r = 0; r < rows && candidates.size() < 8; ++r)
            if (!ds->storedIsNull(r, field))
                candidates << r;
    } else if (def.isText()) {
        std::vector<std::pair<qsizetype, int>> longest; // length, row
        for (int r = 0; r < std::min(rows, kTextSampleRows); ++r)
            longest.emplace_back(ds->storedText(r, field).size(), r);
        const auto keep = std::min<std::ptrdiff_t>(kTextCandidates, std::ssize(longest));
        std::partial_sort(longest.begin(), longest.begin() + keep, longest.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::ptrdiff_t i = 0; i < keep; ++i)
            candidates << longest[i].second;
    }
    int width = 0;
    for (int r : candidates)
        if (r >= 0)
            width = std::max(width, cellWidth(model_->storedDisplayText(r, field)));
    if (!showsWhole(field))
        width = std::min(width, fontMetrics().averageCharWidth() * kTextCapChars);
    contentWidths_.insert(field, width);
    return width;
}

// Fits the columns to the grid's width: roomy columns give up their spare
// room first, so that values are cut only when even their widest values do
// not fit; numbers, dates and sums are never narrowed below their values.
void DataGrid::fitToWidth() {
    const int available = viewport()->width();
    if (available <= 0)
        return;
    int fixed = 0;
    struct Fitted {
        int field;
        double wanted; // opening width
        double whole;  // width that shows every value read (texts capped)
        double least;  // narrower than this the column never goes
    };
    std::vector<Fitted> fitted;
    double wanted = 0, whole = 0, least = 0;
    for (int f = 0; f < header_->count(); ++f) {
        if (header_->isSectionHidden(f))
            continue;
        const GridColumn* c = columnForField(f);
        if (c && !c->fitted) {
            fixed += header_->sectionSize(f);
            continue;
        }
        const double w = c ? openingWidth(*c, f) : defaultWidth(f);
        const double hard = std::min<double>(smallestWidth(c, f), w);
        fitted.push_back({f, w, std::clamp<double>(neededWidth(f), hard, w), hard});
        wanted += w;
        whole += fitted.back().whole;
        least += fitted.back().least;
    }
    if (fitted.empty() || wanted <= 0)
        return;
    const double room = std::max(0, available - fixed);
    const bool was = applying_;
    applying_ = true;
    for (const Fitted& c : fitted) {
        double w;
        if (room >= wanted) // wider: every column grows alike
            w = c.wanted * room / wanted;
        else if (room >= whole) // spare room given up
            w = c.whole + (c.wanted - c.whole) * (room - whole) / (wanted - whole);
        else if (room >= least) // texts cut, alike
            w = c.least + (c.whole - c.least) * (room - least) / std::max(1.0, whole - least);
        else
            w = c.least;
        const GridColumn* column = columnForField(c.field);
        int width = int(w);
        if (column && column->maxWidth > 0 && !showsWhole(c.field))
            width = std::min(width, column->maxWidth);
        header_->resizeSection(c.field, std::max({width, int(c.least), 10}));
    }
    applying_ = was;
}

void DataGrid::widenToValues() {
    fitPending_ = false;
    if (!dataSet() || !dataSet()->isOpen() || applying_)
        return;
    for (int f = 0; f < header_->count() && f < dataSet()->fieldCount(); ++f) {
        const GridColumn* c = columnForField(f);
        if (header_->isSectionHidden(f) || !c || !(showsWhole(f) || c->hasFooter()))
            continue;
        const int needed = smallestWidth(c, f);
        if (header_->sectionSize(f) < needed) {
            applying_ = true;
            header_->resizeSection(f, needed);
            applying_ = false;
        }
    }
    layoutBars();
}

} // namespace platform
