#include "users/registro.h"

#include "platform/data/dataset.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using bitacora::Entrada;
using platform::RowChange;
using usuarios::Derecho;

namespace registro {

QString textoAcceso(bool acceso) {
    return acceso ? QStringLiteral("con acceso") : QStringLiteral("sin acceso");
}

// ---------------------------------------------------------------- rights

namespace {
const QString kEntreModulos = QStringLiteral(" · ");
} // namespace

QString textoOpciones(const QList<Clave>& opciones) {
    // Modules in the order they first appear, numbers sorted within each.
    QStringList orden;
    QHash<QString, QList<int>> numeros;
    for (const Clave& c : opciones) {
        if (!numeros.contains(c.first))
            orden << c.first;
        numeros[c.first].append(c.second);
    }
    QStringList modulos;
    for (const QString& modulo : orden) {
        QList<int>& lista = numeros[modulo];
        std::sort(lista.begin(), lista.end());
        QStringList tramos;
        for (qsizetype i = 0; i < lista.size();) {
            qsizetype fin = i;
            while (fin + 1 < lista.size() && lista[fin + 1] == lista[fin] + 1)
                ++fin;
            tramos << (fin == i ? QString::number(lista[i])
                                : QStringLiteral("%1-%2").arg(lista[i]).arg(lista[fin]));
            i = fin + 1;
        }
        modulos << modulo + QLatin1Char(' ') + tramos.join(QStringLiteral(", "));
    }
    return modulos.join(kEntreModulos);
}

QList<Clave> opcionesDeTexto(const QString& texto) {
    QList<Clave> opciones;
    for (const QString& parte : texto.split(kEntreModulos, Qt::SkipEmptyParts)) {
        // The module is every word before the first number.
        static const QRegularExpression forma(QStringLiteral("^(.*?) (\\d.*)$"));
        const QRegularExpressionMatch m = forma.match(parte.trimmed());
        if (!m.hasMatch())
            continue;
        const QString modulo = m.captured(1);
        for (const QString& tramo : m.captured(2).split(QStringLiteral(", "))) {
            const QStringList extremos = tramo.split(QLatin1Char('-'));
            const int desde = extremos.value(0).toInt();
            const int hasta = extremos.size() > 1 ? extremos[1].toInt() : desde;
            for (int n = desde; n <= hasta && n - desde < 1000; ++n)
                opciones.append({modulo, n});
        }
    }
    return opciones;
}

namespace {
const QString kConcede = QStringLiteral("concede ");
const QString kRetira = QStringLiteral("retira ");
const QString kSeparador = QStringLiteral("; ");

// The state of each option, its first entry deciding, in the order seen.
QList<QPair<Clave, bool>> porClave(const QList<Derecho>& derechos) {
    QList<QPair<Clave, bool>> lista;
    QSet<Clave> vistas;
    for (const Derecho& d : derechos) {
        const Clave c{d.modulo, d.opcion};
        if (vistas.contains(c))
            continue;
        vistas.insert(c);
        lista.append({c, d.concedido});
    }
    return lista;
}

int concedidas(const QList<QPair<Clave, bool>>& estados) {
    int n = 0;
    for (const auto& e : estados)
        n += e.second ? 1 : 0;
    return n;
}
} // namespace

CambioDerechos cambioDeTexto(const QString& despues) {
    CambioDerechos cambio;
    for (const QString& parte : despues.split(kSeparador)) {
        if (parte.startsWith(kConcede))
            cambio.concede = opcionesDeTexto(parte.mid(kConcede.size()));
        else if (parte.startsWith(kRetira))
            cambio.retira = opcionesDeTexto(parte.mid(kRetira.size()));
    }
    return cambio;
}

std::optional<Entrada> entradaDerechos(const QString& usuario, const QString& objeto,
                                       const QList<Derecho>& antes, const QList<Derecho>& despues) {
    const QList<QPair<Clave, bool>> viejos = porClave(antes);
    const QList<QPair<Clave, bool>> nuevos = porClave(despues);
    QHash<Clave, bool> tenia;
    for (const auto& v : viejos)
        tenia.insert(v.first, v.second);
    QHash<Clave, bool> tiene;
    for (const auto& n : nuevos)
        tiene.insert(n.first, n.second);
    CambioDerechos cambio;
    for (const auto& n : nuevos)
        if (n.second && !tenia.value(n.first))
            cambio.concede.append(n.first);
    for (const auto& v : viejos)
        if (v.second && !tiene.value(v.first))
            cambio.retira.append(v.first);
    if (cambio.concede.isEmpty() && cambio.retira.isEmpty())
        return std::nullopt;
    QStringList despuesTexto{QStringLiteral("%1 concedidas").arg(concedidas(nuevos))};
    if (!cambio.concede.isEmpty())
        despuesTexto << kConcede + textoOpciones(cambio.concede);
    if (!cambio.retira.isEmpty())
        despuesTexto << kRetira + textoOpciones(cambio.retira);
    return Entrada{kDerechos,
                   usuario,
                   objeto,
                   QStringLiteral("%1 concedidas").arg(concedidas(viejos)),
                   despuesTexto.join(kSeparador),
                   {}};
}

namespace {
void correr(QSqlQuery& consulta, const QString& sql, const QVariantList& valores) {
    usuarios::correr(consulta, sql, valores);
}

QString texto(const QVariant& valor) {
    return valor.isNull() ? QString() : valor.toString().trimmed();
}
} // namespace

QList<DerechoGuardado> derechosGuardados(QSqlDatabase& db, const QString& usuario) {
    QSqlQuery consulta(db);
    consulta.setForwardOnly(true);
    correr(consulta,
           QStringLiteral("select user_cod, acus_modulo, acus_opcion, acus_si from acceso_usuario "
                          "where user_cod = ") +
               usuarios::kCodigoEnCompania,
           {usuario});
    QList<DerechoGuardado> filas;
    while (consulta.next())
        filas.append({consulta.value(0).toString(), consulta.value(1).toString(),
                      consulta.value(2).toInt(), consulta.value(3)});
    return filas;
}

QList<Derecho> comoDerechos(const QList<DerechoGuardado>& filas) {
    QList<Derecho> lista;
    lista.reserve(filas.size());
    for (const DerechoGuardado& f : filas)
        lista.append(
            {f.modulo.trimmed(), f.opcion, f.si.toString().trimmed() == QLatin1String("S")});
    return lista;
}

QList<Derecho> derechosEn(QSqlDatabase& db, const QString& usuario) {
    return comoDerechos(derechosGuardados(db, usuario));
}

// ---------------------------------------------------------------- rows of a company

namespace {
QString textoFila(const QString& anio, const QVariant& periodo, const QVariant& sucursal) {
    QStringList partes;
    if (!anio.isEmpty())
        partes << QStringLiteral("año ") + anio;
    if (!periodo.isNull())
        partes << QStringLiteral("periodo %1").arg(periodo.toInt());
    partes << QStringLiteral("sucursal %1").arg(sucursal.isNull() ? 0 : sucursal.toInt());
    return partes.join(QStringLiteral(", "));
}
} // namespace

Entrada entradaFilaCreada(const QString& usuario, const QString& como,
                          const usuarios::PeriodoInicial& inicio, int sucursal) {
    return {kFilaCompania,
            usuario,
            QStringLiteral("creado ") + como,
            {},
            textoFila(inicio.anio, inicio.periodo, sucursal),
            {}};
}

QList<Entrada> entradaSucursal(QSqlDatabase& db, const QString& usuario, int sucursal) {
    QSqlQuery consulta(db);
    correr(consulta,
           QStringLiteral("select sucu_id from usuario where user_cod = ") +
               usuarios::kCodigoEnCompania,
           {usuario});
    if (!consulta.next())
        return {};
    const QVariant antes = consulta.value(0);
    if (!antes.isNull() && antes.toInt() == sucursal)
        return {};
    return {
        {kPerfil, usuario, QStringLiteral("SUCU_ID"), texto(antes), QString::number(sucursal), {}}};
}

QList<Entrada> entradasBorradoEnCompania(QSqlDatabase& db, const QString& usuario,
                                         const QString& como, bool derechos) {
    QList<Entrada> entradas;
    QSqlQuery consulta(db);
    correr(
        consulta,
        QStringLiteral("select user_anocnt, user_percnt, sucu_id from usuario where user_cod = ") +
            usuarios::kCodigoEnCompania,
        {usuario});
    if (consulta.next())
        entradas.append({kFilaCompania,
                         usuario,
                         QStringLiteral("borrado ") + como,
                         textoFila(consulta.value(0).toString().trimmed(), consulta.value(1),
                                   consulta.value(2)),
                         {},
                         {}});
    if (!derechos)
        return entradas;
    if (const auto cambio = entradaDerechos(usuario, QStringLiteral("borrados ") + como,
                                            derechosEn(db, usuario), {}))
        entradas.append(*cambio);
    return entradas;
}

QList<Entrada> entradasBorradoEnGeneral(QSqlDatabase& db, const QString& usuario) {
    QList<Entrada> entradas;
    QSqlQuery consulta(db);
    correr(consulta,
           QStringLiteral("select comp_cod from compania_usuario where usua_cod = ? order by 1"),
           {usuario});
    while (consulta.next())
        entradas.append(entradaAcceso(usuario, consulta.value(0).toString().trimmed(), false,
                                      QStringLiteral("al borrar el usuario")));
    correr(consulta, QStringLiteral("select usua_nombre from usuario where usua_cod = ?"),
           {usuario});
    if (consulta.next())
        entradas.append({kUsuarioBorrado, usuario, usuario, consulta.value(0).toString(), {}, {}});
    return entradas;
}

Entrada entradaAcceso(const QString& usuario, const QString& compania, bool acceso,
                      const QString& como) {
    return {kAcceso, usuario, como, textoAcceso(!acceso), textoAcceso(acceso), compania};
}

// ---------------------------------------------------------------- data sets

QList<Entrada> entradasUsuarios(const platform::DataSet& datos, const QList<RowChange>& cambios) {
    const int cod = datos.fieldIndex(QStringLiteral("USUA_COD"));
    const int nombre = datos.fieldIndex(QStringLiteral("USUA_NOMBRE"));
    const int admin = datos.fieldIndex(QStringLiteral("USUA_ADMIN"));
    QList<Entrada> entradas;
    for (const RowChange& c : cambios) {
        const QString antes = texto(c.before.value(cod));
        const QString codigo =
            c.kind == RowChange::Kind::Deleted ? antes : texto(c.after.value(cod));
        if (c.kind == RowChange::Kind::Inserted) {
            entradas.append({kUsuarioNuevo, codigo, codigo, {}, texto(c.after.value(nombre)), {}});
            entradas.append({kAdministrador, codigo, codigo, {}, texto(c.after.value(admin)), {}});
            continue;
        }
        if (c.kind == RowChange::Kind::Deleted) {
            entradas.append(
                {kUsuarioBorrado, codigo, codigo, texto(c.before.value(nombre)), {}, {}});
            continue;
        }
        if (antes != codigo)
            entradas.append({kCodigo, codigo, codigo, antes, codigo, {}});
        for (int f : bitacora::camposCambiados(c)) {
            if (f == nombre || f == admin)
                entradas.append({f == nombre ? kNombre : kAdministrador,
                                 codigo,
                                 codigo,
                                 texto(c.before.value(f)),
                                 texto(c.after.value(f)),
                                 {}});
        }
    }
    return entradas;
}

QList<Entrada> entradasPerfil(const platform::DataSet& datos, const QList<RowChange>& cambios) {
    const int cod = datos.fieldIndex(QStringLiteral("USER_COD"));
    QList<Entrada> entradas;
    for (const RowChange& c : cambios) {
        const QString codigo =
            texto((c.kind == RowChange::Kind::Deleted ? c.before : c.after).value(cod));
        for (int f : bitacora::camposCambiados(c)) {
            const QString campo = datos.field(f).name.toUpper();
            if (datos.field(f).calculated || f == cod)
                continue;
            const bool clave = bitacora::esClave(campo);
            entradas.append(
                {kPerfil,
                 codigo,
                 campo,
                 clave ? bitacora::valorOculto(c.before.value(f), false) : texto(c.before.value(f)),
                 clave ? bitacora::valorOculto(c.after.value(f), true) : texto(c.after.value(f)),
                 {}});
        }
    }
    return entradas;
}

} // namespace registro
