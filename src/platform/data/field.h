#pragma once

#include <QList>
#include <QString>

namespace platform {

enum class FieldKind {
    String,      // variable length text
    FixedString, // CHAR(n): right-trimmed when read
    Integer,
    LargeInt,
    Float,
    Numeric, // exact decimal: held as an integer scaled by 10^scale
    Date,
    Time,
    DateTime,
    Blob,
    Memo, // text blob
};

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::String;
    int size = 20; // characters for strings, digits for numerics
    bool required = false;
    QString label;
    bool calculated = false;
    int scale = 0; // decimals of a Numeric field

    QString displayLabel() const { return label.isEmpty() ? name : label; }
    bool isText() const;
    bool isNumber() const;
};

// The place of a field among `fields` by name, ignoring case; -1 when none.
int fieldIndexOf(const QList<FieldDef>& fields, const QString& name);

// Format of dates and times in the texts of fields (the workstation's).
void setFieldDateFormats(const QString& date, const QString& time);
QString fieldDateFormat();
QString fieldTimeFormat();

} // namespace platform
