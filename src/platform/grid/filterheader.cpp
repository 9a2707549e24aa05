#include "platform/grid/filterheader.h"

#include "platform/ui/guard.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>

namespace platform {

namespace {
// The pause after the last key before a typed text filters.
constexpr int kTypingPauseMs = 250;
} // namespace

FilterHeader::FilterHeader(QHeaderView* titles, QWidget* parent)
    : QWidget(parent)
    , titles_(titles) {
    setObjectName(QStringLiteral("FilterRow"));
    setAutoFillBackground(true);
}

void FilterHeader::setColumns(const QStringList& fields, const QStringList& texts) {
    if (fields == fields_) {
        layoutBoxes();
        return;
    }
    fields_ = fields;
    for (QLineEdit* box : std::as_const(boxes_)) {
        box->hide();
        box->deleteLater();
    }
    boxes_.clear();
    delays_.clear(); // children of their boxes
    for (qsizetype column = 0; column < fields.size(); ++column) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Filtro_") + fields[column]);
        box->setText(texts.value(column));
        box->setFrame(true);
        auto* delay = new QTimer(box);
        delay->setSingleShot(true);
        delay->setInterval(kTypingPauseMs);
        const int at = int(column);
        // Filtering ends an edit first (its post may be refused): guarded.
        connect(delay, &QTimer::timeout, this,
                [this, box, at] { guarded(this, [&] { emit filterChanged(at, box->text()); }); });
        connect(box, &QLineEdit::textEdited, delay, qOverload<>(&QTimer::start));
        connect(box, &QLineEdit::returnPressed, this, [this, box, delay, at] {
            delay->stop();
            guarded(this, [&] { emit filterChanged(at, box->text()); });
        });
        boxes_.append(box);
        delays_.append(delay);
    }
    layoutBoxes();
}

void FilterHeader::setFilterText(int column, const QString& text) {
    if (column >= 0 && column < boxes_.size()) {
        delays_[column]->stop();
        boxes_[column]->setText(text);
    }
}

void FilterHeader::clearTexts() {
    for (qsizetype column = 0; column < boxes_.size(); ++column) {
        delays_[column]->stop();
        boxes_[column]->clear();
    }
}

void FilterHeader::layoutBoxes() {
    for (qsizetype column = 0; column < boxes_.size(); ++column) {
        QLineEdit* box = boxes_[column];
        const int section = int(column);
        if (section >= titles_->count() || titles_->isSectionHidden(section)) {
            box->hide();
            continue;
        }
        box->setGeometry(titles_->sectionViewportPosition(section), 0,
                         titles_->sectionSize(section), height());
        box->show();
    }
}

} // namespace platform
