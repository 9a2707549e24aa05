/*
 * Turns an access state into a text snapshot with a SHA-256 fingerprint, reads such a snapshot
 * back into an Accesos, and stores and reads the signed reviews that hold it. The snapshot has one
 * GENERAL text (users, grants in scope, server accounts, log head) and one text per company in
 * scope (log head, read error, user rows with rights as base-64 bits). firmar builds the snapshot
 * first, then inserts the review row, one row per company, the seal from sello.cpp and the
 * change-log row in one transaction. ultimaFirmada finds the latest review covering a scope and
 * rebuilds its state through leerInstantanea. Rights are bits in catalogue order, so each review
 * also stores huellaCatalogo to show which order its bits follow.
 */
#include "users/seguridad/revision.h"

#include "common/cadena.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/transaction.h"
#include "session/sesion.h"
#include "users/catalogo.h"
#include "users/operaciones.h"
#include "users/seguridad/sello.h"

#include <QCryptographicHash>
#include <QMap>
#include <QSqlQuery>

using platform::Connection;
using platform::DataSet;

namespace seguridad {

// An empty scope covers every company; otherwise only the exact code matches. For example, "" with
// "01" is true, and "01" with "02" is false.
bool enAlcance(const QString& alcance, const QString& compania) {
    return alcance.isEmpty() || alcance == compania;
}

// Computed once per process by the static local's initializer: one line "module number" per
// option, in catalogue order. Adding, removing or reordering options changes it, and the stored
// bits of older reviews then no longer line up.
QString huellaCatalogo() {
    static const QString huella = [] {
        QCryptographicHash sha(QCryptographicHash::Sha256);
        for (const catalogo::Opcion& o : catalogo::opciones())
            sha.addData(QStringLiteral("%1 %2\n").arg(o.modulo).arg(o.numero).toUtf8());
        return QString::fromLatin1(sha.result().toHex());
    }();
    return huella;
}

// ---------------------------------------------------------------- the snapshot

namespace {

// A snapshot is lines of fields separated by tabs; a tab, a line end or a
// backslash inside a value is written as \t, \n or \\.
QString escapar(QString texto) {
    // Backslashes must be doubled first; done later, the backslashes just added for tabs and line
    // ends would be doubled too.
    texto.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    texto.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    texto.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return texto;
}

// Without a backslash the text is returned unchanged. Otherwise "\t" becomes a tab, "\n" a line
// end, and a backslash before any other character yields that character, so "\\" gives one
// backslash; a lone backslash at the very end is kept.
QString desescapar(const QString& texto) {
    if (!texto.contains(QLatin1Char('\\')))
        return texto;
    QString limpio;
    limpio.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] != QLatin1Char('\\') || i + 1 == texto.size()) {
            limpio += texto[i];
            continue;
        }
        const QChar c = texto[++i];
        limpio += c == QLatin1Char('t') ? QChar('\t') : c == QLatin1Char('n') ? QChar('\n') : c;
    }
    return limpio;
}

const QString kSi = QStringLiteral("S");
const QString kNo = QStringLiteral("N");
// Flags are written as S or N; readers compare against kSi, so anything other than S reads as
// false.
QString sn(bool si) {
    return si ? kSi : kNo;
}

