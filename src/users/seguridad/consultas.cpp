#include "users/seguridad/consultas.h"

#include "users/catalogo.h"

namespace seguridad {

namespace {

bool pedida(const Filtro& companias, const QString& codigo) {
    return companias.isEmpty() || companias.contains(codigo);
}

QString nombreDe(const Accesos& accesos, const EnCompania& en) {
    return en.usuario >= 0 ? accesos.usuarios[en.usuario].nombre : QString();
}

// Why rights stored in a company give the user no access there.
QString motivoSinAcceso(const EnCompania& en) {
    QString motivo;
    if (en.usuario < 0)
        motivo = QStringLiteral("no es usuario de la suite");
    else if (!en.concedida && !en.fila)
        motivo = QStringLiteral("sin acceso concedido ni usuario en la compañía");
    else if (!en.concedida)
        motivo = QStringLiteral("sin acceso concedido");
    else
        motivo = QStringLiteral("sin usuario en la compañía");
    return QStringLiteral("guardado, sin acceso a la compañía: ") + motivo;
}

struct Modulos {
    QList<int> tamanos;  // options per module
    QList<int> deOpcion; // module of each option
};

const Modulos& modulos() {
    static const Modulos m = [] {
        Modulos r;
        const QList<catalogo::Modulo>& lista = catalogo::modulos();
        QHash<QString, int> indice;
        for (qsizetype i = 0; i < lista.size(); ++i)
            indice.insert(lista[i].nombre(), int(i));
        r.tamanos = QList<int>(lista.size(), 0);
        for (const catalogo::Opcion& o : catalogo::opciones()) {
            const int modulo = indice.value(o.modulo);
            r.deOpcion.append(modulo);
            ++r.tamanos[modulo];
        }
        return r;
    }();
    return m;
}

} // namespace

QString textoComo(Como como) {
    return como == Como::Administrador ? QStringLiteral("Administrador")
                                       : QStringLiteral("Derecho concedido");
}

const QList<int>& opcionesPorModulo() {
    return modulos().tamanos;
}

int moduloDe(int opcion) {
    return modulos().deOpcion.value(opcion, -1);
}

QuienPuede quienPuede(const Accesos& accesos, int opcion, const Filtro& companias) {
    QuienPuede r;
    for (const CompaniaAccesos& c : accesos.companias) {
        if (!c.leida() || !pedida(companias, c.codigo))
            continue;
        int cuenta = 0;
        for (const EnCompania& en : c.usuarios) {
            if (accesos.puede(en, opcion)) {
                const bool admin = accesos.usuarios[en.usuario].administrador;
                r.permisos.append({en.codigo, nombreDe(accesos, en), c.codigo,
                                   admin ? Como::Administrador : Como::Derecho, en.sucursal});
                ++cuenta;
            } else if (!en.conAcceso() && en.derechos.test(size_t(opcion))) {
                r.sinAcceso.append(
                    {en.codigo, nombreDe(accesos, en), c.codigo, motivoSinAcceso(en)});
            }
        }
        r.porCompania.insert(c.codigo, cuenta);
    }
    return r;
}

QuePuede quePuede(const Accesos& accesos, const QString& codigo, const Filtro& companias) {
    QuePuede r;
    const QList<catalogo::Modulo>& nombres = catalogo::modulos();
    for (const CompaniaAccesos& c : accesos.companias) {
        if (!c.leida() || !pedida(companias, c.codigo))
            continue;
        for (const EnCompania& en : c.usuarios) {
            if (en.codigo != codigo)
                continue;
            if (!en.conAcceso()) {
                if (en.derechos.any())
                    r.sinAcceso.append(
                        {en.codigo, nombreDe(accesos, en), c.codigo, motivoSinAcceso(en)});
                continue;
            }
            const bool admin = accesos.usuarios[en.usuario].administrador;
            const Opciones puede = accesos.puede(en);
            QMap<QString, int>& cuenta = r.porModulo[c.codigo];
            for (qsizetype o = 0; o < catalogo::opciones().size(); ++o) {
                if (!puede.test(size_t(o)))
                    continue;
                r.opciones.append({c.codigo, int(o), admin ? Como::Administrador : Como::Derecho});
                ++cuenta[nombres[moduloDe(int(o))].nombre()];
            }
        }
    }
    return r;
}

QList<FilaMatriz> matriz(const Accesos& accesos, int compania) {
    QList<FilaMatriz> filas;
    if (compania < 0 || compania >= accesos.companias.size())
        return filas;
    const CompaniaAccesos& c = accesos.companias[compania];
    const qsizetype cuantos = opcionesPorModulo().size();
    const qsizetype opciones = catalogo::opciones().size();
    for (const EnCompania& en : c.usuarios) {
        FilaMatriz fila;
        fila.codigo = en.codigo;
        fila.nombre = nombreDe(accesos, en);
        fila.administrador = en.usuario >= 0 && accesos.usuarios[en.usuario].administrador;
        fila.conAcceso = en.conAcceso();
        fila.concedidas = QList<int>(cuantos, 0);
        // What the user may use; rights stored without access count as such
        // only in conAcceso = false rows, shown apart by the window.
        const Opciones puede = fila.conAcceso ? accesos.puede(en) : en.derechos;
        for (qsizetype o = 0; o < opciones; ++o)
            if (puede.test(size_t(o)))
                ++fila.concedidas[moduloDe(int(o))];
        fila.total = int(puede.count());
        filas.append(fila);
    }
    std::sort(filas.begin(), filas.end(),
              [](const FilaMatriz& a, const FilaMatriz& b) { return a.codigo < b.codigo; });
    return filas;
}

} // namespace seguridad
