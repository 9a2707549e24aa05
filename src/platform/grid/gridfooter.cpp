#include "platform/grid/gridfooter.h"

#include "platform/grid/gridmodel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace platform {

GridFooter::GridFooter(const GridModel* model, QHeaderView* titles, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , titles_(titles) {
    setObjectName(QStringLiteral("Footer"));
}

bool GridFooter::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const QString tip = model_->footerVisible() ? model_->footerToolTip() : QString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
    return true;
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QPen line(palette().color(QPalette::Mid));
    for (int v = 0; v < titles_->count(); ++v) {
        const int f = titles_->logicalIndex(v);
        if (titles_->isSectionHidden(f))
            continue;
        const QRect r(titles_->sectionViewportPosition(f), 0, titles_->sectionSize(f), height());
        const GridColumn* c = model_->columnForField(f);
        if (c && c->footerColor.isValid())
            p.fillRect(r, c->footerColor);
        p.setPen(line);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (c && c->hasFooter()) {
            // On a colour of its own the sum is dark or light for it,
            // whatever the desktop's palette.
            const bool propio = c->footerColor.isValid();
            p.setPen(!propio                            ? palette().color(QPalette::ButtonText)
                     : c->footerColor.lightness() > 128 ? QColor(Qt::black)
                                                        : QColor(Qt::white));
            p.drawText(r.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                       model_->footerText(c->field));
        }
    }
}

} // namespace platform
