#include "session/sesion.h"

#include "platform/data/dberror.h"
#include "platform/secret.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "session/cifrado.h"
#include "session/errores.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>

using platform::Connection;
using platform::DataSet;
using platform::Dialogs;
using platform::FieldDef;

namespace {
// The warning's duration is read in tenths of a second; beyond an hour a
// stored value is taken as a mistake.
constexpr int kDecimasPorDefecto = 25;
constexpr int kDecimasMaximas = 36000;
} // namespace

Sesion::Sesion(QObject* parent)
    : QObject(parent) {
    dir_aplicacion = QDir::toNativeSeparators(QDir::currentPath());
    QConfiguracion = {QStringLiteral("QConfiguracion"), &ConMantenim, {}, {}};
    CConfiguracion = cliente(QConfiguracion, QStringLiteral("CConfiguracion"), {}, this);
    platform::setErrorHandler(
        [this](QObject* sender, const std::exception& e) { ENoManejada(sender, e); });
}

Sesion::~Sesion() {
    platform::setErrorHandler({});
}

void Sesion::setClave(const QString& clave) {
    QByteArray plana = clave.toUtf8();
    clave_cifrada = encripta(plana);
    platform::wipe(plana);
}

QString Sesion::clave() const {
    QByteArray plana = desencripta(clave_cifrada);
    const QString clave = QString::fromUtf8(plana);
    platform::wipe(plana);
    return clave;
}

DataSet* Sesion::cliente(const Fuente& fuente, const QString& nombre, const QList<FieldDef>& campos,
                         QObject* owner) const {
    auto* datos = new DataSet(nombre, fuente.conexion, owner);
    datos->setSourceName(fuente.nombre);
    datos->setFields(campos);
    if (!fuente.tabla.isEmpty())
        datos->setTableName(fuente.tabla);
    else if (!fuente.sql.isEmpty())
        datos->setCommandText(fuente.sql);
    return datos;
}

Fuente Sesion::en(const Fuente& fuente, Connection& conexion) {
    Fuente otra = fuente;
    otra.conexion = &conexion;
    return otra;
}

// ---------------------------------------------------------------- databases

QString Sesion::rutaGeneral() const {
    return servidor + QStringLiteral("/datos/general.fdb");
}

QString Sesion::rutaCompania(const QString& codigo) const {
    return servidor + QStringLiteral("/datos/") + codigo + QStringLiteral("/contabil.fdb");
}

void Sesion::apuntar(Connection& conexion, const QString& database) {
    conexion.disconnect();
    conexion.setParam(QStringLiteral("Database"), database);
    conexion.setParam(QStringLiteral("User_Name"), usuario_actual);
    conexion.setParam(QStringLiteral("password"), QString());
    usarClave(conexion);
    conexion.connect();
}

void Sesion::usarClave(Connection& conexion) const {
    conexion.setPasswordSource([this] { return clave(); });
}

void Sesion::conectarCompaniaDeTrabajo() {
    apuntar(ConMantenim, rutaCompania(compania_actual));
}

std::unique_ptr<Connection> Sesion::nuevaConexion() {
    return std::make_unique<Connection>(QStringLiteral("ConCompania%1").arg(++conexiones_));
}

std::unique_ptr<Connection> Sesion::conexionCompania(const QString& codigo) {
    std::unique_ptr<Connection> conexion = nuevaConexion();
    apuntar(*conexion, rutaCompania(codigo));
    return conexion;
}

QString Sesion::configuracion(const QString& modulo, const QString& categoria,
                              const QString& propiedad) {
    return configuracion(ConMantenim, modulo, categoria, propiedad);
}

