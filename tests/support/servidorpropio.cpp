#include "support/servidorpropio.h"

#include "support/servidor.h"

#include <QProcess>
#include <stdexcept>

namespace {

void correr(const QString& programa, const QStringList& argumentos,
            const QProcessEnvironment& entorno = QProcessEnvironment::systemEnvironment()) {
    QProcess proceso;
    proceso.setProcessEnvironment(entorno);
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(programa, argumentos);
    proceso.waitForFinished(120000);
    if (proceso.exitStatus() != QProcess::NormalExit || proceso.exitCode() != 0)
        throw std::runtime_error(
            (programa + QStringLiteral(" failed: ") + QString::fromUtf8(proceso.readAll()))
                .toStdString());
}

} // namespace

ServidorPropio::ServidorPropio(const Opciones& opciones) {
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    const auto opcion = [&](const char* nombre, const QString& valor) {
        if (valor.isEmpty())
            entorno.remove(QLatin1String(nombre));
        else
            entorno.insert(QLatin1String(nombre), valor);
    };
    opcion("FBSERVER_SYSDBA_PASSWORD", opciones.claveSysdba);
    opcion("FBSERVER_AUTH_SERVER", opciones.authServer);
    opcion("FBSERVER_USER_MANAGER", opciones.userManager);
    opcion("FBSERVER_WIRE_CRYPT", opciones.wireCrypt);
    const QString servidor = carpeta_.path() + QStringLiteral("/servidor");
    correr(QStringLiteral(FBSERVER_SCRIPT), {QStringLiteral("start"), servidor}, entorno);
    const QString env = servidor + QStringLiteral("/server.env");
    puerto_ = valorDeEntorno(env, QStringLiteral("FB_PORT")).toInt();
    clave_ = valorDeEntorno(env, QStringLiteral("FB_PASSWORD"));

    const QString datos = carpeta_.path() + QStringLiteral("/juego");
    ServidorPrueba::instancia().copiarPlantilla(datos);
    correr(QStringLiteral(DB_CREATE_SCRIPT),
           {datos, QString::number(puerto_), clave_, QStringLiteral("--accounts")});
    ubicacion_ = QStringLiteral("127.0.0.1/%1:%2").arg(puerto_).arg(datos);
}

ServidorPropio::~ServidorPropio() {
    // Nothing of it is kept: killing it is quicker than a clean stop.
    QProcess::execute(QStringLiteral(FBSERVER_SCRIPT),
                      {QStringLiteral("kill"), carpeta_.path() + QStringLiteral("/servidor")});
}

QString ServidorPropio::isql(const QString& base, const QString& sql, bool* ok) const {
    return isqlComo(clave_, ServidorPrueba::ruta(ubicacion_, base), sql, ok);
}
