#include "platform/data/dataset.h"
#include "platform/reports/celltext.h"
#include "platform/reports/placeholders.h"
#include "platform/reports/reportlayout.h"

#include <QVarLengthArray>
#include <limits>
#include <vector>

// The paginator of ReportPages: lays a report out over its rows, page by
// page, from where a page starts.

namespace platform {

namespace {

// A text of a line and where it goes across the page.
struct Part {
    ItemStyle style = ItemStyle::Detail;
    Qt::Alignment align = Qt::AlignLeft;
    int column = 0;
    int width = 0;
    QString text;
};

struct Line {
    int height = 1;
    QList<Part> parts;
};

using Lines = QList<Line>;
using Extra = ReportPlaceholders::Extra;

int heightOf(const Lines& lines) {
    int total = 0;
    for (const Line& line : lines)
        total += line.height;
    return total;
}

} // namespace

class ReportPages::Paginator {
public:
    Paginator(const ReportLayout& layout, const DataSet& data, const ReportContext& context)
        : layout_(layout)
        , data_(data)
        , context_(context)
        , rows_(data.isOpen() ? data.rowCount() : 0)
        , levels_(int(layout.groups.size())) {
        const QString problem = layoutProblem(layout);
        if (!problem.isEmpty())
            throw ReportError(QStringLiteral("El reporte \"%1\" no cabe en su página: %2")
                                  .arg(layout.name, problem));
        int x = layout.marginLeft;
        for (const ReportColumn& column : layout.columns) {
            columnField_ << fieldOf(column.field);
            columnX_ << x;
            x += column.width + 1;
        }
        for (const ReportGroup& group : layout.groups) {
            groupField_ << fieldOf(group.field);
            for (const QList<ReportLine>* bands : {&group.header, &group.footer})
                for (const ReportLine& band : *bands)
                    if (band.style == ItemStyle::Title)
                        tallest_ = 2;
        }
        for (const ReportLine& band : layout.summary)
            if (band.style == ItemStyle::Title)
                tallest_ = 2;
        headerHeights_.fill(0, levels_);
        measureFixedBands();
    }

    QString title() const {
        return layout_.description.isEmpty() ? layout_.name : layout_.description;
    }
    QPageLayout pageLayout() const { return layout_.page; }

    int count(const std::function<void(int)>& progress) {
        if (counted_)
            return int(starts_.size());
        starts_.clear();
        Cursor at;
        at.groupCount.fill(0, levels_);
        for (;;) {
            starts_.push_back(at);
            if (progress)
                progress(int(starts_.size()));
            if (!layOut(at, nullptr))
                break;
        }
        counted_ = true;
        return int(starts_.size());
    }

    ReportPage page(int index) {
        const int pages = count({});
        if (index < 0 || index >= pages)
            return ReportPage();
        Cursor at = starts_[size_t(index)];
        ReportPage page;
        layOut(at, &page);
        footer(index + 1, pages);
        out_ = nullptr;
        return page;
    }

private:
    // Where a page starts: the step of the rows under way and what is open.
    struct Cursor {
        int row = 0;   // the row being laid out; rows_ for the closing steps
        int block = 0; // the step of that row: group footers, group headers, the row
        int line = 0;  // lines of the step already placed
        int openGroups = 0;
        int total = 0;
        QList<int> groupCount; // rows of each open group so far
    };

    enum class Kind { Close, Open, Detail, Summary, End };
    struct Block {
        Kind kind = Kind::End;
        int group = -1;
        int row = -1; // the row whose values the step shows
    };

    int fieldOf(const QString& name) const {
        const int index = data_.fieldIndex(name);
        if (index < 0)
            throw ReportError(
                QStringLiteral("El reporte \"%1\" usa el campo \"%2\", que sus datos no tienen")
                    .arg(layout_.name, name));
        return index;
    }

