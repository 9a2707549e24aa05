#include "platform/grid/gridprinter.h"

#include "platform/data/dataset.h"
#include "platform/grid/gridmodel.h"
#include "platform/ui/guard.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextOption>
#include <functional>
#include <numeric>

namespace platform {

QString GridPrinter::substituted(QString text, int page) const {
    text.replace(QLatin1String("&[Page]"), QString::number(page));
    for (auto it = macros_.cbegin(); it != macros_.cend(); ++it)
        text.replace(it.key(), it.value());
    return text;
}

namespace {

// Draws the grid's rows down the pages; starts a new page when a row does
// not fit.
class PageWriter {
public:
    // `top`: where the rows start under the page header.
    PageWriter(QPrinter& printer, std::function<void(int)> pageStart, double top)
        : printer_(printer)
        , pageStart_(std::move(pageStart))
        , top_(top) {
        const QRectF paper = printer.pageLayout().paintRectPixels(printer.resolution());
        width_ = paper.width();
        height_ = paper.height();
        pageStart_(page_);
        y = top_;
    }

    // Room for `needed` more pixels, or a new page (a row taller than a
    // page is printed anyway).
    void ensure(double needed) {
        if (y + needed <= height_ || y <= top_)
            return;
        printer_.newPage();
        ++page_;
        pageStart_(page_);
        y = top_;
    }

    double width_ = 0;
    double height_ = 0;
    double y = 0;

private:
    QPrinter& printer_;
    std::function<void(int)> pageStart_;
    double top_ = 0;
    int page_ = 1;
};

} // namespace

namespace {

// Cell texts wrap at word boundaries, or anywhere when one word is wider
// than its column: a value is never clipped.
QTextOption cellOption(Qt::Alignment alignment) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Widths of the printed columns. A number, a date or a sum keeps its whole
// text on one line; a text may wrap but no narrower than its longest word
// (up to a third of the page). What is left is shared out by how much more
// each column would like; when even the narrowest widths do not fit, the
// font gets smaller.
struct ColumnFit {
    QList<double> narrowest;
    QList<double> natural;
};

} // namespace

void GridPrinter::print(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const double dot = printer.resolution() / 25.4; // pixels per millimetre
    const QFontMetricsF plain(font_, &printer);
    const double pad = 0.8 * dot;

    QList<int> fields;
    QStringList titles;
    const DataSet* ds = model_ ? model_->dataSet() : nullptr;
    if (ds && ds->isOpen()) {
        for (const auto& [field, title] : model_->visibleColumns()) {
            fields << field;
            titles << title;
        }
    }
    const int rows = ds && ds->isOpen() ? ds->rowCount() : 0;
    QList<QStringList> cells(fields.size()); // per column: every row's text
    QStringList footer;
    for (qsizetype c = 0; c < fields.size(); ++c) {
        cells[c].reserve(rows);
        for (int r = 0; r < rows; ++r)
            cells[c] << model_->displayText(r, fields[c]);
        const GridColumn* column = model_->columnForField(fields[c]);
        footer << (column && model_->footerVisible() ? model_->footerText(column->field)
                                                     : QString());
    }
    const auto keptWhole = [&](qsizetype c) {
        const FieldKind kind = ds->field(fields[c]).kind;
        return ds->field(fields[c]).isNumber() || kind == FieldKind::Date ||
               kind == FieldKind::Time || kind == FieldKind::DateTime;
    };

    const double pageWidth = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    auto measure = [&](const QFont& font) {
        const QFontMetricsF fm(font, &printer);
        QFont boldFont = font;
        boldFont.setBold(true);
        const QFontMetricsF bold(boldFont, &printer);
        ColumnFit fit;
        const double widestWord = pageWidth / 3;
        for (qsizetype c = 0; c < fields.size(); ++c) {
            double whole = fm.horizontalAdvance(footer[c]);
            double word = 0;
            for (const QString& part : titles[c].split(QLatin1Char(' ')))
                word = std::max(word, bold.horizontalAdvance(part));
            whole = std::max(whole, bold.horizontalAdvance(titles[c]));
            for (const QString& text : cells[c]) {
                whole = std::max(whole, fm.horizontalAdvance(text));
                if (!keptWhole(c))
                    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        word = std::max(word, std::min(widestWord, fm.horizontalAdvance(part)));
            }
            const double narrowest = keptWhole(c) ? whole : std::min(word, whole);
            fit.narrowest << narrowest + 2 * pad + 1;
            fit.natural << whole + 2 * pad + 1;
        }
        return fit;
    };
    QFont font = font_;
    ColumnFit fit = measure(font);
    const auto sum = [](const QList<double>& list) {
        return std::accumulate(list.cbegin(), list.cend(), 0.0);
    };
    while (sum(fit.narrowest) > pageWidth && font.pointSizeF() > 5) {
        font.setPointSizeF(std::max(5.0, font.pointSizeF() * pageWidth / sum(fit.narrowest) - 0.1));
        fit = measure(font);
    }
    QList<double> widths = fit.narrowest;
    const double spare = pageWidth - sum(widths);
    const double wanted = sum(fit.natural) - sum(fit.narrowest);
    for (qsizetype c = 0; c < widths.size() && spare > 0; ++c) {
        if (wanted > 0)
            widths[c] += std::min(spare, wanted) * (fit.natural[c] - fit.narrowest[c]) / wanted;
        if (wanted < spare) // every value on one line: the rest shared out evenly
            widths[c] += (spare - wanted) / widths.size();
    }
    QList<double> columnX;
    for (double x = 0; double w : widths) {
        columnX << x;
        x += w;
    }
    const QFont bold = [&font] {
        QFont f = font;
        f.setBold(true);
        return f;
    }();

    auto drawLine = [&](PageWriter& w, const Line& line) {
        double total = 0, height = 0;
        for (const Piece& piece : line.pieces) {
            const QFontMetricsF fm(piece.font, &printer);
            total += fm.horizontalAdvance(substituted(piece.text, 1));
            height = std::max(height, fm.height());
        }
        if (line.pieces.isEmpty())
            height = plain.height();
        w.ensure(height);
        double x = 0;
        if (line.alignment & Qt::AlignHCenter)
            x = (w.width_ - total) / 2;
        else if (line.alignment & Qt::AlignRight)
            x = w.width_ - total;
        for (const Piece& piece : line.pieces) {
            const QFontMetricsF fm(piece.font, &printer);
            const QString text = substituted(piece.text, 1);
            painter.setFont(piece.font);
            painter.drawText(QPointF(x, w.y + height - fm.descent()), text);
            x += fm.horizontalAdvance(text);
        }
        w.y += height;
    };

    auto rowHeight = [&](const QStringList& texts, const QFont& rowFont) {
        painter.setFont(rowFont);
        double h = QFontMetricsF(rowFont, &printer).height();
        for (qsizetype c = 0; c < texts.size(); ++c) {
            const QRectF room(0, 0, std::max(1.0, widths[c] - 2 * pad), 1e9);
            h = std::max(h,
                         painter.boundingRect(room, texts[c], cellOption(Qt::AlignLeft)).height());
        }
        return h + 2 * pad;
    };

    auto drawRow = [&](PageWriter& w, const QStringList& texts, const QFont& rowFont,
                       const QList<QColor>& fills, const QList<Qt::Alignment>& aligns) {
        const double h = rowHeight(texts, rowFont);
        painter.setFont(rowFont);
        for (qsizetype c = 0; c < texts.size(); ++c) {
            const QRectF cell(columnX[c], w.y, widths[c], h);
            if (c < fills.size() && fills[c].isValid())
                painter.fillRect(cell, fills[c]);
            painter.setPen(QPen(Qt::black, 0));
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(pad, pad, -pad, -pad), texts[c],
                             cellOption(aligns.value(c, Qt::AlignLeft)));
        }
        w.y += h;
    };

