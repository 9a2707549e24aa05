#include "platform/data/statement.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace platform {

QSqlQuery readingQuery(const QSqlDatabase& db) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return query;
}

bool execWith(QSqlQuery& query, const QString& sql, const QVariantList& params) {
    const bool prepared = query.prepare(sql);
    for (const QVariant& p : params)
        query.addBindValue(p);
    return prepared && query.exec();
}

QString quoted(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

} // namespace platform
