#include "platform/data/columnlimits.h"

#include "platform/ansi.h"
#include "platform/data/dberror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace platform {

TextColumns readTextColumns(QSqlDatabase& db, const QString& table) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Field types 14 and 37 are CHAR and VARCHAR.
    const bool ok =
        query.prepare(QStringLiteral(
            "select trim(rf.rdb$field_name), f.rdb$character_length, "
            "trim(cs.rdb$character_set_name) from rdb$relation_fields rf "
            "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
            "left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
            "where rf.rdb$relation_name = ? and f.rdb$field_type in (14, 37)")) &&
        (query.bindValue(0, table.toUpper()), query.exec());
    if (!ok)
        throw DbError(DbError::Kind::Statement, errorText(query.lastError()));
    TextColumns columns;
    while (query.next())
        columns.insert(query.value(0).toString(),
                       {query.value(1).toInt(), query.value(2).toString()});
    return columns;
}

QList<TextColumn> readProcedureInputs(QSqlDatabase& db, const QString& procedure) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool ok =
        query.prepare(QStringLiteral(
            "select f.rdb$field_type, f.rdb$character_length, "
            "trim(cs.rdb$character_set_name) from rdb$procedure_parameters pp "
            "join rdb$fields f on f.rdb$field_name = pp.rdb$field_source "
            "left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
            "where pp.rdb$procedure_name = ? and pp.rdb$parameter_type = 0 and "
            "pp.rdb$package_name is null order by pp.rdb$parameter_number")) &&
        (query.bindValue(0, procedure), query.exec());
    if (!ok)
        throw DbError(DbError::Kind::Statement, errorText(query.lastError()));
    QList<TextColumn> inputs;
    while (query.next()) {
        const int type = query.value(0).toInt();
        inputs.append(type == 14 || type == 37
                          ? TextColumn{query.value(1).toInt(), query.value(2).toString()}
                          : TextColumn{});
    }
    return inputs;
}

namespace {
// Whether a character set holds a character; sets not known here are
// left to the server.
bool holds(const QString& set, char32_t c) {
    if (set == QLatin1String("WIN1252"))
        return c <= 0xffff && ansiByte(char16_t(c)) >= 0;
    if (set == QLatin1String("ISO8859_1"))
        return c <= 0xff;
    if (set == QLatin1String("ASCII"))
        return c <= 0x7f;
    return true;
}
} // namespace

QString columnRefusal(const QString& label, const QString& value, const TextColumn& column) {
    const QList<uint> characters = value.toUcs4();
    // A text column holds one line: a tab, a bell or a line break pasted
    // into it would be stored unseen.
    for (uint c : characters)
        if (c < 0x20 || c == 0x7f)
            return QStringLiteral("Field '%1' cannot hold the control character %2")
                .arg(label)
                .arg(c, 2, 16, QLatin1Char('0'));
    for (uint c : characters)
        if (!holds(column.characterSet, c))
            return QStringLiteral("Field '%1' cannot hold the character '%2'")
                .arg(label, QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
    if (column.length > 0 && characters.size() > column.length)
        return QStringLiteral("Field '%1' is too long: %2 characters, at most %3")
            .arg(label)
            .arg(characters.size())
            .arg(column.length);
    return {};
}

} // namespace platform