// Escaping each field keeps tabs as the only field separators and line ends as the only line
// separators, which is what lineas() splits on.
QString linea(const QStringList& campos) {
    QStringList escapados;
    for (const QString& c : campos)
        escapados << escapar(c);
    return escapados.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

// The log's chain head: whether there is one, its row id and its hash.
QString lineaCabeza(const bitacora::Cabeza& c) {
    return linea({QStringLiteral("H"), sn(c.hay), QString::number(c.id), c.hash});
}

// Missing fields give false, 0 and an empty hash through value(), so a short H line does not
// throw.
bitacora::Cabeza cabezaDe(const QStringList& campos) {
    return {campos.value(1) == kSi, campos.value(2).toLongLong(), campos.value(3)};
}

// The granted options of the catalogue as bytes in base 64 (empty: none).
QByteArray bits(const Opciones& opciones) {
    // No rights gives an empty string rather than a block of zero bytes.
    if (opciones.none())
        return {};
    // Option i of the catalogue is bit i % 8 of byte i / 8. For example, with 12 options and
    // options 0 and 9 granted, there are 2 bytes: byte 0 is 0x01 and byte 1 is 0x02.
    const qsizetype n = catalogo::opciones().size();
    QByteArray bytes((n + 7) / 8, '\0');
    for (qsizetype i = 0; i < n; ++i)
        if (opciones.test(size_t(i)))
            bytes[i / 8] = char(bytes[i / 8] | (1 << (i % 8)));
    return bytes.toBase64();
}

// The reverse of bits(): reads every bit of the decoded bytes but never past kMaxOpciones. Bits
// beyond the current catalogue are still set, and an empty string gives no options.
Opciones opciones(const QString& base64) {
    Opciones o;
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    for (qsizetype i = 0; i < bytes.size() * 8 && i < kMaxOpciones; ++i)
        if (bytes[i / 8] & (1 << (i % 8)))
            o.set(size_t(i));
    return o;
}

// Users follow the state's own order; grants are sorted by user and then by company and filtered
// by scope; accounts are sorted by name. Because of the sorting, the same state gives the same
// text and so the same fingerprint.
QByteArray textoGeneral(const Accesos& estado, const QString& alcance) {
    QString texto;
    for (const Usuario& u : estado.usuarios)
        texto += linea({QStringLiteral("U"), u.codigo, sn(u.administrador), u.nombre});
    QStringList codigos = estado.concedidas.keys();
    codigos.sort();
    for (const QString& codigo : codigos) {
        QStringList companias(estado.concedidas[codigo].cbegin(), estado.concedidas[codigo].cend());
        companias.sort();
        for (const QString& cia : companias)
            if (enAlcance(alcance, cia))
                texto += linea({QStringLiteral("G"), codigo, cia});
    }
    if (estado.cuentas.leidas) {
        QStringList cuentas(estado.cuentas.nombres.cbegin(), estado.cuentas.nombres.cend());
        cuentas.sort();
        for (const QString& c : cuentas)
            texto += linea(QStringList{QStringLiteral("C"), c} +
                           estado.cuentas.poderes.value(c).split(QLatin1Char('\t')));
    } else {
        // When the accounts could not be read, only the reason is stored, and reading back sets
        // cuentas.leidas to false.
        texto += linea({QStringLiteral("X"), estado.cuentas.motivo});
    }
    texto += lineaCabeza(estado.cabeza);
    return texto.toUtf8();
}

QByteArray textoCompania(const CompaniaAccesos& c) {
    // The head comes first and the E line only when the company was not read. Rows are sorted
    // through pointers, so the company's own list keeps its order.
    QString texto = lineaCabeza(c.cabeza);
    if (!c.leida())
        texto += linea({QStringLiteral("E"), c.error});
    QList<const EnCompania*> orden;
    for (const EnCompania& en : c.usuarios)
        orden << &en;
    std::sort(orden.begin(), orden.end(),
              [](const EnCompania* a, const EnCompania* b) { return a->codigo < b->codigo; });
    for (const EnCompania* en : orden)
        texto += linea({QStringLiteral("R"), en->codigo, sn(en->concedida), sn(en->fila),
                        QString::number(en->sucursal), QString::fromLatin1(bits(en->derechos))});
    return texto.toUtf8();
}

QList<QStringList> lineas(const QByteArray& texto) {
    QList<QStringList> filas;
    // SkipEmptyParts drops the empty piece after the last line end. Fields are unescaped only
    // after splitting on tabs, which is why escaping must hide tabs.
    for (const QString& l : QString::fromUtf8(texto).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList campos = l.split(QLatin1Char('\t'));
        for (QString& c : campos)
            c = desescapar(c);
        filas.append(campos);
    }
    return filas;
}

} // namespace

// Each company's text is hashed with its code and a line end in front, so the same rows under
// another company change the fingerprint. Companies outside the scope are neither stored nor
// hashed.
Instantanea instantanea(const Accesos& estado, const QString& alcance) {
    Instantanea i;
    QCryptographicHash sha(QCryptographicHash::Sha256);
    i.general = textoGeneral(estado, alcance);
    sha.addData(i.general);
    for (const CompaniaAccesos& c : estado.companias) {
        if (!enAlcance(alcance, c.codigo))
            continue;
        i.companias.append({c.codigo, textoCompania(c)});
        sha.addData(c.codigo.toUtf8() + '\n' + i.companias.last().second);
    }
    i.huella = QString::fromLatin1(sha.result().toHex());
    return i;
}