    // The heights of the page header, the column headings and the page
    // footer are the same on every page: measured once with the values of
    // this run (the footer with the widest page numbers).
    void measureFixedBands() {
        left_ = layout_.marginLeft;
        right_ = pageColumnsOf(layout_.page) - layout_.marginRight;
        top_ = layout_.marginTop;
        bottom_ = pageLinesOf(layout_.page) - layout_.marginBottom;
        row_ = rows_ > 0 ? 0 : -1;
        headerHeight_ = heightOf(bandLines(layout_.header));
        const QString widest = QString::number(std::numeric_limits<int>::max());
        row_ = -1;
        footerHeight_ = heightOf(bandLines(layout_.footer, {{QStringLiteral("pagina"), widest},
                                                            {QStringLiteral("paginas"), widest}}));
        for (int c = 0; c < layout_.columns.size(); ++c)
            headingLines_ = qMax(
                headingLines_,
                int(cellLines(layout_.columns[c].title, layout_.columns[c].width, false).size()));
        bodyTop_ = top_ + headerHeight_ + (layout_.columns.isEmpty() ? 0 : headingLines_ + 2);
        footerTop_ = bottom_ - footerHeight_;
        bodyBottom_ = layout_.footer.isEmpty() ? bottom_ : footerTop_ - 1;
        if (bodyBottom_ - bodyTop_ < tallest_)
            throw ReportError(
                QStringLiteral("El reporte \"%1\" no cabe en su página: con los valores de esta "
                               "impresión, su encabezado, los títulos de sus columnas y su pie "
                               "ocupan las %2 líneas de la página")
                    .arg(layout_.name)
                    .arg(pageLinesOf(layout_.page)));
    }

    // ---------------------------------------------------- the steps of the rows

    // The first group whose value changes at `row` (all of them at the first
    // row, none when nothing changes).
    int changedAt(int row) {
        if (row == changedRow_)
            return changed_;
        int changed = row == 0 ? 0 : levels_;
        for (int g = 0; row > 0 && g < levels_; ++g)
            if (data_.textAt(row, groupField_[g]) != data_.textAt(row - 1, groupField_[g])) {
                changed = g;
                break;
            }
        changedRow_ = row;
        changed_ = changed;
        return changed;
    }

    Block blockAt(const Cursor& at) {
        if (at.row < rows_) {
            const int changed = changedAt(at.row);
            const int closes = at.row == 0 ? 0 : levels_ - changed;
            const int opens = levels_ - changed;
            if (at.block < closes)
                return {Kind::Close, levels_ - 1 - at.block, at.row - 1};
            if (at.block < closes + opens)
                return {Kind::Open, changed + at.block - closes, at.row};
            return {Kind::Detail, -1, at.row};
        }
        if (at.row == rows_) {
            const int closes = rows_ > 0 ? levels_ : 0;
            if (at.block < closes)
                return {Kind::Close, levels_ - 1 - at.block, rows_ - 1};
            return {Kind::Summary, -1, rows_ - 1};
        }
        return {};
    }

    void next(Cursor& at, Kind done) {
        at.line = 0;
        if (done == Kind::Detail || done == Kind::Summary) {
            ++at.row;
            at.block = 0;
        } else {
            ++at.block;
        }
    }

    // Lays one page out from `at`, moving it to where the next page starts;
    // false when the report ends on this page. Without `out`, only counts.
    bool layOut(Cursor& at, ReportPage* out) {
        out_ = out;
        startPage(at);
        for (Block block = blockAt(at); block.kind != Kind::End; block = blockAt(at)) {
            if (!placeBlock(at, block))
                return true;
            next(at, block.kind);
        }
        return false;
    }

    // Places a step (from the line the cursor says); false when the page
    // fills first, the cursor then on the line that goes to the next page.
    bool placeBlock(Cursor& at, const Block& block) {
        row_ = block.row;
        switch (block.kind) {
        case Kind::Close: {
            const Lines lines = bandLines(
                layout_.groups[block.group].footer,
                {{QStringLiteral("registros"), QString::number(at.groupCount[block.group])}});
            if (at.line == 0 && !keep(heightOf(lines)))
                return false;
            if (!placeLines(lines, at))
                return false;
            at.openGroups = block.group;
            return true;
        }
        case Kind::Open: {
            // A page started here repeats the headers of the outer groups only.
            at.openGroups = block.group;
            at.groupCount[block.group] = 0;
            const Lines lines = bandLines(layout_.groups[block.group].header);
            headerHeights_[block.group] = heightOf(lines);
            if (at.line == 0) {
                // The headers of this group and of those inside it, and the
                // start of the row, go together.
                int needed = headerHeights_[block.group];
                for (int g = block.group + 1; g < levels_; ++g)
                    needed += headerHeights_[g] = heightOf(bandLines(layout_.groups[g].header));
                needed += startHeight(detailLines(block.row));
                const int blank = block.group == changedAt(at.row) && y_ > pageStart_ ? 1 : 0;
                if (!keep(blank + needed))
                    return false;
                y_ += blank;
            }
            if (!placeLines(lines, at))
                return false;
            at.openGroups = block.group + 1;
            return true;
        }
        case Kind::Detail: {
            const Lines& lines = detailLines(block.row);
            if (at.line == 0 && !keep(startHeight(lines)))
                return false;
            if (!placeLines(lines, at))
                return false;
            for (int& count : at.groupCount)
                ++count;
            ++at.total;
            return true;
        }
        case Kind::Summary: {
            const Lines lines = bandLines(
                layout_.summary, {{QStringLiteral("registros"), QString::number(at.total)}});
            if (lines.isEmpty())
                return true;
            if (at.line == 0) {
                const int blank = y_ > pageStart_ ? 1 : 0;
                if (!keep(heightOf(lines) + 1))
                    return false;
                y_ += blank;
            }
            return placeLines(lines, at);
        }
        case Kind::End:
            break;
        }
        return true;
    }