    QList<QColor> titleFills;
    for (qsizetype c = 0; c < titles.size(); ++c)
        titleFills << QColor(0xE0, 0xE0, 0xE0);
    QList<Qt::Alignment> centred(titles.size(), Qt::AlignHCenter);

    bool titlesOnPage = false;
    auto pageStart = [&](int page) {
        // Centre header with a double line under it.
        const QFontMetricsF fm(font_, &printer);
        painter.setFont(font_);
        const QString header = substituted(pageHeader_, page);
        if (!header.isEmpty()) {
            painter.drawText(QRectF(0, 0, painter.device()->width(), fm.height()), Qt::AlignHCenter,
                             header);
        }
        const double line = fm.height() + 0.8 * dot;
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLine(QPointF(0, line), QPointF(painter.device()->width(), line));
        painter.drawLine(QPointF(0, line + 0.6 * dot),
                         QPointF(painter.device()->width(), line + 0.6 * dot));
        titlesOnPage = false;
    };
    PageWriter w(printer, pageStart, plain.height() + 3 * dot);

    for (const QString& t : title_)
        drawLine(w, Line{{Piece{t, font_}}, Qt::AlignHCenter});
    for (const Line& line : before_)
        drawLine(w, line);

    auto ensureTitles = [&] {
        if (!titlesOnPage && !titles.isEmpty()) {
            titlesOnPage = true;
            drawRow(w, titles, bold, titleFills, centred);
        }
    };

    QList<Qt::Alignment> aligns;
    for (int f : fields)
        aligns << (ds->field(f).isNumber() ? Qt::AlignRight : Qt::AlignLeft);
    QStringList texts;
    for (int r = 0; r < rows; ++r) {
        texts.clear();
        for (qsizetype c = 0; c < fields.size(); ++c)
            texts << cells[c][r];
        const double h = rowHeight(texts, font);
        w.ensure(h + (titlesOnPage ? 0 : rowHeight(titles, bold)));
        ensureTitles();
        drawRow(w, texts, font, {}, aligns);
    }
    if (model_ && model_->footerVisible() && !fields.isEmpty()) {
        QList<QColor> fills;
        for (int f : fields) {
            const GridColumn* c = model_->columnForField(f);
            fills << (c ? c->footerColor : QColor());
        }
        w.ensure(rowHeight(footer, font));
        ensureTitles();
        drawRow(w, footer, font, fills, QList<Qt::Alignment>(fields.size(), Qt::AlignRight));
    }
    ensureTitles();
    for (const Line& line : after_)
        drawLine(w, line);
    painter.end();
}

void GridPrinter::preview(QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PreviewGrid"));
    dialog.setWindowTitle(QStringLiteral("Vista previa"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this, &dialog](QPrinter* p) { guarded(&dialog, [&] { print(*p); }); });
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

} // namespace platform