Accesos leerInstantanea(const QByteArray& general,
                        const QList<QPair<QString, QByteArray>>& companias) {
    Accesos estado;
    // Accounts count as read unless an X line says otherwise. Line kinds not listed below are
    // ignored.
    estado.cuentas.leidas = true;
    for (const QStringList& campos : lineas(general)) {
        const QString& clase = campos[0];
        if (clase == QLatin1String("U")) {
            // porCodigo maps each user code to its index in usuarios, so that R lines below can
            // find their user.
            estado.porCodigo.insert(campos.value(1), int(estado.usuarios.size()));
            // A U line is code, administrator flag, name; the struct takes code, name,
            // administrator.
            estado.usuarios.append({campos.value(1), campos.value(3), campos.value(2) == kSi});
        } else if (clase == QLatin1String("G")) {
            estado.concedidas[campos.value(1)].insert(campos.value(2));
        } else if (clase == QLatin1String("C")) {
            estado.cuentas.nombres.insert(campos.value(1));
            // Only the three fields after the name are kept as powers, and only when all three are
            // present.
            if (campos.size() >= 5)
                estado.cuentas.poderes.insert(campos.value(1),
                                              campos.mid(2, 3).join(QLatin1Char('\t')));
        } else if (clase == QLatin1String("X")) {
            estado.cuentas.leidas = false;
            estado.cuentas.motivo = campos.value(1);
        } else if (clase == QLatin1String("H")) {
            estado.cabeza = cabezaDe(campos);
        }
    }
    for (const auto& [codigo, texto] : companias) {
        CompaniaAccesos c;
        c.codigo = codigo;
        for (const QStringList& campos : lineas(texto)) {
            const QString& clase = campos[0];
            if (clase == QLatin1String("H")) {
                c.cabeza = cabezaDe(campos);
            } else if (clase == QLatin1String("E")) {
                c.error = campos.value(1);
            } else if (clase == QLatin1String("R")) {
                EnCompania en;
                en.codigo = campos.value(1);
                // A row whose code has no U line gets user -1.
                en.usuario = estado.porCodigo.value(en.codigo, -1);
                en.concedida = campos.value(2) == kSi;
                en.fila = campos.value(3) == kSi;
                en.sucursal = campos.value(4).toInt();
                en.derechos = opciones(campos.value(5));
                c.usuarios.append(en);
            }
        }
        estado.companias.append(c);
    }
    return estado;
}

// ---------------------------------------------------------------- storing and reading

namespace {

QString textoAlcance(const QString& alcance) {
    return alcance.isEmpty() ? QStringLiteral("todas las compañías")
                             : QStringLiteral("compañía %1").arg(alcance);
}

// The general head's id is always listed; a company is listed only when it is in scope and has a
// head. For example: "general 15, 01 7".
QString textoCabezas(const Accesos& estado, const QString& alcance) {
    QStringList partes{QStringLiteral("general %1").arg(estado.cabeza.id)};
    for (const CompaniaAccesos& c : estado.companias)
        if (enAlcance(alcance, c.codigo) && c.cabeza.hay)
            partes << QStringLiteral("%1 %2").arg(c.codigo).arg(c.cabeza.id);
    return partes.join(QStringLiteral(", "));
}

// With no head, both columns are stored as null rather than 0 or an empty text.
QVariant cabezaId(const bitacora::Cabeza& c) {
    return c.hay ? QVariant(c.id) : QVariant();
}
QVariant cabezaHash(const bitacora::Cabeza& c) {
    return c.hay ? QVariant(c.hash) : QVariant();
}

} // namespace

int firmar(Connection& general, const bitacora::Autor& autor, const Accesos& estado,
           const QString& alcance, const QString& nota, QString* sello) {
    // The snapshot is taken before the transaction, so the fingerprint, the stored texts and the
    // log row all describe the same state.
    const Instantanea foto = instantanea(estado, alcance);
    int id = 0;
    QString sellada;
    usuarios::enUnaTransaccion(
        general, QStringLiteral("No se firmó la revisión: "), [&](QSqlDatabase& db) {
            QSqlQuery consulta(db);
            usuarios::correr(consulta,
                             QStringLiteral("select coalesce(max(revi_id), 0) + 1 from "
                                            "mant_revisiones"),
                             {});
            // The new number is the highest plus one, read inside the transaction; an empty table
            // gives 1. sellar relies on it being above every earlier review.
            id = consulta.next() ? consulta.value(0).toInt() : 1;
            usuarios::correr(
                consulta,
                QStringLiteral("insert into mant_revisiones (revi_id, fecha, leido, revisor, "
                               "estacion, alcance, nota, catalogo, cabeza_id, cabeza_hash, "
                               "cuentas, huella, general) values (?, current_timestamp, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, estado.leido, autor.usuario, autor.estacion,
                 alcance.isEmpty() ? QVariant() : QVariant(alcance), nota, huellaCatalogo(),
                 cabezaId(estado.cabeza), cabezaHash(estado.cabeza),
                 estado.cuentas.leidas ? QVariant() : QVariant(estado.cuentas.motivo.left(500)),
                 foto.huella, foto.general});
            // Every snapshot company comes from estado.companias, so the search by code always
            // finds the CompaniaAccesos that supplies its error and head.
            for (qsizetype i = 0; i < foto.companias.size(); ++i) {
                const CompaniaAccesos* c = nullptr;
                for (const CompaniaAccesos& x : estado.companias)
                    if (x.codigo == foto.companias[i].first)
                        c = &x;
                usuarios::correr(
                    consulta,
                    QStringLiteral("insert into mant_revision_companias (revi_id, "
                                   "compania, error, cabeza_id, cabeza_hash, accesos) "
                                   "values (?, ?, ?, ?, ?, ?)"),
                    {id, c->codigo, c->leida() ? QVariant() : QVariant(c->error.left(500)),
                     cabezaId(c->cabeza), cabezaHash(c->cabeza), foto.companias[i].second});
            }
            // The seal is taken after the rows above are inserted in the same transaction, so it
            // covers them. The log text carries "; sello <seal>", which sello.cpp's sellada()
            // searches for.
            sellada = sellar(db, id);
            bitacora::anotar(db, autor,
                             {{kRevisionFirmada,
                               {},
                               QStringLiteral("revisión %1").arg(id),
                               {},
                               QStringLiteral("%1; huella %2; cabezas de la bitácora: %3; sello %4")
                                   .arg(textoAlcance(alcance), foto.huella,
                                        textoCabezas(estado, alcance), sellada),
                               alcance}});
        });
    // The seal is handed out only after the transaction has returned; if it throws, nothing is
    // written to *sello.
    if (sello)
        *sello = sellada;
    return id;
}