    // Whether a step of `needed` lines starts on this page: it does when it
    // fits, or when nothing but the page's headers is on the page yet.
    bool keep(int needed) const { return y_ + needed <= bodyBottom_ || y_ == pageStart_; }

    // What of a row must fit where it starts: all of it when a page holds
    // it under the group headers, else its first line.
    int startHeight(const Lines& lines) const {
        int headers = 0;
        for (int height : headerHeights_)
            headers += height;
        const int all = heightOf(lines);
        if (all <= bodyBottom_ - bodyTop_ - headers || lines.isEmpty())
            return all;
        return lines.first().height;
    }

    bool placeLines(const Lines& lines, Cursor& at) {
        for (; at.line < lines.size(); ++at.line) {
            const Line& line = lines[at.line];
            if (y_ + line.height > bodyBottom_)
                return false;
            putLine(line);
        }
        return true;
    }

    // ---------------------------------------------------- pages

    void startPage(const Cursor& at) {
        row_ = blockAt(at).row;
        y_ = top_;
        emitCapped(bandLines(layout_.header), top_ + headerHeight_);
        y_ = top_ + headerHeight_;
        if (!layout_.columns.isEmpty()) {
            addRule(y_++);
            headings();
            addRule(y_++);
        }
        // Every group's header as this page would show it, so that the
        // room left for a row is the same however the page is reached.
        for (int g = 0; g < levels_; ++g)
            headerHeights_[g] = heightOf(bandLines(layout_.groups[g].header));
        // The groups still open carry on under their headers, as long as a
        // line of the body still fits under them.
        bool room = true;
        for (int g = 0; room && g < at.openGroups; ++g)
            for (const Line& line : bandLines(layout_.groups[g].header)) {
                room = y_ + line.height + tallest_ <= bodyBottom_;
                if (!room)
                    break;
                putLine(line);
            }
        pageStart_ = y_;
    }

    void headings() {
        for (int l = 0; l < headingLines_; ++l, ++y_)
            for (int c = 0; c < layout_.columns.size(); ++c) {
                const ReportColumn& column = layout_.columns[c];
                const QStringList lines = cellLines(column.title, column.width, false);
                addText(
                    {ItemStyle::Heading, column.align, columnX_[c], column.width, lines.value(l)},
                    y_, 1);
            }
    }

    void footer(int page, int pages) {
        if (layout_.footer.isEmpty())
            return;
        row_ = -1;
        addRule(footerTop_ - 1);
        y_ = footerTop_;
        emitCapped(bandLines(layout_.footer, {{QStringLiteral("pagina"), QString::number(page)},
                                              {QStringLiteral("paginas"), QString::number(pages)}}),
                   bottom_);
    }

    void putLine(const Line& line) {
        for (const Part& part : line.parts)
            addText(part, y_, line.height);
        y_ += line.height;
    }

    // The lines of a band in a place of fixed height: what is measured once.
    void emitCapped(const Lines& lines, int end) {
        for (const Line& line : lines) {
            if (y_ + line.height > end)
                break;
            putLine(line);
        }
    }

    void addText(const Part& part, int line, int height) {
        if (!out_ || (part.style != ItemStyle::Heading && part.text.isEmpty()))
            return;
        PageItem item;
        item.style = part.style;
        item.align = part.align;
        item.column = part.column;
        item.line = line;
        item.width = part.width;
        item.height = height;
        item.text = part.text;
        out_->items.append(item);
    }

    void addRule(int line) {
        if (!out_)
            return;
        PageItem item;
        item.kind = PageItem::Kind::Rule;
        item.column = left_;
        item.line = line;
        item.width = right_ - left_;
        out_->items.append(item);
    }

    // ---------------------------------------------------- texts

