#pragma once

#include "platform/reports/reportdocument.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QSpinBox;
class QComboBox;

namespace platform {

// The pages of a report one under the other, each laid out and drawn only
// when it comes into view, so a report of thousands of pages shows at once.
class ReportPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    ReportPreview(PageSource& pages, QWidget* parent);

    int pageCount() const { return count_; }
    // The page in the middle of the view, 1-based.
    int currentPage() const;
    void setCurrentPage(int page);

    double zoomFactor() const { return zoom_; }
    void setZoomFactor(double factor);
    void fitToWidth();
    void fitInView();

signals:
    void currentPageChanged(int page);
    void zoomChanged(double factor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QSizeF pageSize() const; // on screen, zoomed
    int pageStep() const;    // a page and the gap under it, in pixels
    void updateScrollBars();
    const ReportPage& page(int index);
    void tellCurrentPage();

    PageSource& pages_;
    int count_;
    double zoom_ = 1.0;
    int lastCurrent_ = 0;
    QList<QPair<int, ReportPage>> recent_; // the last pages laid out, newest first
};

// The report engine's preview: modal, with the pages, their navigation,
// the zoom and printing.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(PageSource& pages, QWidget* parent);

    ReportPreview* preview() const { return preview_; }
    // Printing from the preview; the dialog passes itself as the parent.
    std::function<void(QWidget* parent)> onPrint;

private:
    void showZoom(double factor);
    void zoomTyped();

    ReportPreview* preview_;
    QSpinBox* page_;
    QComboBox* zoom_;
};

} // namespace platform
