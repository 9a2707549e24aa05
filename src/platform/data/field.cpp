#include "platform/data/field.h"

namespace platform {

namespace {
QString g_dateFormat = QStringLiteral("dd/MM/yyyy");
QString g_timeFormat = QStringLiteral("HH:mm:ss");
} // namespace

bool FieldDef::isText() const {
    return kind == FieldKind::String || kind == FieldKind::FixedString || kind == FieldKind::Memo;
}

bool FieldDef::isNumber() const {
    return kind == FieldKind::Integer || kind == FieldKind::LargeInt || kind == FieldKind::Float ||
           kind == FieldKind::Numeric;
}

int fieldIndexOf(const QList<FieldDef>& fields, const QString& name) {
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void setFieldDateFormats(const QString& date, const QString& time) {
    g_dateFormat = date;
    g_timeFormat = time;
}

QString fieldDateFormat() {
    return g_dateFormat;
}

QString fieldTimeFormat() {
    return g_timeFormat;
}

} // namespace platform
