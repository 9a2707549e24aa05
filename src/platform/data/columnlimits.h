#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace platform {

// A text column as the server defines it: how many characters it holds and
// its character set.
struct TextColumn {
    int length = 0;
    QString characterSet;
};
// The CHAR and VARCHAR columns of a table, by name in upper case.
using TextColumns = QHash<QString, TextColumn>;

// Reads a table's text columns from the server's catalogue; throws DbError.
TextColumns readTextColumns(QSqlDatabase& db, const QString& table);

// The input parameters of a stored procedure (its name as the catalogue
// keeps it), in order; one that is not a text has length 0 and no
// character set. Throws DbError.
QList<TextColumn> readProcedureInputs(QSqlDatabase& db, const QString& procedure);

// Why `value` cannot be stored in `column`, as a data-layer text naming
// the field by `label`: "Field 'label' cannot hold the character 'c'" or
// "Field 'label' is too long: N characters, at most M". Empty when it can.
// Told before sending, so that no change is half-written and the server's
// own texts ("Cannot transliterate", "string right truncation") are not
// what people read.
QString columnRefusal(const QString& label, const QString& value, const TextColumn& column);

} // namespace platform