QString Sesion::configuracion(Connection& conexion, const QString& modulo, const QString& categoria,
                              const QString& propiedad) {
    CConfiguracion->close();
    CConfiguracion->setConnection(&conexion);
    CConfiguracion->setCommandText(
        QStringLiteral("select conf_valor from configuracion where conf_modulo = ? and "
                       "conf_categoria = ? and conf_propiedad = ?"),
        {modulo, categoria, propiedad});
    CConfiguracion->open();
    const bool hay = CConfiguracion->rowCount() >= 1;
    const QString valor = hay ? CConfiguracion->valueAt(0, 0).toString() : QString();
    // The dataset must not keep a connection that may go away with its window.
    if (&conexion != &ConMantenim) {
        CConfiguracion->close();
        CConfiguracion->setConnection(&ConMantenim);
    }
    if (!hay)
        Dialogs::instance().error(QApplication::activeWindow(),
                                  QStringLiteral("No se encontró la configuración ") + propiedad);
    return valor;
}

void Sesion::mostrar_advertencia(const QString& texto) {
    Dialogs::instance().beep();
    // The look-up runs inside the error handler: a failure of its own falls
    // back to the usual duration instead of raising a second error.
    int decimas = kDecimasPorDefecto;
    try {
        bool ok = false;
        const qlonglong leido = configuracion(QStringLiteral("GENERAL"), QStringLiteral("GENERAL"),
                                              QStringLiteral("DURACION DE LAS ADVERTENCIAS"))
                                    .trimmed()
                                    .toLongLong(&ok);
        if (ok && leido > 0)
            decimas = int(std::min<qlonglong>(leido, kDecimasMaximas));
    } catch (const std::exception&) {
    }
    emit advertencia(QStringLiteral("Advertencia: ") + texto, decimas * 100);
}

// ---------------------------------------------------------------- errors

void Sesion::ConfigurarProviders(QObject* form) {
    for (QObject* hijo : form->children()) {
        if (auto* datos = qobject_cast<DataSet*>(hijo)) {
            datos->onUpdateError = [this](DataSet& d, const platform::DbError& e,
                                          platform::UpdateResponse& respuesta) {
                respuesta = platform::UpdateResponse::Abort;
                ManejarError(&d, &d, e.text());
            };
            auto cliente = [this](DataSet& d, const platform::DbError& e, platform::DataAction& a) {
                ManejarClientError(d, e, a);
            };
            datos->onPostError = cliente;
            datos->onEditError = cliente;
            datos->onDeleteError = cliente;
        } else if (!hijo->children().isEmpty()) {
            ConfigurarProviders(hijo);
        }
    }
}

void Sesion::ManejarError(QObject* sender, DataSet* datos, const QString& texto,
                          bool esErrorDeBase) {
    anotarError(texto);
    Dialogs& dialogos = Dialogs::instance();
    QString aviso = texto;
    if (datos && sender) {
        aviso = errores::mensajeProveedor(texto, datos->sourceName());
    } else if (datos) {
        mostrar_advertencia(datos->name() + QStringLiteral(": ") + texto);
        aviso = errores::mensajeCliente(texto, *datos);
    } else {
        aviso = errores::mensajeNoManejado(texto, esErrorDeBase, usuario_actual);
    }
    dialogos.beep();
    dialogos.error(QApplication::activeWindow(), aviso);
}

void Sesion::anotarError(const QString& texto) {
    Dialogs& dialogos = Dialogs::instance();
    const QDateTime ahora = dialogos.now();
    errores::anotar(dir_aplicacion,
                    errores::lineaRegistro(ahora.date().toString(dialogos.shortDateFormat()),
                                           ahora.time().toString(dialogos.longTimeFormat()),
                                           usuario_actual, texto));
    emit mensaje(texto);
}

void Sesion::ManejarClientError(DataSet& datos, const platform::DbError& error,
                                platform::DataAction& accion) {
    accion = platform::DataAction::Abort;
    ManejarError(nullptr, &datos, error.text());
}

void Sesion::ENoManejada(QObject* sender, const std::exception& error) {
    if (const auto* db = dynamic_cast<const platform::DbError*>(&error))
        ManejarError(sender, nullptr, db->text(), true);
    else
        ManejarError(sender, nullptr, QString::fromUtf8(error.what()), false);
}

bool Sesion::proteger(QObject* sender, const std::function<void()>& trabajo) {
    return platform::guarded(sender, trabajo);
}
