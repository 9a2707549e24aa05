#include "platform/grid/gridheader.h"

#include "platform/grid/gridmodel.h"

#include <QPainter>

namespace platform {

GridHeader::GridHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent) {}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    opt.text = model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    opt.textAlignment = Qt::AlignCenter;
    opt.iconAlignment = Qt::AlignVCenter;
    const QVariant order = model()->headerData(logical, Qt::Horizontal, GridModel::SortOrderRole);
    if (order.isValid())
        opt.sortIndicator = order.toInt() == Qt::DescendingOrder ? QStyleOptionHeader::SortUp
                                                                 : QStyleOptionHeader::SortDown;
    const QVariant place = model()->headerData(logical, Qt::Horizontal, GridModel::SortPlaceRole);
    if (place.isValid())
        opt.text += QStringLiteral(" %1").arg(place.toInt());
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

} // namespace platform
