// The reconciliation's actions on the companies' rows, and the questions
// that confirm each action (conciliacion.h).
#include "users/conciliacion.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "users/operaciones.h"
#include "users/registro.h"

#include <QMap>
#include <QSqlQuery>

using platform::Connection;
using platform::DataSet;
using platform::DbError;

namespace usuarios {

namespace {

QString plural(qsizetype n, const QString& uno, const QString& varios) {
    return n == 1 ? uno : varios.arg(n);
}

// A list for a question: every item up to a screenful, then how many more.
QString enumerar(const QStringList& items, const QString& separador = QStringLiteral(", ")) {
    constexpr int kMaximo = 20;
    if (items.size() <= kMaximo)
        return items.join(separador);
    return items.mid(0, kMaximo).join(separador) +
           QStringLiteral(" y %1 más").arg(items.size() - kMaximo);
}

const QString kContinuar = QStringLiteral("\n¿Desea continuar?");

} // namespace

// ---------------------------------------------------------------- company rows

namespace {

// The users of the list by company, in list order within each company.
QMap<QString, QStringList> porCompania(const QList<UsuarioEnCompania>& lista) {
    QMap<QString, QStringList> grupos;
    for (const UsuarioEnCompania& u : lista)
        if (!grupos[u.compania].contains(u.codigo))
            grupos[u.compania] << u.codigo;
    return grupos;
}

QSet<QString> concedidosEn(Connection& general, const QString& compania) {
    DataSet filas(QStringLiteral("CConciliacion"), &general);
    filas.setCommandText(QStringLiteral("select usua_cod from compania_usuario where comp_cod = ?"),
                         {compania});
    filas.open();
    QSet<QString> codigos;
    for (int r = 0; r < filas.rowCount(); ++r)
        codigos.insert(filas.textAt(r, 0));
    return codigos;
}

// Every row of a company says the same failure; it also goes to the log.
void fallar(Sesion& sesion, const QList<Resultado*>& filas, const QString& texto) {
    sesion.anotarError(texto);
    for (Resultado* r : filas) {
        r->hecho = false;
        r->texto = texto;
    }
}

// A change of the user of a row in a company's transaction: its statements
// go through `consulta`, its rows of the change log into `entradas`.
struct Cambio {
    QSqlDatabase& db;
    QSqlQuery& consulta;
    bool anotar; // the company's database keeps a change log
    QList<bitacora::Entrada>& entradas;
};
using Cambiar = std::function<void(Cambio&, Resultado&)>;

// Runs the changes of one company in one transaction of a connection of its
// own, with their rows of the change log. `cambiar` fills the texts of the
// rows it handles; if anything fails,
// every one of them says that nothing was changed there.
void enCompania(Sesion& sesion, const QString& compania, const QList<Resultado*>& filas,
                const Cambiar& cambiar) {
    if (filas.isEmpty())
        return;
    std::unique_ptr<Connection> conexion;
    try {
        conexion = sesion.conexionCompania(compania);
    } catch (const DbError& error) {
        fallar(sesion, filas,
               QStringLiteral("No se pudo abrir la compañía %1: %2").arg(compania, error.text()));
        return;
    }
    try {
        enUnaTransaccion(*conexion,
                         QStringLiteral("No se cambió nada en la compañía %1: ").arg(compania),
                         [&](QSqlDatabase& db) {
                             QSqlQuery consulta(db);
                             QList<bitacora::Entrada> entradas;
                             Cambio cambio{db, consulta, bitacora::activa(db), entradas};
                             for (Resultado* r : filas)
                                 cambiar(cambio, *r);
                             bitacora::anotar(db, bitacora::autorDe(sesion, compania), entradas);
                         });
    } catch (const DbError& error) {
        fallar(sesion, filas, error.text());
    }
}

// The users of the list, company by company. Whether each is granted the
// company is read again (the grid may be old): the rows whose grant is
// `concedida` are changed by `cambiar` in the company's one transaction,
// the others say `siNo`.
QList<Resultado> enCadaCompania(Sesion& sesion, const QList<UsuarioEnCompania>& lista,
                                bool concedida, const QString& siNo, const Cambiar& cambiar) {
    QList<Resultado> resultados;
    const QMap<QString, QStringList> grupos = porCompania(lista);
    for (auto it = grupos.cbegin(); it != grupos.cend(); ++it) {
        const QString& compania = it.key();
        const qsizetype primero = resultados.size();
        for (const QString& codigo : it.value())
            resultados.append({codigo, compania, false, {}, {}});
        QList<Resultado*> filas;
        for (qsizetype i = primero; i < resultados.size(); ++i)
            filas << &resultados[i];
        QSet<QString> concedidos;
        try {
            concedidos = concedidosEn(sesion.orvilex, compania);
        } catch (const DbError& error) {
            fallar(sesion, filas,
                   QStringLiteral("No se pudieron leer las concesiones de la compañía %1: %2")
                       .arg(compania, error.text()));
            continue;
        }
        QList<Resultado*> aCambiar;
        for (Resultado* r : filas) {
            if (concedidos.contains(r->codigo) == concedida)
                aCambiar << r;
            else
                r->texto = siNo;
        }
        enCompania(sesion, compania, aCambiar, cambiar);
    }
    return resultados;
}

int contar(QSqlQuery& consulta, const QString& sql, const QVariantList& valores) {
    correr(consulta, sql, valores);
    return consulta.next() ? consulta.value(0).toInt() : 0;
}

int borrar(QSqlQuery& consulta, const QString& sql, const QVariantList& valores) {
    correr(consulta, sql, valores);
    return consulta.numRowsAffected();
}

QString textoBorrado(int usuario, int derechos) {
    const QString filas = plural(derechos, QStringLiteral("1 fila de derechos"),
                                 QStringLiteral("%1 filas de derechos"));
    if (usuario > 0 && derechos > 0)
        return QStringLiteral("Se borraron su usuario y %1").arg(filas);
    if (usuario > 0)
        return QStringLiteral("Se borró su usuario (no tenía derechos)");
    if (derechos > 0)
        return QStringLiteral("Se borraron %1").arg(filas);
    return QStringLiteral("No había nada que borrar");
}

} // namespace

QList<UsuarioEnCompania> enCompanias(const QList<Fila>& filas) {
    QList<UsuarioEnCompania> lista;
    for (const Fila& f : filas)
        lista.append({f.codigo, f.compania});
    return lista;
}

QList<Resultado> crearEnCompanias(Sesion& sesion, const QList<UsuarioEnCompania>& lista,
                                  const QDate& hoy) {
    const PeriodoInicial inicio = periodoInicial(hoy);
    return enCadaCompania(
        sesion, lista, true, QStringLiteral("No se creó: ya no tiene acceso a la compañía"),
        [&](Cambio& cambio, Resultado& r) {
            r.hecho = false;
            if (contar(cambio.consulta,
                       QStringLiteral("select count(*) from usuario where user_cod = ") +
                           kCodigoEnCompania,
                       {r.codigo}) > 0) {
                r.texto = QStringLiteral("Ya tenía su usuario en la compañía: no se cambió");
                return;
            }
            correr(cambio.consulta,
                   QStringLiteral("insert into usuario (user_cod, user_anocnt, user_percnt, "
                                  "sucu_id) values (?, ?, ?, 0)"),
                   {r.codigo, inicio.anio, inicio.periodo});
            cambio.entradas << registro::entradaFilaCreada(
                r.codigo, QStringLiteral("por la conciliación"), inicio, 0);
            r.hecho = true;
            r.texto = QStringLiteral("Usuario creado en la compañía");
        });
}

QList<Resultado> quitarDeCompanias(Sesion& sesion, const QList<UsuarioEnCompania>& lista) {
    return enCadaCompania(
        sesion, lista, false, QStringLiteral("No se borró: ahora tiene acceso a la compañía"),
        [](Cambio& cambio, Resultado& r) {
            if (cambio.anotar)
                cambio.entradas << registro::entradasBorradoEnCompania(
                    cambio.db, r.codigo, QStringLiteral("por la conciliación"), true);
            QSqlQuery& consulta = cambio.consulta;
            const int derechos = borrar(
                consulta,
                QStringLiteral("delete from acceso_usuario where user_cod = ") + kCodigoEnCompania,
                {r.codigo});
            const int usuario =
                borrar(consulta,
                       QStringLiteral("delete from usuario where user_cod = ") + kCodigoEnCompania,
                       {r.codigo});
            r.hecho = usuario > 0 || derechos > 0;
            r.texto = textoBorrado(usuario, derechos);
        });
}

// ---------------------------------------------------------------- questions

QString preguntaCrearCuentas(const QStringList& codigos) {
    QStringList items;
    for (const QString& c : codigos) {
        const QString cuenta = nombreCuenta(c).nombre;
        items << (c == cuenta ? c : QStringLiteral("%1 (cuenta %2)").arg(c, cuenta));
    }
    return plural(codigos.size(), QStringLiteral("Se creará en el servidor 1 cuenta"),
                  QStringLiteral("Se crearán en el servidor %1 cuentas")) +
           QStringLiteral(", cada una con su propia clave inicial al azar, que se mostrará una "
                          "sola vez para entregarla: ") +
           enumerar(items) + QLatin1Char('.') + kContinuar;
}

QString preguntaBorrarCuentas(const QStringList& cuentas) {
    const bool una = cuentas.size() == 1;
    return plural(cuentas.size(), QStringLiteral("Se borrará del servidor 1 cuenta"),
                  QStringLiteral("Se borrarán del servidor %1 cuentas")) +
           QStringLiteral(" sin usuario de la suite: ") + enumerar(cuentas) +
           QStringLiteral(". Nadie podrá volver a entrar con ") +
           (una ? QStringLiteral("ella.") : QStringLiteral("ellas.")) + kContinuar;
}

namespace {
// "CODE en 001, 002" per user, in the order the users first appear.
QStringList porUsuario(const QList<UsuarioEnCompania>& lista,
                       const std::function<QString(const UsuarioEnCompania&)>& nota = {}) {
    QStringList orden;
    QHash<QString, QStringList> companias;
    for (const UsuarioEnCompania& u : lista) {
        if (!companias.contains(u.codigo))
            orden << u.codigo;
        companias[u.codigo] << (nota ? u.compania + nota(u) : u.compania);
    }
    QStringList items;
    for (const QString& codigo : orden)
        items << codigo + QStringLiteral(" en ") + companias[codigo].join(QStringLiteral(", "));
    return items;
}

// "2 compañías, cada una en una sola transacción."
QString enTransacciones(const QList<UsuarioEnCompania>& lista) {
    return plural(porCompania(lista).size(), QStringLiteral("1 compañía, en una sola transacción."),
                  QStringLiteral("%1 compañías, cada una en una sola transacción."));
}
} // namespace

QString preguntaCrearEnCompanias(const QList<UsuarioEnCompania>& lista) {
    return QStringLiteral("Se creará el usuario en la base de datos de cada compañía que tiene "
                          "concedida y donde no lo tiene, como al darle acceso (año y periodo "
                          "actuales, todas las sucursales): ") +
           enumerar(porUsuario(lista), QStringLiteral("; ")) + QStringLiteral(". ") +
           enTransacciones(lista) + kContinuar;
}

QString preguntaQuitarDeCompanias(const QList<Fila>& filas) {
    const QList<UsuarioEnCompania> lista = enCompanias(filas);
    QHash<QPair<QString, QString>, QString> notas;
    for (const Fila& f : filas) {
        notas.insert({f.codigo, f.compania}, f.filaEnCompania
                                                 ? QStringLiteral(" (su usuario y sus derechos)")
                                                 : QStringLiteral(" (sus derechos)"));
    }
    const auto nota = [&](const UsuarioEnCompania& u) {
        return notas.value({u.codigo, u.compania});
    };
    return QStringLiteral("Se borrarán el usuario y todos sus derechos en cada compañía que no "
                          "tiene concedida: ") +
           enumerar(porUsuario(lista, nota), QStringLiteral("; ")) + QStringLiteral(". ") +
           enTransacciones(lista) + kContinuar;
}

} // namespace usuarios
