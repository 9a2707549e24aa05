#include "users/seguridad/reglas.h"

#include "common/tablaspropias.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "users/catalogo.h"
#include "users/operaciones.h"
#include "users/registro.h"
#include "users/seguridad/consultas.h"

#include <QMap>
#include <QSqlQuery>

using platform::Connection;
using platform::DataSet;

namespace seguridad {

QList<Opciones> Regla::opcionesPorLado() const {
    QList<Opciones> lista;
    for (const QList<OpcionGuardada>& lado : lados) {
        Opciones o;
        for (const OpcionGuardada& g : lado)
            for (int i : opcionesDe(g.modulo, g.numero))
                o.set(size_t(i));
        lista.append(o);
    }
    return lista;
}

namespace {

QList<int> indices(const Opciones& o) {
    QList<int> lista;
    const qsizetype total = catalogo::opciones().size();
    for (qsizetype i = 0; i < total; ++i)
        if (o.test(size_t(i)))
            lista.append(int(i));
    return lista;
}

// A side of a rule, as bits to test and as the list of its options.
struct Lado {
    Opciones opciones;
    QList<int> lista;
};

QList<Lado> ladosDe(const Regla& regla) {
    QList<Lado> lados;
    for (const Opciones& o : regla.opcionesPorLado())
        lados.append({o, indices(o)});
    return lados;
}

// Whether two sides or more of a rule are held.
template <typename Lados, typename Bits>
bool tocaDos(const Lados& lados, const Opciones& tiene, Bits bits) {
    int tocados = 0;
    for (const auto& lado : lados)
        tocados += (bits(lado) & tiene).any() ? 1 : 0;
    return tocados >= 2;
}

// The options held on each side, when two sides or more are held.
std::optional<QList<QList<int>>> rota(const QList<Lado>& lados, const Opciones& tiene) {
    if (!tocaDos(lados, tiene, [](const Lado& l) { return l.opciones; }))
        return std::nullopt;
    QList<QList<int>> porLado;
    for (const Lado& lado : lados) {
        QList<int> tenidas;
        for (int i : lado.lista)
            if (tiene.test(size_t(i)))
                tenidas.append(i);
        porLado.append(tenidas);
    }
    return porLado;
}

} // namespace

QList<Incumplimiento> incumplimientos(const Accesos& accesos, const QList<Regla>& reglas) {
    QList<QList<Lado>> lados;
    for (const Regla& r : reglas)
        lados.append(ladosDe(r));
    QList<Incumplimiento> lista;
    for (const CompaniaAccesos& c : accesos.companias) {
        for (const EnCompania& en : c.usuarios) {
            if (!en.conAcceso())
                continue;
            const Usuario& usuario = accesos.usuarios[en.usuario];
            const Opciones tiene = accesos.puede(en);
            for (qsizetype r = 0; r < reglas.size(); ++r)
                if (const auto porLado = rota(lados[r], tiene))
                    lista.append({int(r), en.codigo, usuario.nombre, c.codigo,
                                  usuario.administrador, *porLado});
        }
    }
    return lista;
}

QList<int> reglasRotas(const QList<Regla>& reglas, const Opciones& opciones) {
    QList<int> lista;
    for (qsizetype r = 0; r < reglas.size(); ++r)
        // Asked at each change in the rights editor: the sides' lists are
        // only built for the text of a broken rule.
        if (tocaDos(reglas[r].opcionesPorLado(), opciones, [](const Opciones& o) { return o; }))
            lista.append(int(r));
    return lista;
}

QString porModulos(const QList<int>& opciones) {
    QMap<int, int> cuenta;
    for (int o : opciones)
        ++cuenta[moduloDe(o)];
    QStringList partes;
    for (auto it = cuenta.cbegin(); it != cuenta.cend(); ++it)
        partes
            << QStringLiteral("%1 %2").arg(catalogo::modulos()[it.key()].nombre()).arg(it.value());
    return partes.join(QStringLiteral(", "));
}

QString textoIncompatible(const QList<Regla>& reglas, const QList<int>& rotas,
                          const Opciones& opciones) {
    if (rotas.isEmpty())
        return {};
    QStringList partes;
    for (int r : rotas) {
        QStringList lados;
        const auto porLado = rota(ladosDe(reglas[r]), opciones);
        for (const QList<int>& lado : porLado.value_or(QList<QList<int>>()))
            if (!lado.isEmpty())
                lados << porModulos(lado);
        partes << QStringLiteral("%1 (%2)").arg(reglas[r].nombre,
                                                lados.join(QStringLiteral(" / ")));
    }
    return QStringLiteral("Incompatible: ") + partes.join(QStringLiteral("; "));
}

bool hayTablasDeReglas(Connection& general) {
    const QStringList faltan = comun::TablasPropias(QStringLiteral("general")).faltan(general);
    return !faltan.contains(QStringLiteral("MANT_REGLAS")) &&
           !faltan.contains(QStringLiteral("MANT_REGLAS_OPCIONES"));
}

QString reglasSinPermiso(const QString& usuario, const QString& error) {
    if (!comun::sinPermiso(error))
        return {};
    return comun::textoSinLectura(
        usuario, QStringLiteral("las reglas de incompatibilidad"),
        {QStringLiteral("MANT_REGLAS"), QStringLiteral("MANT_REGLAS_OPCIONES")},
        {QStringLiteral("la BD general")});
}

QList<Regla> leerReglas(Connection& general) {
    DataSet filas(QStringLiteral("CReglas"), &general);
    filas.setCommandText(QStringLiteral(
        "select r.regla_id, r.nombre, r.descripcion, o.lado, o.modulo, o.opcion "
        "from mant_reglas r left join mant_reglas_opciones o on o.regla_id = r.regla_id "
        "order by r.nombre, r.regla_id, o.lado, o.modulo, o.opcion"));
    filas.open();
    QList<Regla> reglas;
    for (int f = 0; f < filas.rowCount(); ++f) {
        const int id = filas.valueAt(f, 0).toInt();
        if (reglas.isEmpty() || reglas.last().id != id)
            reglas.append({id, filas.textAt(f, 1), filas.textAt(f, 2), {}});
        if (filas.valueAt(f, 3).isNull())
            continue;
        const int lado = filas.valueAt(f, 3).toInt();
        QList<QList<OpcionGuardada>>& lados = reglas.last().lados;
        while (lados.size() < lado)
            lados.append(QList<OpcionGuardada>());
        lados[lado - 1].append({filas.textAt(f, 4), filas.valueAt(f, 5).toInt()});
    }
    return reglas;
}

namespace {

// A stored rule as the change log says it: "Nombre: X. Descripción: Y.
// Lado 1: CAJA 1-3 · BANCOS 3. Lado 2: ..."; empty when there is none.
QString textoRegla(QSqlDatabase& db, int id) {
    QSqlQuery consulta(db);
    usuarios::correr(consulta,
                     QStringLiteral("select r.nombre, r.descripcion, o.lado, o.modulo, o.opcion "
                                    "from mant_reglas r left join mant_reglas_opciones o on "
                                    "o.regla_id = r.regla_id where r.regla_id = ? order by o.lado, "
                                    "o.modulo, o.opcion"),
                     {id});
    QString nombre, descripcion;
    QMap<int, QList<registro::Clave>> lados;
    bool hay = false;
    while (consulta.next()) {
        hay = true;
        nombre = consulta.value(0).toString();
        descripcion = consulta.value(1).toString();
        if (!consulta.value(2).isNull())
            lados[consulta.value(2).toInt()].append(
                {consulta.value(3).toString().trimmed(), consulta.value(4).toInt()});
    }
    if (!hay)
        return {};
    QString texto = QStringLiteral("Nombre: %1. Descripción: %2.").arg(nombre, descripcion);
    for (auto it = lados.cbegin(); it != lados.cend(); ++it)
        texto += QStringLiteral(" Lado %1: %2.").arg(it.key()).arg(registro::textoOpciones(*it));
    return texto;
}

// The rule's row of the log, from what it was to what it is now.
void anotarRegla(QSqlDatabase& db, const bitacora::Autor& autor, const QString& nombre,
                 const QString& antes, const QString& despues) {
    if (antes != despues)
        bitacora::anotar(db, autor, {{registro::kRegla, {}, nombre, antes, despues, {}}});
}

} // namespace

void grabarRegla(Connection& general, Regla& regla, const bitacora::Autor& autor) {
    int id = regla.id;
    usuarios::enUnaTransaccion(
        general, QStringLiteral("No se grabó la regla \"%1\": ").arg(regla.nombre),
        [&](QSqlDatabase& db) {
            // Every attempt starts again from what the database holds.
            id = regla.id;
            QSqlQuery consulta(db);
            const QString antes = id == 0 ? QString() : textoRegla(db, id);
            if (id == 0) {
                usuarios::correr(consulta,
                                 QStringLiteral("select coalesce(max(regla_id), 0) + 1 from "
                                                "mant_reglas"),
                                 {});
                id = consulta.next() ? consulta.value(0).toInt() : 1;
                usuarios::correr(consulta,
                                 QStringLiteral("insert into mant_reglas (regla_id, nombre, "
                                                "descripcion, creada_por, creada_en) values (?, ?, "
                                                "?, ?, current_timestamp)"),
                                 {id, regla.nombre, regla.descripcion, autor.usuario});
            } else {
                usuarios::correr(consulta,
                                 QStringLiteral("update mant_reglas set nombre = ?, descripcion = "
                                                "? where regla_id = ?"),
                                 {regla.nombre, regla.descripcion, id});
                usuarios::correr(consulta,
                                 QStringLiteral("delete from mant_reglas_opciones where regla_id "
                                                "= ?"),
                                 {id});
            }
            for (qsizetype l = 0; l < regla.lados.size(); ++l)
                for (const OpcionGuardada& o : regla.lados[l])
                    usuarios::correr(consulta,
                                     QStringLiteral("insert into mant_reglas_opciones (regla_id, "
                                                    "lado, modulo, opcion) values (?, ?, ?, ?)"),
                                     {id, int(l + 1), o.modulo, o.numero});
            anotarRegla(db, autor, regla.nombre, antes, textoRegla(db, id));
        });
    regla.id = id;
}

void borrarRegla(Connection& general, int id, const bitacora::Autor& autor) {
    usuarios::enUnaTransaccion(
        general, QStringLiteral("No se borró la regla: "), [&](QSqlDatabase& db) {
            QSqlQuery consulta(db);
            const QString antes = textoRegla(db, id);
            usuarios::correr(consulta,
                             QStringLiteral("select nombre from mant_reglas where "
                                            "regla_id = ?"),
                             {id});
            const QString nombre = consulta.next() ? consulta.value(0).toString() : QString();
            usuarios::correr(consulta,
                             QStringLiteral("delete from mant_reglas_opciones where regla_id = ?"),
                             {id});
            usuarios::correr(consulta, QStringLiteral("delete from mant_reglas where regla_id = ?"),
                             {id});
            anotarRegla(db, autor, nombre, antes, {});
        });
}

} // namespace seguridad
