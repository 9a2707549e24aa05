#include "users/seguridad/accesos.h"

#include "common/tablaspropias.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "users/catalogo.h"
#include "users/seguridad/indiceconcedidos.h"

#include <QRegularExpression>

namespace seguridad {

namespace {

using Clave = QPair<QString, int>;

// The options of each stored module and number, built once.
const QHash<Clave, QList<int>>& indice() {
    static const QHash<Clave, QList<int>> porNumero = [] {
        QHash<Clave, QList<int>> h;
        const QList<catalogo::Opcion>& opciones = catalogo::opciones();
        Q_ASSERT(opciones.size() <= kMaxOpciones);
        for (qsizetype i = 0; i < opciones.size(); ++i)
            h[{opciones[i].modulo, opciones[i].numero}].append(int(i));
        return h;
    }();
    return porNumero;
}

Opciones todas() {
    Opciones o;
    for (qsizetype i = 0; i < catalogo::opciones().size(); ++i)
        o.set(size_t(i));
    return o;
}

std::unique_ptr<platform::DataSet> leer(platform::Connection& conexion, const QString& sql) {
    auto datos = std::make_unique<platform::DataSet>(QStringLiteral("CSeguridad"), &conexion);
    datos->setCommandText(sql);
    datos->open();
    return datos;
}

} // namespace

QList<int> opcionesDe(const QString& modulo, int numero) {
    return indice().value({modulo, numero});
}

bool Accesos::puede(const EnCompania& en, int opcion) const {
    if (!en.conAcceso())
        return false;
    return usuarios[en.usuario].administrador || en.derechos.test(size_t(opcion));
}

Opciones Accesos::puede(const EnCompania& en) const {
    if (!en.conAcceso())
        return {};
    static const Opciones cada = todas();
    return usuarios[en.usuario].administrador ? cada : en.derechos;
}

qint64 Accesos::memoria() const {
    qint64 bytes = 0;
    for (const CompaniaAccesos& c : companias)
        bytes += c.usuarios.size() * qint64(sizeof(EnCompania));
    return bytes;
}

QString Accesos::sinPermisos() const {
    QStringList donde;
    if (cabezaSinPermiso)
        donde << QStringLiteral("la BD general");
    for (const CompaniaAccesos& c : companias)
        if (c.cabezaSinPermiso)
            donde << c.codigo;
    if (donde.isEmpty())
        return {};
    return comun::textoSinLectura(usuario, QStringLiteral("la bitácora de cambios"),
                                  {bitacora::kCabeza}, donde);
}

bitacora::Cabeza leerCabezaSiPuede(platform::Connection& conexion, bool& sinPermiso) {
    try {
        return bitacora::leerCabeza(conexion);
    } catch (const platform::DbError& error) {
        if (!comun::sinPermiso(error.text()))
            throw;
        sinPermiso = true;
        return {true, 0, {}};
    }
}

Accesos leerGeneral(platform::Connection& general, const QString& usuario) {
    Accesos accesos;
    accesos.leido = QDateTime::currentDateTime();
    accesos.usuario = usuario;
    accesos.cabeza = leerCabezaSiPuede(general, accesos.cabezaSinPermiso);
    accesos.cuentas = usuarios::leerCuentasServidor(general, usuario);
    const auto usuarios = leer(general, QStringLiteral("select usua_cod, usua_nombre, usua_admin "
                                                       "from usuario order by usua_cod"));
    for (int r = 0; r < usuarios->rowCount(); ++r) {
        accesos.porCodigo.insert(usuarios->textAt(r, 0), int(accesos.usuarios.size()));
        accesos.usuarios.append({usuarios->textAt(r, 0), usuarios->textAt(r, 1),
                                 usuarios->textAt(r, 2).trimmed() == QLatin1String("S")});
    }
    const auto concedidas =
        leer(general, QStringLiteral("select usua_cod, comp_cod from compania_usuario"));
    for (int r = 0; r < concedidas->rowCount(); ++r)
        accesos.concedidas[concedidas->textAt(r, 0)].insert(concedidas->textAt(r, 1).trimmed());
    const auto companias = leer(
        general, QStringLiteral("select comp_cod, com_nombre from compania order by comp_cod"));
    for (int r = 0; r < companias->rowCount(); ++r)
        accesos.companias.append(
            {companias->textAt(r, 0).trimmed(), companias->textAt(r, 1), {}, {}});
    return accesos;
}

namespace {

// The user of a code in the company, added on first sight.
EnCompania& enCompania(const Accesos& accesos, CompaniaAccesos& compania,
                       QHash<QString, int>& vistos, const QString& codigo) {
    const auto visto = vistos.constFind(codigo);
    if (visto != vistos.constEnd())
        return compania.usuarios[*visto];
    EnCompania en;
    en.codigo = codigo;
    en.usuario = accesos.porCodigo.value(codigo, -1);
    en.concedida = accesos.concedidas.value(codigo).contains(compania.codigo);
    vistos.insert(codigo, int(compania.usuarios.size()));
    compania.usuarios.append(en);
    return compania.usuarios.last();
}

void conceder(EnCompania& en, const QString& modulo, int numero) {
    for (int opcion : opcionesDe(modulo, numero))
        en.derechos.set(size_t(opcion));
}

} // namespace

void completarCompania(const Accesos& accesos, CompaniaAccesos& compania,
                       const QList<FilaCompania>& filas) {
    QHash<QString, int> vistos;
    // Codes granted the company appear even without a row there.
    for (auto it = accesos.concedidas.cbegin(); it != accesos.concedidas.cend(); ++it)
        if (it.value().contains(compania.codigo))
            enCompania(accesos, compania, vistos, it.key());
    // Rows read one by one ('R'): the first row of a module and number decides.
    QSet<QPair<QString, QPair<QString, int>>> decididas;
    for (const FilaCompania& f : filas) {
        EnCompania& en = enCompania(accesos, compania, vistos, f.codigo);
        if (f.clase == 'U') {
            en.fila = true;
            en.sucursal = f.numero;
        } else if (f.clase == 'D') {
            for (int bit = 0; bit < 64; ++bit)
                if (f.bits & (quint64(1) << bit))
                    conceder(en, f.modulo, f.numero * 64 + bit);
        } else if (f.clase == 'R') {
            if (decididas.contains({f.codigo, {f.modulo, f.numero}}))
                continue;
            decididas.insert({f.codigo, {f.modulo, f.numero}});
            if (f.bits)
                conceder(en, f.modulo, f.numero);
        }
    }
    // Codes that only have rows denying everything add nothing to show.
    compania.usuarios.removeIf(
        [](const EnCompania& en) { return !en.concedida && !en.fila && en.derechos.none(); });
}

QString sentenciaIndice() {
    static const QString columnas = QStringLiteral(
        "select (select count(*) from rdb$indices i "
        "join rdb$index_segments s0 on s0.rdb$index_name = i.rdb$index_name "
        "and s0.rdb$field_position = 0 and s0.rdb$field_name = 'USER_COD' "
        "join rdb$index_segments s1 on s1.rdb$index_name = i.rdb$index_name "
        "and s1.rdb$field_position = 1 and s1.rdb$field_name = 'ACUS_MODULO' "
        "where i.rdb$relation_name = 'ACCESO_USUARIO' and coalesce(i.rdb$index_inactive, 0) = 0 "
        "and coalesce(i.rdb$index_type, 0) = 0), "
        "(select trim(cs.rdb$character_set_name) from rdb$relation_fields rf "
        "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
        "where rf.rdb$relation_name = 'ACCESO_USUARIO' and rf.rdb$field_name = 'ACUS_SI'), ");
    return columnas + cuentaIndiceConcedidos() + QStringLiteral(" from rdb$database");
}

QString sentenciaCompania(bool conIndice, const QString& juego) {
    // One round trip: the users' rows ('U', the branch as the number), then
    // the rights. The scan of the rights table is the server's work: the
    // literal is given in the column's character set, so that no value is
    // converted to compare it (a third less time than a plain 'S').
    static const QRegularExpression nombre(QStringLiteral("^[A-Z0-9_]+$"));
    const QString si = nombre.match(juego).hasMatch() && juego != QLatin1String("NONE")
                           ? QStringLiteral("_%1 'S'").arg(juego)
                           : QStringLiteral("'S'");
    static const QString usuarios =
        QStringLiteral("SELECT 'U' AS CLASE, USER_COD AS CODIGO, '' AS MODULO, SUCU_ID AS NUMERO, "
                       "CAST(0 AS BIGINT) AS BITS FROM USUARIO\nUNION ALL\n");
    // With the index: only the granted rows that are the first of their
    // option, the one a look-up of the option meets first (the rights
    // editor reads them so), found through the index: a tenth of the rows.
    // They go packed, 64 options of a module to a row ('D': the number
    // divided by 64, a bit per remainder): the sending and the reading of
    // a row per right cost as much as the scan.
    const QString primeras =
        QStringLiteral(
            "SELECT 'D', A.USER_COD, A.ACUS_MODULO, BIN_SHR(A.ACUS_OPCION, 6),\n"
            "  CAST(SUM(BIN_SHL(CAST(1 AS BIGINT), BIN_AND(A.ACUS_OPCION, 63))) AS BIGINT)\n"
            "FROM ACCESO_USUARIO A\n"
            "WHERE A.ACUS_SI = %1 AND A.RDB$DB_KEY = (SELECT FIRST 1 B.RDB$DB_KEY\n"
            "  FROM ACCESO_USUARIO B WHERE B.USER_COD = A.USER_COD\n"
            "  AND B.ACUS_MODULO = A.ACUS_MODULO AND B.ACUS_OPCION = A.ACUS_OPCION)\n"
            "GROUP BY A.USER_COD, A.ACUS_MODULO, BIN_SHR(A.ACUS_OPCION, 6)")
            .arg(si);
    // Without it, every row in stored order ('R', the bits 1 for an "S").
    const QString todas = QStringLiteral("SELECT 'R', USER_COD, ACUS_MODULO, ACUS_OPCION, "
                                         "IIF(ACUS_SI = %1, 1, 0) FROM ACCESO_USUARIO")
                              .arg(si);
    return usuarios + (conIndice ? primeras : todas);
}

} // namespace seguridad
