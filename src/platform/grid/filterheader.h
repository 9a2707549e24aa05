#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QHeaderView;
class QLineEdit;
class QTimer;

namespace platform {

// The filter row under a grid's titles: one box per column, placed under
// its title and following it as columns are resized, moved and scrolled.
// Typing filters a moment after the last key (Enter at once): the row then
// emits filterChanged with the column and its text. It knows nothing of the
// grid behind it.
class FilterHeader : public QWidget {
    Q_OBJECT
public:
    // `titles`: the header whose sections the boxes follow.
    FilterHeader(QHeaderView* titles, QWidget* parent);

    // One box per column named after its field ("Filtro_<field>"), with its
    // text. The boxes are made again only when the fields change: a box may
    // be filtering right now.
    void setColumns(const QStringList& fields, const QStringList& texts);
    // A box's text, as if typed, without emitting filterChanged.
    void setFilterText(int column, const QString& text);
    void clearTexts();
    // Places the boxes under their titles.
    void layoutBoxes();

signals:
    void filterChanged(int column, const QString& value);

private:
    QHeaderView* titles_;
    QList<QLineEdit*> boxes_;
    QList<QTimer*> delays_;
    QStringList fields_;
};

} // namespace platform