    // A band's lines with the values of the current row: the texts of each
    // band line side by side when they fit, else a line each, wrapped.
    Lines bandLines(const QList<ReportLine>& bands, const Extra& extra = {}) const {
        Lines lines;
        const int width = right_ - left_;
        for (const ReportLine& band : bands) {
            const int height = band.style == ItemStyle::Title ? 2 : 1;
            QList<QPair<Qt::Alignment, QString>> texts;
            const QPair<Qt::Alignment, const QString*> parts[] = {{Qt::AlignLeft, &band.left},
                                                                  {Qt::AlignHCenter, &band.center},
                                                                  {Qt::AlignRight, &band.right}};
            for (const auto& [align, text] : parts) {
                const QString value =
                    text->isEmpty() ? QString() : placeholders_.expand(*text, row_, extra);
                if (!value.isEmpty())
                    texts.append({align, value});
            }
            if (sideBySide(texts, width)) {
                Line line{height, {}};
                for (const auto& [align, text] : texts)
                    line.parts.append({band.style, align, left_, width, text});
                lines.append(line);
                continue;
            }
            for (const auto& [align, text] : texts)
                for (const QString& piece : cellLines(text, width, true))
                    lines.append({height, {{band.style, align, left_, width, piece}}});
        }
        return lines;
    }

    // The lines of a row, each value wrapped in its column. While the pages
    // are only counted the lines carry no texts.
    const Lines& detailLines(int row) {
        const bool counting = !out_;
        if (row == detailRow_ && counting == detailCounted_)
            return detail_;
        detailRow_ = row;
        detailCounted_ = counting;
        detail_.clear();
        if (counting) {
            int height = 1;
            for (int c = 0; c < layout_.columns.size(); ++c) {
                const ReportColumn& column = layout_.columns[c];
                const QString text = data_.textAt(row, columnField_[c]);
                if (!fitsAsIs(text, column.width))
                    height = qMax(height, int(cellLines(text, column.width, column.wrap).size()));
            }
            detail_.resize(height);
            return detail_;
        }
        QVarLengthArray<QStringList, 16> texts;
        int height = 1;
        for (int c = 0; c < layout_.columns.size(); ++c) {
            const ReportColumn& column = layout_.columns[c];
            texts.append(cellLines(data_.textAt(row, columnField_[c]), column.width, column.wrap));
            height = qMax(height, int(texts.last().size()));
        }
        detail_.resize(height);
        for (int c = 0; c < layout_.columns.size(); ++c) {
            const ReportColumn& column = layout_.columns[c];
            for (qsizetype l = 0; l < texts[c].size(); ++l)
                if (!texts[c][l].isEmpty())
                    detail_[l].parts.append(
                        {ItemStyle::Detail, column.align, columnX_[c], column.width, texts[c][l]});
        }
        return detail_;
    }

    const ReportLayout layout_;
    const DataSet& data_;
    const ReportContext context_;
    const ReportPlaceholders placeholders_{context_, data_};
    const int rows_;
    const int levels_;
    QList<int> columnField_, columnX_, groupField_;
    int tallest_ = 1; // the tallest line a band of the body may have
    int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    int headerHeight_ = 0, headingLines_ = 1, footerHeight_ = 0;
    int bodyTop_ = 0, bodyBottom_ = 0, footerTop_ = 0;

    std::vector<Cursor> starts_; // where each page starts
    bool counted_ = false;

    // While a page is laid out.
    ReportPage* out_ = nullptr;
    int y_ = 0;
    int pageStart_ = 0; // the body's first line under the repeated group headers
    int row_ = -1;      // the row whose values the texts show
    QList<int> headerHeights_;
    int changedRow_ = -1, changed_ = 0;
    int detailRow_ = -1;
    bool detailCounted_ = false;
    Lines detail_;
};

// ------------------------------------------------------------- report pages

ReportPages::ReportPages(const ReportLayout& layout, const DataSet& data,
                         const ReportContext& context)
    : paginator_(std::make_unique<Paginator>(layout, data, context)) {}

ReportPages::~ReportPages() = default;

QString ReportPages::title() const {
    return paginator_->title();
}

QPageLayout ReportPages::pageLayout() const {
    return paginator_->pageLayout();
}

int ReportPages::countPages(const std::function<void(int page)>& progress) {
    return paginator_->count(progress);
}

ReportPage ReportPages::page(int index) {
    return paginator_->page(index);
}

ReportDocument generateReport(const ReportLayout& layout, const DataSet& data,
                              const ReportContext& context,
                              const std::function<void(int page)>& progress) {
    ReportPages pages(layout, data, context);
    pages.countPages(progress);
    return collectPages(pages);
}

} // namespace platform
