/*
 * Shows a report's pages in a scrolling column and wraps them in a modal dialog with page, zoom
 * and print controls. ReportPreview holds no widget per page: every position comes from the scroll
 * bar values and pageStep(), and paintEvent draws only the pages that reach the viewport. Page
 * contents are fetched from the PageSource on demand and kept in a small recently-used list. The
 * dialog keeps its spin box and zoom box in step with the preview through the currentPageChanged
 * and zoomChanged signals.
 */
#include "platform/reports/reportpreview.h"

#include "platform/reports/pagedrawing.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace platform {

namespace {
constexpr int kGap = 12; // pixels around the pages
constexpr double kMinZoom = 0.1, kMaxZoom = 8;
constexpr int kRecentPages = 6;
const QList<int> kZoomSteps = {25, 50, 75, 100, 125, 150, 200, 300, 400};
} // namespace

// ------------------------------------------------------------- pages

ReportPreview::ReportPreview(PageSource& pages, QWidget* parent)
    : QAbstractScrollArea(parent)
    , pages_(pages)
    , count_(pages.pageCount()) {
    setObjectName(QStringLiteral("PaginasPreliminar"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // Scroll in small fixed steps so the arrow keys and arrow buttons move by pixels rather than
    // whole pages.
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

// Width and height are the page's columns and lines converted to inches by the cells-per-inch
// constants, then to pixels at the screen's logical DPI, then scaled by the zoom.
QSizeF ReportPreview::pageSize() const {
    const QPageLayout layout = pages_.pageLayout();
    return QSizeF(pageColumnsOf(layout) * logicalDpiX() / kCellsPerInchX * zoom_,
                  pageLinesOf(layout) * logicalDpiY() / kCellsPerInchY * zoom_);
}

// Rounding up keeps consecutive pages from overlapping by a fraction of a pixel.
int ReportPreview::pageStep() const {
    return int(std::ceil(pageSize().height())) + kGap;
}

void ReportPreview::updateScrollBars() {
    const QSizeF size = pageSize();
    // Computed in 64 bits because a report with many pages at high zoom can exceed INT_MAX pixels;
    // the range is then clamped into int for the scroll bar.
    const qint64 height = qint64(count_) * pageStep() + kGap;
    const int width = int(std::ceil(size.width())) + 2 * kGap;
    verticalScrollBar()->setRange(
        0, int(qMin<qint64>(INT_MAX, qMax<qint64>(0, height - viewport()->height()))));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

int ReportPreview::currentPage() const {
    if (count_ == 0)
        return 0;
    // The page whose band contains the middle of the viewport counts as current. For example, with
    // a step of 1068, a scroll value of 2000 and a viewport 600 high, the middle is 2300, 2300 /
    // 1068 = 2, so the page is 3.
    const qint64 middle = qint64(verticalScrollBar()->value()) + viewport()->height() / 2;
    return int(qBound(qint64(0), middle / pageStep(), qint64(count_ - 1))) + 1;
}

void ReportPreview::setCurrentPage(int page) {
    if (count_ == 0)
        return;
    // Out-of-range requests such as page 0 or count_ + 1 are clamped, which the dialog's previous
    // and next buttons rely on.
    page = qBound(1, page, count_);
    // Scrolls so the page's top sits one gap below the viewport edge.
    verticalScrollBar()->setValue(int(qMin<qint64>(INT_MAX, qint64(page - 1) * pageStep())));
    tellCurrentPage();
}

void ReportPreview::setZoomFactor(double factor) {
    factor = qBound(kMinZoom, factor, kMaxZoom);
    // The page is read before the zoom changes, so the same page stays in view once the scroll
    // range is rescaled.
    const int page = currentPage();
    zoom_ = factor;
    updateScrollBars();
    setCurrentPage(page);
    viewport()->update();
    emit zoomChanged(zoom_);
}

void ReportPreview::fitToWidth() {
    // The current width divided by the current zoom is the unzoomed width, so this ratio gives the
    // zoom at which the page fills the viewport minus the side gaps. A viewport narrower than the
    // gaps gives a factor that setZoomFactor clamps to the minimum.
    setZoomFactor(zoom_ * (viewport()->width() - 2 * kGap) / pageSize().width());
}

void ReportPreview::fitInView() {
    const QSizeF size = pageSize();
    // Takes the smaller of the two ratios so the whole page fits both across and down.
    setZoomFactor(zoom_ * qMin((viewport()->width() - 2 * kGap) / size.width(),
                               (viewport()->height() - 2 * kGap) / size.height()));
}

void ReportPreview::tellCurrentPage() {
    const int page = currentPage();
    // lastCurrent_ starts at 0, so the first call on a report with pages always emits.
    if (page != lastCurrent_) {
        lastCurrent_ = page;
        emit currentPageChanged(page);
    }
}

// Keeps at most kRecentPages laid-out pages, newest first: a hit moves its entry to the front, and
// a miss drops the oldest entry before asking the PageSource. The returned reference points into
// recent_, so it is used before the next call.
const ReportPage& ReportPreview::page(int index) {
    for (int i = 0; i < recent_.size(); ++i)
        if (recent_[i].first == index) {
            recent_.move(i, 0);
            return recent_.first().second;
        }
    if (recent_.size() >= kRecentPages)
        recent_.removeLast();
    recent_.prepend({index, pages_.page(index)});
    return recent_.first().second;
}

void ReportPreview::paintEvent(QPaintEvent*) {
    guarded(this, [this] {
        QPainter painter(viewport());
        const QSizeF size = pageSize();
        // Centers the page when the viewport is wider than it; otherwise the page starts one gap
        // from the left. The horizontal scroll value is then subtracted from either position.
        const double left = qMax<double>(kGap, (viewport()->width() - size.width()) / 2) -
                            horizontalScrollBar()->value();
        const qint64 top = verticalScrollBar()->value();
        // Starts at the first page whose band reaches the top of the viewport, so pages scrolled
        // fully above it are skipped.
        const int first = int(qMax<qint64>(0, (top - kGap) / pageStep()));
        for (int p = first; p < count_; ++p) {
            const double y = double(qint64(p) * pageStep() + kGap - top);
            // Pages are stacked in order, so the first page starting below the viewport ends the
            // loop.
            if (y > viewport()->height())
                break;
            const QRectF paper(left, y, size.width(), size.height());
            // Draws a translucent shadow offset down and right before the white paper covers most
            // of it.
            painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 80));
            painter.fillRect(paper, Qt::white);
            painter.save();
            painter.translate(paper.topLeft());
            // Scaling by the zoom lets PagePainter draw at the page's unzoomed size.
            painter.scale(zoom_, zoom_);
            PagePainter(painter, pages_.pageLayout()).paint(page(p));
            painter.restore();
        }
    });
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The offsets are ignored because paintEvent works out every position from the scroll bar values,
// so the whole viewport is repainted.
void ReportPreview::scrollContentsBy(int, int) {
    viewport()->update();
    tellCurrentPage();
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Home:
        setCurrentPage(1);
        break;
    case Qt::Key_End:
        // With no pages setCurrentPage returns at once.
        setCurrentPage(count_);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ReportPreview::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // 0.8 is the inverse of 1.25, so one step in each direction returns to the same zoom; a delta
    // that is not positive zooms out.
    setZoomFactor(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
    event->accept();
}

// ------------------------------------------------------------- dialog

ReportPreviewDialog::ReportPreviewDialog(PageSource& pages, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("VistaPreliminar"));
    setModal(true);
    preview_ = new ReportPreview(pages, this);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("BarraPreliminar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [this, bar](const char* name, const QString& text, const QString& tip,
                                    std::function<void()> work) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        connectGuarded(a, &QAction::triggered, this, std::move(work));
        return a;
    };
    // The object names given to actions and widgets let them be found by name.
    action("primera", QStringLiteral("Primera"), QStringLiteral("Primera página"),
           [this] { preview_->setCurrentPage(1); });
    action("anterior", QStringLiteral("Anterior"), QStringLiteral("Página anterior"),
           [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    page_ = new QSpinBox(bar);
    page_->setObjectName(QStringLiteral("pagina"));
    // Gives 1..count, or 0..1 when the report has no pages.
    page_->setRange(qMin(1, preview_->pageCount()), qMax(1, preview_->pageCount()));
    // Without keyboard tracking the preview moves only when editing finishes, not on each digit
    // typed.
    page_->setKeyboardTracking(false);
    bar->addWidget(page_);
    bar->addWidget(new QLabel(QStringLiteral(" de %1 ").arg(preview_->pageCount()), bar));
    action("siguiente", QStringLiteral("Siguiente"), QStringLiteral("Página siguiente"),
           [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    action("ultima", QStringLiteral("Última"), QStringLiteral("Última página"),
           [this] { preview_->setCurrentPage(preview_->pageCount()); });
    bar->addSeparator();
    action("alejar", QStringLiteral("Alejar"), QStringLiteral("Reducir la vista"),
           [this] { preview_->setZoomFactor(preview_->zoomFactor() / 1.25); });
    zoom_ = new QComboBox(bar);
    zoom_->setObjectName(QStringLiteral("zoom"));
    zoom_->setEditable(true);
    // Typed zoom values are applied but never added to the list of steps.
    zoom_->setInsertPolicy(QComboBox::NoInsert);
    for (int step : kZoomSteps)
        zoom_->addItem(QStringLiteral("%1%").arg(step));
    bar->addWidget(zoom_);
    action("acercar", QStringLiteral("Acercar"), QStringLiteral("Ampliar la vista"),
           [this] { preview_->setZoomFactor(preview_->zoomFactor() * 1.25); });
    action("ancho", QStringLiteral("Ancho de página"), QStringLiteral("Ajustar al ancho"),
           [this] { preview_->fitToWidth(); });
    action("completa", QStringLiteral("Página completa"), QStringLiteral("Ver la página completa"),
           [this] { preview_->fitInView(); });
    bar->addSeparator();
    action("imprimir", QStringLiteral("Imprimir..."), QStringLiteral("Imprimir el reporte"),
           [this] {
               if (onPrint)
                   onPrint(this);
           });
    action("cerrar", QStringLiteral("Cerrar"), QStringLiteral("Cerrar la vista preliminar"),
           [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);

    // The preview's page is pushed into the spin box; the handler below then sees equal values and
    // does nothing.
    connect(preview_, &ReportPreview::currentPageChanged, page_, &QSpinBox::setValue);
    connectGuarded(page_, &QSpinBox::valueChanged, this, [this] {
        // Without this check, a page change reported by the preview would call setCurrentPage and
        // snap the view to that page's top while the user scrolls.
        if (page_->value() != preview_->currentPage())
            preview_->setCurrentPage(page_->value());
    });
    connect(preview_, &ReportPreview::zoomChanged, this,
            [this](double factor) { showZoom(factor); });
    // Picking a step from the list and finishing typing both go through zoomTyped.
    connectGuarded(zoom_, &QComboBox::activated, this, [this] { zoomTyped(); });
    connectGuarded(zoom_->lineEdit(), &QLineEdit::editingFinished, this, [this] { zoomTyped(); });
    showZoom(preview_->zoomFactor());
    // Its valueChanged handler finds the same page and leaves the scroll position alone.
    page_->setValue(preview_->currentPage());
    resize(900, 700);
    preview_->setFocus();
}

void ReportPreviewDialog::showZoom(double factor) {
    // Rounds to a whole percent, so a factor of 0.8 shows as "80%".
    zoom_->setEditText(QStringLiteral("%1%").arg(std::lround(factor * 100)));
}

void ReportPreviewDialog::zoomTyped() {
    QString text = zoom_->currentText().trimmed();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    // "150%" becomes 150 and a factor of 1.5. Text that is not a number, or is zero or negative,
    // restores the current zoom in the box.
    const double percent = text.toDouble(&ok);
    if (ok && percent > 0)
        preview_->setZoomFactor(percent / 100.0);
    else
        showZoom(preview_->zoomFactor());
}

} // namespace platform
