#pragma once

#include "platform/data/columnstore.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform {

// How the values of one field kind live in a column of a ColumnStore and
// how they read as text: one codec per kind, in place of a switch on the
// kind wherever a value is stored, given, shown or typed.
class FieldCodec {
public:
    // The slot a column keeps its values in.
    enum class Slot { Bytes, Integer, Real };

    virtual ~FieldCodec() = default;
    virtual Slot slot() const = 0;
    // A value (not null) into a row of the column; `padded`: a CHAR value
    // the server padded with blanks.
    virtual void store(ColumnStore::Column& c, int row, const QVariant& v, bool padded) const = 0;
    // A row's value (not null) as the data set gives it: a Numeric as its
    // exact decimal text, dates and times as QDate, QTime, QDateTime.
    virtual QVariant value(const ColumnStore::Column& c, int row) const = 0;
    // A row's value (not null) as a cell shows it.
    virtual QString text(const ColumnStore::Column& c, int row) const = 0;
    // A row's value (not null) as a number: a date as its Julian day, a
    // timestamp as days and the fraction of the day, a time as
    // milliseconds; 0 for texts.
    virtual double number(const ColumnStore::Column&, int) const { return 0; }
    // A value held outside the store (a row being edited) as a cell shows it.
    virtual QString textOf(const QVariant& v, int /*scale*/) const { return v.toString(); }
    // A typed text (not blank; `trimmed` without its blanks) as a value of
    // the kind; `ok` false when it is not one.
    virtual QVariant parse(const QString& trimmed, const QString& typed, bool& ok) const;
};

const FieldCodec& codecFor(FieldKind kind);

// Typed text into a field's value: blank is null (a text field keeps it);
// a text that is not a value of the field throws DbError.
QVariant fieldValueFromText(const FieldDef& field, const QString& text);

// The text without the blanks at its end (a CHAR value as the server pads it).
QString withoutTrailingBlanks(const QString& text);

// A timestamp as the wall-clock time it shows, in milliseconds from the
// start of the Julian calendar: ordered like the times themselves and free
// of any time-zone lookup, which is slow and needless for a stored value.
qint64 toStamp(const QDateTime& dt);
QDateTime fromStamp(qint64 stamp);

} // namespace platform
