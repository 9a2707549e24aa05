#pragma once

#include <QWidget>

class QHeaderView;

namespace platform {

class GridModel;

// The footer under a grid's rows: a cell under each visible column,
// coloured as the column says, with its sum when it has one; its tool tip
// says what the sums are over.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    // `titles`: the header whose sections the cells follow.
    GridFooter(const GridModel* model, QHeaderView* titles, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const GridModel* model_;
    QHeaderView* titles_;
};

} // namespace platform
