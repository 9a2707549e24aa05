#include "users/conciliacion.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "users/operaciones.h"
#include "users/registro.h"

#include <QMap>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

using platform::Connection;
using platform::DataSet;
using platform::DbError;

namespace usuarios {

namespace {

// The rows of a read-only statement on a connection.
std::unique_ptr<DataSet> leer(Connection& conexion, const QString& sql,
                              const QVariantList& valores = {}) {
    auto datos = std::make_unique<DataSet>(QStringLiteral("CConciliacion"), &conexion);
    datos->setCommandText(sql, valores);
    datos->open();
    return datos;
}

// Company codes in order, as the grid shows them.
QStringList enOrden(const QSet<QString>& companias) {
    QStringList lista(companias.cbegin(), companias.cend());
    lista.sort();
    return lista;
}

} // namespace

// ---------------------------------------------------------------- reading

QString textoPoderes(bool administrador, bool activa, const QString& plugin) {
    const QString si = QStringLiteral("S");
    const QString no = QStringLiteral("N");
    return QStringLiteral("%1\t%2\t%3").arg(administrador ? si : no, activa ? si : no, plugin);
}

CuentasServidor leerCuentasServidor(Connection& general, const QString& usuarioActual) {
    CuentasServidor cuentas;
    try {
        // An account of the old user manager has no active flag: it can log in.
        const auto filas = leer(
            general, QStringLiteral("select sec$user_name, iif(sec$admin, 'S', 'N'), "
                                    "iif(sec$active is false, 'N', 'S'), trim(sec$plugin) from "
                                    "sec$users"));
        for (int r = 0; r < filas->rowCount(); ++r) {
            const QString nombre = filas->textAt(r, 0).trimmed();
            cuentas.nombres.insert(nombre);
            cuentas.poderes.insert(nombre, textoPoderes(filas->textAt(r, 1) == QLatin1String("S"),
                                                        filas->textAt(r, 2) == QLatin1String("S"),
                                                        filas->textAt(r, 3).trimmed()));
        }
    } catch (const DbError& error) {
        cuentas.motivo =
            QStringLiteral("No se pudieron leer las cuentas del servidor: ") + error.text();
        return cuentas;
    }
    // Someone who is not the server's administrator sees only his own account.
    const bool todas = esAdministradorServidor(usuarioActual) ||
                       std::any_of(cuentas.nombres.cbegin(), cuentas.nombres.cend(),
                                   [&](const QString& c) { return c != usuarioActual; });
    if (!todas) {
        cuentas.nombres.clear();
        cuentas.poderes.clear();
        cuentas.motivo =
            QStringLiteral("El usuario %1 no es administrador del servidor y no puede leer sus "
                           "cuentas: no se revisaron las cuentas del servidor. Se muestra lo "
                           "demás.")
                .arg(usuarioActual);
        return cuentas;
    }
    cuentas.leidas = true;
    return cuentas;
}

namespace {

void leerCuentas(Connection& general, Inventario& inventario) {
    CuentasServidor cuentas = leerCuentasServidor(general, inventario.usuarioActual);
    inventario.cuentasLeidas = cuentas.leidas;
    inventario.sinCuentas = cuentas.motivo;
    inventario.cuentas = std::move(cuentas.nombres);
    // Whoever reads, two accounts are known to exist: the server's
    // administrator and the one logged in. Without a user they are a
    // finding for every administrator alike.
    if (!cuentas.leidas)
        inventario.cuentas = {QStringLiteral("SYSDBA"), inventario.usuarioActual};
}

void leerGeneral(Connection& general, Inventario& inventario) {
    const auto usuarios =
        leer(general, QStringLiteral("select usua_cod, usua_nombre, usua_admin from usuario"));
    for (int r = 0; r < usuarios->rowCount(); ++r)
        inventario.usuarios.append({usuarios->textAt(r, 0), usuarios->textAt(r, 1),
                                    usuarios->textAt(r, 2).trimmed() == QLatin1String("S")});
    const auto concedidas =
        leer(general, QStringLiteral("select usua_cod, comp_cod from compania_usuario"));
    for (int r = 0; r < concedidas->rowCount(); ++r)
        inventario.concedidas[concedidas->textAt(r, 0)].insert(concedidas->textAt(r, 1).trimmed());
    const auto companias = leer(
        general, QStringLiteral("select comp_cod, com_nombre from compania order by comp_cod"));
    for (int r = 0; r < companias->rowCount(); ++r)
        inventario.companias.append(
            {companias->textAt(r, 0).trimmed(), companias->textAt(r, 1), {}, {}, {}});
}

// One round trip per company: the codes of its users ('U') and the codes
// that have rights ('A'). The rights table holds hundreds of rows per user,
// so its codes are walked through the index on the code when there is one
// (one look-up per user), and read with DISTINCT only when there is not.
const QString kUsuariosDeCompania = QStringLiteral(
    "EXECUTE BLOCK RETURNS (CODIGO VARCHAR(31), CLASE CHAR(1)) AS\n"
    "BEGIN\n"
    "  CLASE = 'U';\n"
    "  FOR SELECT USER_COD FROM USUARIO INTO :CODIGO DO SUSPEND;\n"
    "  CLASE = 'A';\n"
    "  IF (EXISTS(SELECT 1 FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S\n"
    "             ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME\n"
    "             WHERE I.RDB$RELATION_NAME = 'ACCESO_USUARIO' AND S.RDB$FIELD_NAME = 'USER_COD'\n"
    "             AND S.RDB$FIELD_POSITION = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0\n"
    "             AND COALESCE(I.RDB$INDEX_TYPE, 0) = 0)) THEN\n"
    "  BEGIN\n"
    "    CODIGO = (SELECT MIN(USER_COD) FROM ACCESO_USUARIO);\n"
    "    WHILE (CODIGO IS NOT NULL) DO\n"
    "    BEGIN\n"
    "      SUSPEND;\n"
    "      CODIGO = (SELECT MIN(USER_COD) FROM ACCESO_USUARIO\n"
    "                WHERE USER_COD >= :CODIGO || ASCII_CHAR(1));\n"
    "    END\n"
    "  END\n"
    "  ELSE\n"
    "    FOR SELECT DISTINCT USER_COD FROM ACCESO_USUARIO INTO :CODIGO DO SUSPEND;\n"
    "END");

void leerCompania(Sesion& sesion, CompaniaLeida& compania) {
    try {
        const std::unique_ptr<Connection> conexion = sesion.conexionCompania(compania.codigo);
        leerCodigosCompania(*conexion, compania);
    } catch (const DbError& error) {
        compania.error = textoDeError(error);
        compania.usuarios.clear();
        compania.conDerechos.clear();
    }
}

} // namespace

QString textoDeError(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    const QString texto = db ? db->text() : QString::fromUtf8(error.what());
    return texto.isEmpty() ? QStringLiteral("error desconocido") : texto;
}

void leerCodigosCompania(Connection& conexion, CompaniaLeida& compania) {
    const auto codigos = leer(conexion, kUsuariosDeCompania);
    for (int r = 0; r < codigos->rowCount(); ++r) {
        QSet<QString>& destino = codigos->textAt(r, 1).trimmed() == QLatin1String("U")
                                     ? compania.usuarios
                                     : compania.conDerechos;
        destino.insert(codigos->textAt(r, 0));
    }
}

Inventario leerInventarioGeneral(Sesion& sesion,
                                 const std::function<void(const QString&)>& estado) {
    Inventario inventario;
    inventario.usuarioActual = sesion.usuario_actual.toUpper();
    estado(QStringLiteral("Leyendo las cuentas del servidor..."));
    leerCuentas(sesion.orvilex, inventario);
    estado(QStringLiteral("Leyendo los usuarios de la BD general..."));
    leerGeneral(sesion.orvilex, inventario);
    return inventario;
}

Inventario leerInventario(Sesion& sesion, const std::function<void(const QString&)>& estado) {
    Inventario inventario = leerInventarioGeneral(sesion, estado);
    const qsizetype total = inventario.companias.size();
    for (qsizetype i = 0; i < total; ++i) {
        CompaniaLeida& compania = inventario.companias[i];
        estado(QStringLiteral("Leyendo la compañía %1 (%2 de %3)...")
                   .arg(compania.codigo)
                   .arg(i + 1)
                   .arg(total));
        leerCompania(sesion, compania);
    }
    return inventario;
}

// ---------------------------------------------------------------- findings

QString textoHallazgo(Hallazgo hallazgo) {
    switch (hallazgo) {
    case Hallazgo::Ninguno:
        return {};
    case Hallazgo::SinCuenta:
        return QStringLiteral("Sin cuenta en el servidor");
    case Hallazgo::AdministradorSinCuenta:
        return QStringLiteral("Administrador sin cuenta en el servidor");
    case Hallazgo::CuentaSinUsuario:
        return QStringLiteral("Cuenta del servidor sin usuario");
    case Hallazgo::Minusculas:
        return QStringLiteral("Código en minúsculas");
    case Hallazgo::ConcedidaSinUsuario:
        return QStringLiteral("Compañía concedida sin usuario en la compañía");
    case Hallazgo::NoConcedida:
        return QStringLiteral("Usuario en compañía no concedida");
    case Hallazgo::DerechosSinUsuario:
        return QStringLiteral("Derechos sin usuario en la compañía");
    case Hallazgo::CompaniaSinAbrir:
        return QStringLiteral("No se pudo abrir la compañía");
    case Hallazgo::CodigoNoValido:
        return QStringLiteral("Código no válido para una cuenta del servidor");
    case Hallazgo::CuentaCompartida:
        return QStringLiteral("Códigos que comparten una cuenta del servidor");
    }
    return {};
}

namespace {

// Where one code is found, as the grid's columns tell it.
Fila base(const Inventario& inventario, const QString& codigo, const UsuarioSuite* usuario) {
    Fila fila;
    fila.codigo = codigo;
    fila.general = usuario != nullptr;
    if (usuario)
        fila.nombre = usuario->nombre;
    const NombreCuenta nombre = nombreCuenta(codigo);
    const QString& cuenta = nombre.nombre;
    // The server's administrator and the logged-in user have accounts:
    // the login proves it, whatever the list shows. A code that cannot name
    // an account has none.
    if (!nombre.valido())
        fila.cuenta = QStringLiteral("No");
    else if (esAdministradorServidor(cuenta) || cuenta == inventario.usuarioActual)
        fila.cuenta = QStringLiteral("Sí");
    else if (!inventario.cuentasLeidas)
        fila.cuenta = QStringLiteral("?");
    else
        fila.cuenta =
            inventario.cuentas.contains(cuenta) ? QStringLiteral("Sí") : QStringLiteral("No");
    fila.concedidas = enOrden(inventario.concedidas.value(codigo));
    for (const CompaniaLeida& c : inventario.companias) {
        if (c.usuarios.contains(codigo))
            fila.conUsuario << c.codigo;
        if (c.conDerechos.contains(codigo))
            fila.conDerechos << c.codigo;
    }
    return fila;
}

void hallazgosDeCompania(const Fila& datos, const Inventario& inventario, QList<Fila>& filas) {
    const QSet<QString> concedidas = inventario.concedidas.value(datos.codigo);
    for (const CompaniaLeida& c : inventario.companias) {
        if (!c.leida())
            continue;
        const bool concedida = concedidas.contains(c.codigo);
        const bool usuario = c.usuarios.contains(datos.codigo);
        const bool derechos = c.conDerechos.contains(datos.codigo);
        Fila fila = datos;
        fila.compania = c.codigo;
        fila.filaEnCompania = usuario;
        fila.derechosEnCompania = derechos;
        if (concedida && !usuario)
            fila.hallazgo = Hallazgo::ConcedidaSinUsuario;
        else if (!concedida && usuario)
            fila.hallazgo = Hallazgo::NoConcedida;
        else if (!concedida && derechos)
            fila.hallazgo = Hallazgo::DerechosSinUsuario;
        else
            continue;
        filas.append(fila);
    }
}

bool antes(const Fila& a, const Fila& b) {
    const int porCodigo = a.codigo.compare(b.codigo, Qt::CaseInsensitive);
    if (porCodigo != 0)
        return porCodigo < 0;
    if (a.codigo != b.codigo)
        return a.codigo < b.codigo;
    if (a.hallazgo != b.hallazgo)
        return a.hallazgo < b.hallazgo;
    return a.compania < b.compania;
}

} // namespace

namespace {

// One row for each code of the suite that shares its account name with
// another: the server has one account for all of them.
void cuentasCompartidas(const Inventario& inventario, const QHash<QString, QStringList>& porCuenta,
                        QList<Fila>& filas) {
    for (auto it = porCuenta.cbegin(); it != porCuenta.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        for (const QString& codigo : it.value()) {
            const UsuarioSuite* usuario = nullptr;
            for (const UsuarioSuite& u : inventario.usuarios)
                if (u.codigo == codigo)
                    usuario = &u;
            Fila fila = base(inventario, codigo, usuario);
            fila.hallazgo = Hallazgo::CuentaCompartida;
            fila.detalle = it.key();
            filas.append(fila);
        }
    }
}

} // namespace

QList<Fila> conciliar(const Inventario& inventario, bool todos) {
    QHash<QString, const UsuarioSuite*> generales;
    QHash<QString, QStringList> porCuenta; // account name -> codes of the suite
    for (const UsuarioSuite& u : inventario.usuarios) {
        generales.insert(u.codigo, &u);
        if (const NombreCuenta cuenta = nombreCuenta(u.codigo); cuenta.valido())
            porCuenta[cuenta.nombre] << u.codigo;
    }
    QSet<QString> codigos(generales.keyBegin(), generales.keyEnd());
    for (auto it = inventario.concedidas.cbegin(); it != inventario.concedidas.cend(); ++it)
        codigos.insert(it.key());
    for (const CompaniaLeida& c : inventario.companias)
        codigos.unite(c.usuarios).unite(c.conDerechos);

    QList<Fila> filas;
    for (const QString& codigo : codigos) {
        const UsuarioSuite* usuario = generales.value(codigo);
        const Fila datos = base(inventario, codigo, usuario);
        const qsizetype antesDeEste = filas.size();
        const NombreCuenta cuenta = nombreCuenta(codigo);
        if (usuario && !cuenta.valido()) {
            Fila fila = datos;
            fila.hallazgo = Hallazgo::CodigoNoValido;
            fila.detalle = cuenta.motivo;
            filas.append(fila);
        } else if (usuario && datos.cuenta == QLatin1String("No")) {
            Fila fila = datos;
            fila.hallazgo =
                usuario->administrador ? Hallazgo::AdministradorSinCuenta : Hallazgo::SinCuenta;
            filas.append(fila);
        }
        if (cuenta.valido() && codigo != codigo.toUpper()) {
            Fila fila = datos;
            fila.hallazgo = Hallazgo::Minusculas;
            filas.append(fila);
        }
        hallazgosDeCompania(datos, inventario, filas);
        if (todos && usuario && filas.size() == antesDeEste)
            filas.append(datos);
    }
    cuentasCompartidas(inventario, porCuenta, filas);
    for (const QString& cuenta : inventario.cuentas) {
        if (porCuenta.contains(cuenta))
            continue;
        Fila fila = base(inventario, cuenta, nullptr);
        fila.cuenta = QStringLiteral("Sí");
        fila.hallazgo = Hallazgo::CuentaSinUsuario;
        filas.append(fila);
    }
    for (const CompaniaLeida& c : inventario.companias) {
        if (c.leida())
            continue;
        Fila fila;
        fila.hallazgo = Hallazgo::CompaniaSinAbrir;
        fila.nombre = c.nombre;
        fila.compania = c.codigo;
        fila.detalle = c.error;
        filas.append(fila);
    }
    std::sort(filas.begin(), filas.end(), antes);
    return filas;
}

QString queHacer(const Fila& fila) {
    switch (fila.hallazgo) {
    case Hallazgo::Ninguno:
        return QStringLiteral("%1 está igual en el servidor, la BD general y sus compañías.")
            .arg(fila.codigo);
    case Hallazgo::SinCuenta:
        return QStringLiteral("%1 no puede entrar: no tiene cuenta en el servidor. F2 le crea la "
                              "cuenta con una clave inicial al azar.")
            .arg(fila.codigo);
    case Hallazgo::AdministradorSinCuenta:
        return QStringLiteral("%1 es administrador de la suite pero no puede entrar: no tiene "
                              "cuenta en el servidor. F2 le crea la cuenta con una clave inicial "
                              "al azar.")
            .arg(fila.codigo);
    case Hallazgo::CuentaSinUsuario:
        return QStringLiteral("La cuenta %1 del servidor no es de ningún usuario de la suite: "
                              "con ella se puede entrar a las bases de datos sin que nadie la "
                              "vigile. F3 la borra del servidor.")
            .arg(fila.codigo);
    case Hallazgo::Minusculas:
        return QStringLiteral(
                   "El código %1 tiene minúsculas: el servidor lo toma por la cuenta %2, así que "
                   "la consola no crea, borra ni cambia la clave de ninguna cuenta con él. No se "
                   "cambia aquí porque los demás programas de la suite guardan el código en sus "
                   "propias tablas. Cree el usuario %2 con sus compañías y derechos, cambie el "
                   "código en los demás programas y después retire a %1.")
            .arg(fila.codigo, fila.codigo.toUpper());
    case Hallazgo::CuentaCompartida:
        return QStringLiteral(
                   "Los códigos de la suite que el servidor toma por la cuenta %1 entran todos "
                   "con ella y con su clave. La consola solo hace operaciones de cuenta con el "
                   "código %1, escrito igual que la cuenta; los demás no pueden tener cuenta "
                   "propia. Deje uno solo: pase las compañías y derechos del otro y retírelo.")
            .arg(fila.detalle);
    case Hallazgo::ConcedidaSinUsuario:
        return QStringLiteral("%1 tiene acceso a la compañía %2 pero no tiene su usuario en ella: "
                              "no podrá trabajar allí. F5 crea su usuario en la compañía como al "
                              "darle acceso.")
            .arg(fila.codigo, fila.compania);
    case Hallazgo::NoConcedida:
        return QStringLiteral("%1 tiene usuario en la compañía %2 sin tener acceso a ella. F8 "
                              "borra su usuario y sus derechos en esa compañía.")
            .arg(fila.codigo, fila.compania);
    case Hallazgo::DerechosSinUsuario:
        return QStringLiteral("%1 tiene derechos en la compañía %2 sin usuario ni acceso a ella. "
                              "F8 borra esos derechos.")
            .arg(fila.codigo, fila.compania);
    case Hallazgo::CompaniaSinAbrir:
        return QStringLiteral("No se pudo abrir la base de datos de la compañía %1, así que sus "
                              "usuarios no se revisaron: %2")
            .arg(fila.compania, fila.detalle);
    case Hallazgo::CodigoNoValido:
        return mensajeCodigoNoValido(fila.codigo, fila.detalle) +
               QStringLiteral(" El servidor lo guardaría como otra cuenta, así que nadie puede "
                              "entrar con él y la consola no envía al servidor ninguna operación "
                              "con ese código. Cree el usuario con un código válido, con sus "
                              "compañías y derechos, y retire este.");
    }
    return {};
}

QString resumen(const QList<Fila>& filas) {
    QMap<Hallazgo, int> cuenta;
    for (const Fila& f : filas)
        if (f.hallazgo != Hallazgo::Ninguno)
            ++cuenta[f.hallazgo];
    if (cuenta.isEmpty())
        return QStringLiteral("Sin hallazgos");
    QStringList partes;
    for (auto it = cuenta.cbegin(); it != cuenta.cend(); ++it)
        partes << QStringLiteral("%1: %2").arg(textoHallazgo(it.key())).arg(it.value());
    return partes.join(QStringLiteral("; "));
}

// ---------------------------------------------------------------- server accounts

QString claveInicial() {
    // No 0 O o, 1 l I i: the password is read off a list and typed.
    static const QLatin1String alfabeto("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghjkmnpqrstuvwxyz23456789");
    constexpr int kLargo = 12;
    QString clave;
    clave.reserve(kLargo);
    for (int i = 0; i < kLargo; ++i)
        clave += alfabeto[QRandomGenerator::system()->bounded(int(alfabeto.size()))];
    return clave;
}

QList<Resultado> crearCuentas(Sesion& sesion, const QStringList& codigos) {
    QList<Resultado> resultados;
    for (const QString& codigo : codigos) {
        Resultado r{codigo, {}, false, {}, {}};
        const QString clave = claveInicial();
        const RespuestaCuenta respuesta =
            cuentaServidor(sesion, OperacionCuenta::Crear, codigo, clave);
        r.hecho = respuesta.hecha;
        if (respuesta.hecha) {
            r.texto = QStringLiteral("Cuenta %1 creada").arg(respuesta.cuenta);
            if (!respuesta.sinBitacora.isEmpty())
                r.texto += QStringLiteral(". ") + respuesta.sinBitacora;
            r.clave = clave;
        } else {
            r.texto = QStringLiteral("No se creó: ") + respuesta.mensaje;
        }
        resultados.append(r);
    }
    return resultados;
}

QString cuentaProtegida(const Sesion& sesion, const QString& cuenta) {
    if (esAdministradorServidor(cuenta))
        return QStringLiteral("es el administrador del servidor");
    if (cuenta.compare(sesion.usuario_actual, Qt::CaseInsensitive) == 0)
        return QStringLiteral("es el usuario con el que entró");
    return {};
}

namespace {
// Why an account has become a user's since the read (or cannot be told);
// empty when it still has no user of the suite.
QString usuarioDeLaSuite(Sesion& sesion, const QString& cuenta) {
    try {
        const auto usuario =
            leer(sesion.orvilex,
                 QStringLiteral("select count(*) from usuario where upper(usua_cod) = ?"),
                 {cuenta.toUpper()});
        return usuario->valueAt(0, 0).toInt() > 0
                   ? QStringLiteral("ahora es de un usuario de la suite")
                   : QString();
    } catch (const DbError& error) {
        sesion.anotarError(error.text());
        return QStringLiteral("no se pudo comprobar en la BD general: ") + error.text();
    }
}
// Why the server's user-management calls cannot be given an account's name
// as the server lists it (they would reach another account, or none);
// empty when they can.
QString nombreIntocable(const QString& cuenta) {
    const NombreCuenta nombre = nombreCuenta(cuenta);
    if (!nombre.valido())
        return QStringLiteral("el nombre de la cuenta %1; bórrela con isql-fb (DROP USER)")
            .arg(nombre.motivo);
    if (nombre.nombre != cuenta)
        return QStringLiteral("el nombre de la cuenta tiene minúsculas y el servidor lo recibiría "
                              "como %1; bórrela con isql-fb (DROP USER)")
            .arg(nombre.nombre);
    return {};
}

} // namespace

QList<Resultado> borrarCuentas(Sesion& sesion, const QStringList& cuentas) {
    QList<Resultado> resultados;
    for (const QString& cuenta : cuentas) {
        Resultado r{cuenta, {}, false, {}, {}};
        const QString protegida = cuentaProtegida(sesion, cuenta);
        if (!protegida.isEmpty()) {
            r.texto = QStringLiteral("No se borró: ") + protegida;
        } else if (const QString nombre = nombreIntocable(cuenta); !nombre.isEmpty()) {
            r.texto = QStringLiteral("No se borró: ") + nombre;
        } else if (const QString usuario = usuarioDeLaSuite(sesion, cuenta); !usuario.isEmpty()) {
            r.texto = QStringLiteral("No se borró: ") + usuario;
        } else {
            const RespuestaCuenta respuesta =
                cuentaServidor(sesion, OperacionCuenta::Borrar, cuenta);
            r.hecho = respuesta.hecha;
            r.texto = respuesta.hecha ? QStringLiteral("Cuenta borrada del servidor")
                                      : QStringLiteral("No se borró: ") + respuesta.mensaje;
            if (!respuesta.sinBitacora.isEmpty())
                r.texto += QStringLiteral(". ") + respuesta.sinBitacora;
        }
        resultados.append(r);
    }
    return resultados;
}

} // namespace usuarios