namespace {

// Column order matters: revisionDe reads columns 0 to 7, and ultimaFirmada reads 8 (catalogue) and
// 9 (general text).
const QString kColumnas = QStringLiteral(
    "revi_id, fecha, leido, revisor, estacion, alcance, nota, huella, catalogo, general");

Revision revisionDe(const DataSet& d, int r) {
    return {d.valueAt(r, 0).toInt(),
            d.valueAt(r, 1).toDateTime(),
            d.valueAt(r, 2).toDateTime(),
            d.textAt(r, 3),
            d.textAt(r, 4),
            d.textAt(r, 5).trimmed(),
            d.textAt(r, 6),
            d.textAt(r, 7)};
}

bool hayRevisiones(Connection& general) {
    DataSet hay(QStringLiteral("CRevisiones"), &general);
    hay.setCommandText(QStringLiteral("select count(*) from rdb$relations where "
                                      "rdb$relation_name in ('MANT_REVISIONES', "
                                      "'MANT_REVISION_COMPANIAS')"));
    hay.open();
    // Both tables must exist; with only one of them, the state is treated as having no reviews.
    return hay.valueAt(0, 0).toInt() == 2;
}

} // namespace

QList<Revision> revisiones(Connection& general) {
    if (!hayRevisiones(general))
        return {};
    DataSet d(QStringLiteral("CRevisiones"), &general);
    // The first eight columns are in kColumnas' order, which revisionDe reads by position.
    d.setCommandText(QStringLiteral("select revi_id, fecha, leido, revisor, estacion, alcance, "
                                    "nota, huella from mant_revisiones order by revi_id desc"));
    d.open();
    QList<Revision> lista;
    for (int r = 0; r < d.rowCount(); ++r)
        lista.append(revisionDe(d, r));
    return lista;
}

std::optional<Firmada> ultimaFirmada(Connection& general, const QString& alcance) {
    if (!hayRevisiones(general))
        return std::nullopt;
    DataSet d(QStringLiteral("CRevisiones"), &general);
    // coalesce(alcance, '') matches all-company reviews and reviews of exactly this company; for
    // an empty scope, only all-company reviews match.
    d.setCommandText(QStringLiteral("select first 1 ") + kColumnas +
                         QStringLiteral(" from mant_revisiones where coalesce(alcance, '') in "
                                        "('', ?) order by revi_id desc"),
                     {alcance});
    d.open();
    if (d.isEmpty())
        return std::nullopt;
    Firmada firmada;
    firmada.revision = revisionDe(d, 0);
    firmada.catalogo = d.textAt(0, 8);
    // Named general2 so that it does not hide the connection parameter, which is still used below.
    const QByteArray general2 = d.valueAt(0, 9).toByteArray();
    DataSet c(QStringLiteral("CRevisionCompanias"), &general);
    c.setCommandText(QStringLiteral("select compania, accesos from mant_revision_companias where "
                                    "revi_id = ? order by compania"),
                     {firmada.revision.id});
    c.open();
    QList<QPair<QString, QByteArray>> companias;
    for (int r = 0; r < c.rowCount(); ++r)
        if (enAlcance(alcance, c.textAt(r, 0).trimmed()))
            companias.append({c.textAt(r, 0).trimmed(), c.valueAt(r, 1).toByteArray()});
    firmada.estado = leerInstantanea(general2, companias);
    return firmada;
}

} // namespace seguridad
