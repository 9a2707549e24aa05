#include "users/cuentas.h"

#include "common/bitacora.h"
#include "platform/data/dataset.h"
#include "platform/data/dberror.h"
#include "platform/secret.h"
#include "session/sesion.h"
#include "users/operaciones.h"
#include "users/registro.h"

#include <QMap>

using platform::ServerUsers;

namespace usuarios {

namespace {

// What the server's user-management calls keep of a name: the bytes of at
// most 31 characters of plain ASCII, cut at the first blank.
constexpr int kLargoMaximo = 31;

QString caracterNoAdmitido(QChar c) {
    if (c.isSpace())
        return QStringLiteral("tiene espacios");
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return QStringLiteral("tiene un carácter de control");
    if (c == QLatin1Char('"'))
        return QStringLiteral("tiene comillas dobles");
    if (c.unicode() > 0x7e)
        return QStringLiteral("tiene «%1»; una cuenta del servidor solo admite letras sin tilde "
                              "ni ñ, dígitos y signos")
            .arg(c);
    return {};
}

} // namespace

NombreCuenta nombreCuenta(const QString& codigo) {
    NombreCuenta cuenta;
    if (codigo.isEmpty()) {
        cuenta.motivo = QStringLiteral("está vacío");
        return cuenta;
    }
    for (QChar c : codigo) {
        cuenta.motivo = caracterNoAdmitido(c);
        if (!cuenta.valido())
            return cuenta;
    }
    if (codigo.size() > kLargoMaximo) {
        cuenta.motivo = QStringLiteral("tiene más de %1 caracteres").arg(kLargoMaximo);
        return cuenta;
    }
    // The server puts a-z in upper case and leaves every other character.
    cuenta.nombre = codigo;
    for (QChar& c : cuenta.nombre)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return cuenta;
}

QString mensajeCodigoNoValido(const QString& codigo, const QString& motivo) {
    return QStringLiteral("El código «%1» no sirve para una cuenta del servidor: %2.")
        .arg(codigo, motivo);
}

namespace {

// The other codes of the general database that share the account `cuenta`.
QStringList gemelos(Sesion& sesion, const QString& cuenta, const QString& codigo) {
    QStringList codigos;
    try {
        platform::DataSet filas(QStringLiteral("CGemelos"), &sesion.orvilex);
        filas.setCommandText(QStringLiteral("select usua_cod from usuario where upper(usua_cod) = "
                                            "? and usua_cod <> ? order by usua_cod"),
                             {cuenta, codigo});
        filas.open();
        for (int r = 0; r < filas.rowCount(); ++r)
            codigos << QStringLiteral("«%1»").arg(filas.textAt(r, 0));
    } catch (const platform::DbError& error) {
        // The refusal stands without the twin's name.
        sesion.anotarError(error.text());
    }
    return codigos;
}

} // namespace

QString cuentaNoPropia(Sesion& sesion, const QString& codigo) {
    const NombreCuenta cuenta = nombreCuenta(codigo);
    if (!cuenta.valido())
        return mensajeCodigoNoValido(codigo, cuenta.motivo);
    if (cuenta.nombre == codigo)
        return {};
    QString texto = QStringLiteral("El código «%1» no es el nombre de su cuenta del servidor: el "
                                   "servidor lo toma por %2")
                        .arg(codigo, cuenta.nombre);
    const QStringList otros = gemelos(sesion, cuenta.nombre, codigo);
    if (!otros.isEmpty())
        texto += QStringLiteral(", la cuenta del usuario ") + otros.join(QStringLiteral(", "));
    return texto + QLatin1Char('.');
}

bool esAdministradorServidor(const QString& codigo) {
    return codigo.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
}

namespace {

// The server's codes for the user-management calls.
constexpr long kLoginRechazado = 335544472;
constexpr long kNombreLargo = 335544747;
constexpr long kClaveLarga = 335544748;
constexpr long kSinNombre = 335544749;
constexpr long kSinClave = 335544750;
constexpr long kProtocolo = 335544751;
constexpr long kYaExiste = 335544752;
constexpr long kNoExiste = 335544753;
constexpr long kErrorAlAgregar = 335544754;
constexpr long kErrorAlModificar = 335544755;
constexpr long kErrorAlBorrar = 335544756;
constexpr long kErrorSeguridad = 335544757;
constexpr long kLlaveUnica = 335544665;

struct Mensajes {
    const char* crear;
    const char* borrar;
    const char* cambiar;
};

const QMap<long, Mensajes>& tabla() {
    static const QMap<long, Mensajes> t{
        {kLoginRechazado,
         {"El Nombre de usuario o password con el que entró al módulo no es un usuario "
          "registrado del servidor Interbase.",
          "El Nombre de usuario o password con el que entró al módulo no es un usuario "
          "registrado del servidor Interbase.",
          "El Nombre de usuario o password con el que entró al módulo no es un usuario "
          "registrado del servidor Interbase."}},
        {kNombreLargo,
         {"La base de datos de seguridad no acepta nombres tan largos",
          "La base de datos de seguridad no acepta nombres tan largos",
          "La base de datos de seguridad no acepta nombres tan largos"}},
        {kClaveLarga,
         {"El password es más grande que 8 bytes", "El password es más grande que 8 bytes",
          "El password es más grande que 8 bytes"}},
        {kSinNombre,
         {"No se ha pasado el nombre del nuevo usuario",
          "No se ha pasado el nombre del nuevo usuario",
          "No se ha pasado el nombre del nuevo usuario"}},
        {kSinClave,
         {"No se ha pasado el password", "No se ha pasado el password",
          "No se ha pasado el password"}},
        {kProtocolo,
         {"El protocolo especificado no es válido", "El protocolo especificado no es válido",
          "El protocolo especificado no es válido"}},
        {kYaExiste,
         {"El usuario que se intenta añadir ya existe en Interbase",
          "El usuario que se intenta añadir ya existe",
          "El usuario que se intenta añadir ya existe"}},
        {kNoExiste,
         {nullptr, "El usuario que se intenta borrar no existe en la base de datos de seguridad",
          "El usuario no existe en la base de datos de seguridad"}},
        {kErrorAlAgregar,
         {"El usuario actual no puede crear nuevos usuarios de Interbase",
          "El usuario actual no puede crear nuevos usuarios",
          "El usuario actual no puede crear nuevos usuarios"}},
        {kErrorAlModificar, {nullptr, nullptr, "Error al intentar modificar un usuario"}},
        {kErrorAlBorrar, {nullptr, "Error al intentar borrar un usuario", nullptr}},
        {kErrorSeguridad,
         {"Error al modificar la base de datos de seguridad de Interbase",
          "Error al modificar la base de datos de seguridad",
          "Error al modificar la base de datos de seguridad"}},
    };
    return t;
}

// The server could not be reached: stopped, restarted, the network cut.
bool sinConexion(const ServerUsers::Result& resultado) {
    for (long red :
         {335544421L, 335544721L, 335544722L, 335544726L, 335544727L, 335544528L, 335544856L})
        if (resultado.has(red))
            return true;
    return false;
}

QString textoSinConexion() {
    return QStringLiteral("No se pudo hablar con el servidor para cambiar la cuenta (se reinició "
                          "o se cortó la red). Vuelva a intentarlo.");
}

} // namespace

QString mensajeCuenta(OperacionCuenta operacion, const ServerUsers::Result& resultado) {
    if (!resultado.failed)
        return QString();
    if (sinConexion(resultado))
        return textoSinConexion();
    long codigo = resultado.code;
    // Firebird 3 tells a duplicate account as a failed addition caused by
    // a unique-key violation of its user list.
    if (codigo == kErrorAlAgregar && resultado.has(kLlaveUnica))
        codigo = kYaExiste;
    const auto fila = tabla().constFind(codigo);
    const char* texto = nullptr;
    if (fila != tabla().constEnd())
        texto = operacion == OperacionCuenta::Crear    ? fila->crear
                : operacion == OperacionCuenta::Borrar ? fila->borrar
                                                       : fila->cambiar;
    if (texto)
        return QString::fromUtf8(texto);
    // A refusal without its own wording is still told, with the server's code.
    return QStringLiteral("El servidor no realizó la operación sobre el usuario (error %1).")
        .arg(resultado.code);
}

QString mensajeSinCliente() {
    return QStringLiteral("No se pudo cargar la librería cliente del servidor (%1). No se hizo "
                          "ningún cambio en los usuarios del servidor.")
        .arg(ServerUsers::libraryName());
}

namespace {

QString textoOperacion(OperacionCuenta operacion) {
    return operacion == OperacionCuenta::Crear    ? QStringLiteral("crear")
           : operacion == OperacionCuenta::Borrar ? QStringLiteral("borrar")
                                                  : QStringLiteral("cambiar la clave");
}

// "crear la cuenta X", "cambiar la clave de la cuenta X".
QString queSePide(OperacionCuenta operacion, const QString& cuenta) {
    return operacion == OperacionCuenta::CambiarClave
               ? QStringLiteral("cambiar la clave de la cuenta %1").arg(cuenta)
               : QStringLiteral("%1 la cuenta %2").arg(textoOperacion(operacion), cuenta);
}

// The server's answer in the change log of the general database; what
// stopped it, or empty.
QString anotarCuenta(Sesion& sesion, OperacionCuenta operacion, const RespuestaCuenta& respuesta) {
    const QString que = textoOperacion(operacion);
    const QString resultado = respuesta.hecha ? QStringLiteral("hecho")
                                              : QStringLiteral("rechazado: ") + respuesta.mensaje;
    try {
        bitacora::anotarAparte(sesion.orvilex, bitacora::autorDe(sesion),
                               {{registro::kCuenta, respuesta.cuenta, que, {}, resultado, {}}});
    } catch (const platform::DbError& error) {
        sesion.anotarError(QStringLiteral("No se anotó en la bitácora la cuenta %1 (%2: %3): %4")
                               .arg(respuesta.cuenta, que, resultado, error.text()));
        return motivo(error);
    }
    return {};
}

} // namespace

namespace {

// The legacy user manager keeps only the first 8 characters of a password:
// a longer new one for an account it keeps is refused before anything
// changes (empty when nothing would be cut).
QString claveQueSeCortaria(Sesion& sesion, OperacionCuenta operacion, const QString& cuenta,
                           const QString& clave) {
    constexpr int kLargoAntiguo = 8;
    if (operacion != OperacionCuenta::CambiarClave || clave.size() <= kLargoAntiguo)
        return {};
    QString plugin;
    try {
        platform::DataSet filas(QStringLiteral("CPlugin"), &sesion.orvilex);
        filas.setCommandText(QStringLiteral("select trim(sec$plugin) from sec$users where "
                                            "sec$user_name = ?"),
                             {cuenta});
        filas.open();
        plugin = filas.isEmpty() ? QString() : filas.textAt(0, 0).trimmed();
    } catch (const platform::DbError& error) {
        // Who may not read the accounts may not change them either: the
        // server says so itself.
        sesion.anotarError(error.text());
    }
    if (plugin != QLatin1String("Legacy_UserManager"))
        return {};
    return QStringLiteral("No se cambió la clave de la cuenta %1: el servidor la guarda con su "
                          "gestor de usuarios antiguo (Legacy_UserManager), que solo conserva los "
                          "primeros %2 caracteres de una clave, y la nueva tiene %3. Escriba una "
                          "de %2 caracteres o menos, o pase la cuenta a Srp.")
        .arg(cuenta)
        .arg(kLargoAntiguo)
        .arg(clave.size());
}

} // namespace

RespuestaCuenta cuentaServidor(Sesion& sesion, OperacionCuenta operacion, const QString& codigo,
                               const QString& clave) {
    RespuestaCuenta respuesta;
    if (const QString ajena = cuentaNoPropia(sesion, codigo); !ajena.isEmpty()) {
        respuesta.codigoNoValido = true;
        respuesta.mensaje = ajena + QStringLiteral(" No se hizo ningún cambio en el servidor.");
        return respuesta;
    }
    const NombreCuenta cuenta = nombreCuenta(codigo);
    respuesta.cuenta = cuenta.nombre;
    if (!ServerUsers::load()) {
        respuesta.sinCliente = true;
        respuesta.mensaje = mensajeSinCliente();
        return respuesta;
    }
    if (const QString corta = claveQueSeCortaria(sesion, operacion, cuenta.nombre, clave);
        !corta.isEmpty()) {
        respuesta.detenida = true;
        respuesta.mensaje = corta;
        return respuesta;
    }
    // The server keeps no transaction with the log: a row that could not
    // be written would leave the change unrecorded.
    try {
        bitacora::probarAparte(sesion.orvilex, bitacora::autorDe(sesion));
    } catch (const platform::DbError& error) {
        sesion.anotarError(error.text());
        respuesta.detenida = true;
        if (error.kind() == platform::DbError::Kind::Connection) {
            respuesta.sinConexion = true;
            respuesta.mensaje = textoSinConexion();
            return respuesta;
        }
        respuesta.mensaje = QStringLiteral("No se pidió al servidor %1: no se puede escribir en "
                                           "la bitácora de cambios de la BD general (%2). No se "
                                           "hizo ningún cambio.")
                                .arg(queSePide(operacion, cuenta.nombre), motivo(error));
        return respuesta;
    }
    ServerUsers::Request pedido;
    pedido.server = platform::serverOfLocation(sesion.servidor);
    pedido.userName = cuenta.nombre;
    pedido.password = clave;
    pedido.dbaUserName = sesion.usuario_actual;
    pedido.dbaPassword = sesion.clave();
    const auto llamada = operacion == OperacionCuenta::Crear    ? ServerUsers::Operation::Add
                         : operacion == OperacionCuenta::Borrar ? ServerUsers::Operation::Delete
                                                                : ServerUsers::Operation::Modify;
    const ServerUsers::Result resultado = ServerUsers::call(llamada, pedido);
    platform::wipe(pedido.dbaPassword);
    platform::wipe(pedido.password);
    respuesta.hecha = !resultado.failed;
    respuesta.noExiste = resultado.failed && resultado.code == kNoExiste;
    respuesta.sinConexion = resultado.failed && sinConexion(resultado);
    respuesta.mensaje = mensajeCuenta(operacion, resultado);
    if (const QString fallo = anotarCuenta(sesion, operacion, respuesta);
        !fallo.isEmpty() && respuesta.hecha)
        respuesta.sinBitacora = QStringLiteral("El servidor hizo lo pedido (%1), pero no quedó "
                                               "anotado en la bitácora de cambios: %2.")
                                    .arg(queSePide(operacion, cuenta.nombre), fallo);
    return respuesta;
}

} // namespace usuarios
