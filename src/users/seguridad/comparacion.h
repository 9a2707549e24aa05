#pragma once

#include "common/bitacora.h"
#include "users/seguridad/revision.h"

#include <QList>
#include <QSet>
#include <QString>

class Sesion;

// "Cambios desde la última revisión": every difference between a signed
// state of access and the present one, however it was made, each joined to
// the change log's rows that explain it or marked as made outside the
// console; and the log's chains checked since the sign-off.
namespace seguridad {

inline const QString kSinRegistro = QStringLiteral("sin registro: hecho fuera de la consola");

// A difference between the signed state and the present one.
struct Diferencia {
    QString compania; // empty: the general database or the server
    QString usuario;  // a code or a server account
    QString que;      // "Derecho", "Acceso a compañía", ...
    QString detalle;
    QString antes;
    QString ahora;
    QString clave; // what the log rows that explain it change
    QString valor; // the value they must leave
    QString explicacion;
    bool sinRegistro = true;
};

// Every difference in the scope, in the order: the general database, the
// server's accounts, then company by company; the granted options only
// when `derechos` (the bits of both follow the same catalogue).
QList<Diferencia> diferencias(const Accesos& antes, const Accesos& ahora, const QString& alcance,
                              bool derechos = true);

// A database's log rows after the signed head, with where its chain breaks.
struct LogDe {
    QString compania; // empty: the general database
    QList<bitacora::Fila> filas;
    QSet<qint64> rotas; // rows where the chain breaks: edited, or after a gap
};
// Joins each difference to the last log row that left its present value,
// or marks it "sin registro"; a row where the chain breaks explains
// nothing (it was touched outside the console), and that is said.
void explicar(QList<Diferencia>& lista, const QList<LogDe>& logs);

// The whole comparison: the log rows of every database in scope whose head
// moved since the sign-off (read on connections of their own), the chains'
// breaks and heads rewritten since, and the differences explained.
QList<Diferencia> cambiosDesde(Sesion& sesion, const Firmada& firmada, const Accesos& ahora);

} // namespace seguridad
