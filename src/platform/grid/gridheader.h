#pragma once

#include <QHeaderView>

namespace platform {

// A grid's titles with sort marks on every sorted column (a small number
// tells the order when several are combined), as its GridModel reports
// them.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
};

} // namespace platform
