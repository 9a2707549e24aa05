#include "users/diferencias.h"

#include "users/catalogo.h"

#include <QHash>

namespace usuarios {

namespace {
// The grant of each stored module and number: its first row's.
QHash<QPair<QString, int>, bool> primeras(const QList<Derecho>& derechos) {
    QHash<QPair<QString, int>, bool> filas;
    filas.reserve(derechos.size());
    for (const Derecho& d : derechos)
        if (!filas.contains({d.modulo, d.opcion}))
            filas.insert({d.modulo, d.opcion}, d.concedido);
    return filas;
}
} // namespace

Estados porOpcion(const QList<Derecho>& derechos) {
    const auto filas = primeras(derechos);
    const QList<catalogo::Opcion>& opciones = catalogo::opciones();
    Estados estados(opciones.size(), Guardado::SinFila);
    if (filas.isEmpty())
        return estados;
    for (qsizetype i = 0; i < opciones.size(); ++i) {
        const auto fila = filas.constFind({opciones[i].modulo, opciones[i].numero});
        if (fila != filas.constEnd())
            estados[i] = *fila ? Guardado::Si : Guardado::No;
    }
    return estados;
}

QList<Diferencia> diferencias(const Estados& antes, const Estados& despues) {
    Q_ASSERT(antes.size() == despues.size());
    QList<Diferencia> lista;
    const qsizetype n = qMin(antes.size(), despues.size());
    for (qsizetype i = 0; i < n; ++i)
        if (concede(antes[i]) != concede(despues[i]))
            lista.append({int(i), antes[i], despues[i]});
    return lista;
}

Balance balance(const QList<Diferencia>& lista) {
    Balance cuenta;
    for (const Diferencia& d : lista)
        ++(concede(d.despues) ? cuenta.conceder : cuenta.quitar);
    return cuenta;
}

Balance efectoCopia(const QList<Derecho>& origen, const QList<Derecho>& destino) {
    const auto antes = primeras(destino);
    const auto despues = primeras(origen);
    Balance efecto;
    for (auto d = despues.cbegin(); d != despues.cend(); ++d)
        if (*d && !antes.value(d.key()))
            ++efecto.conceder;
    for (auto a = antes.cbegin(); a != antes.cend(); ++a)
        if (*a && !despues.value(a.key()))
            ++efecto.quitar;
    return efecto;
}

QString textoPendientes(const Balance& pendientes) {
    if (pendientes.vacio())
        return QString();
    return QStringLiteral("Cambios sin grabar: %1 por conceder, %2 por quitar")
        .arg(pendientes.conceder)
        .arg(pendientes.quitar);
}

QString textoCopia(const Balance& efecto, const QString& destino, bool destinoSinDerechos) {
    QString texto = QStringLiteral("Se concederán %1 opciones y se quitarán %2 al usuario %3")
                        .arg(efecto.conceder)
                        .arg(efecto.quitar)
                        .arg(destino);
    if (destinoSinDerechos)
        texto += QStringLiteral(" (no tiene derechos grabados)");
    return texto;
}

QString textoEstado(Guardado estado) {
    switch (estado) {
    case Guardado::Si:
        return QStringLiteral("Sí");
    case Guardado::No:
        return QStringLiteral("No");
    case Guardado::SinFila:
        break;
    }
    return QStringLiteral("Sin registro");
}

QString cuentaPorModulo(const QList<Diferencia>& lista) {
    const QList<catalogo::Opcion>& opciones = catalogo::opciones();
    QStringList partes;
    QString modulo;
    int cuenta = 0;
    auto cerrar = [&] {
        if (cuenta > 0)
            partes << modulo + QLatin1Char(' ') + QString::number(cuenta);
    };
    for (const Diferencia& d : lista) {
        const QString& de = opciones[d.opcion].modulo;
        if (de != modulo) {
            cerrar();
            modulo = de;
            cuenta = 0;
        }
        ++cuenta;
    }
    cerrar();
    return partes.join(QStringLiteral(", "));
}

} // namespace usuarios
