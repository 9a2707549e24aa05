#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;
class QSqlQuery;

// How the data layer prepares, binds and runs its statements.

namespace platform {

// A query that reads on `db`: forward only, numbers exact.
QSqlQuery readingQuery(const QSqlDatabase& db);
// Prepares `sql` on `query`, binds `params` in their order and executes it;
// false when a step fails (the query's lastError() says why).
bool execWith(QSqlQuery& query, const QString& sql, const QVariantList& params);

// Wraps a text in single quotes, doubling the quotes inside it.
QString quoted(const QString& text);

} // namespace platform
