#include "tools/corridascript.h"

#include "platform/secret.h"
#include "platform/ui/guard.h"

#include <QFile>
#include <stdexcept>
#include <utility>

using herramientas::EstadoCorrida;

CorridaScript::CorridaScript(Parametros parametros, QList<herramientas::Compania> companias,
                             QObject* parent)
    : QObject(parent)
    , parametros_(std::move(parametros)) {
    for (const herramientas::Compania& compania : companias)
        resultados_.append({compania, EstadoCorrida::NoEjecutado, {}});
}

CorridaScript::~CorridaScript() {
    if (!proceso_ || proceso_->state() == QProcess::NotRunning)
        return;
    proceso_->disconnect(this);
    proceso_->kill();
    proceso_->waitForFinished(5000);
}

// The tool appends to its output file: each company starts it empty, so
// that what is shown is its own output only, never an earlier run's.
QString CorridaScript::vaciarResultado() const {
    QFile resultado(parametros_.resultado);
    // The result may show the companies' data: its owner reads it alone,
    // also when the tool makes it.
    if (!resultado.exists() && resultado.open(QIODevice::WriteOnly))
        resultado.close();
    resultado.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (resultado.resize(0))
        return {};
    return QStringLiteral("No se pudo vaciar el archivo de resultados \"%1\" (%2). El script no "
                          "se ejecutó.")
        .arg(parametros_.resultado, resultado.errorString());
}

void CorridaScript::iniciar() {
    const QString error = vaciarResultado();
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    if (parametros_.programa.isEmpty() || resultados_.isEmpty()) {
        finalizar(false);
        return;
    }
    lanzar(0);
}

void CorridaScript::lanzar(int posicion) {
    actual_ = posicion;
    const QString error = posicion > 0 ? vaciarResultado() : QString();
    if (!error.isEmpty()) {
        resultados_[posicion].salida = error;
        resultados_[posicion].estado = EstadoCorrida::ConErrores;
        companiaTerminada(false, -1);
        return;
    }
    delete proceso_;
    proceso_ = new QProcess(this);
    proceso_->setProgram(parametros_.programa);
    proceso_->setArguments(herramientas::argumentosIsql(
        parametros_.script, parametros_.resultado,
        herramientas::rutaBasePrincipal(parametros_.servidor,
                                        resultados_[posicion].compania.codigo)));
    proceso_->setProcessEnvironment(
        herramientas::entornoIsql(parametros_.usuario, parametros_.clave));
    proceso_->setWorkingDirectory(parametros_.carpetaHerramienta);
    proceso_->setProcessChannelMode(QProcess::MergedChannels);
    connect(proceso_, &QProcess::finished, this, [this](int codigo, QProcess::ExitStatus estado) {
        platform::guarded(this, [&] { companiaTerminada(estado == QProcess::NormalExit, codigo); });
    });
    emit companiaIniciada(posicion);
    proceso_->start();
    if (proceso_->waitForStarted())
        return;
    // Not started: the first company ends the run as the tool's absence
    // does; a later one counts as a company with errors.
    if (posicion == 0) {
        actual_ = -1;
        finalizar(false);
        return;
    }
    resultados_[posicion].salida =
        QStringLiteral("No se pudo iniciar la herramienta: %1").arg(proceso_->errorString());
    resultados_[posicion].estado = EstadoCorrida::ConErrores;
    companiaTerminada(false, -1);
}

QString CorridaScript::salidaDeLaHerramienta() const {
    QString texto;
    try {
        if (QFile::exists(parametros_.resultado))
            texto = herramientas::leerArchivoTexto(parametros_.resultado);
    } catch (const std::runtime_error& error) {
        texto = QString::fromUtf8(error.what());
    }
    // Whatever the tool said outside its output file (it could not open it, say).
    const QString consola =
        proceso_->isOpen() ? QString::fromLocal8Bit(proceso_->readAll()).trimmed() : QString();
    if (!consola.isEmpty())
        texto += (texto.isEmpty() ? QString() : QStringLiteral("\n")) + consola;
    return texto;
}

void CorridaScript::companiaTerminada(bool normal, int codigo) {
    herramientas::ResultadoCompania& resultado = resultados_[actual_];
    if (resultado.salida.isEmpty()) {
        resultado.salida = salidaDeLaHerramienta();
        if (detenidoPorUsuario_)
            resultado.salida += QStringLiteral("\nEjecución detenida por el usuario.");
        resultado.estado = herramientas::salidaConErrores(normal, codigo, resultado.salida)
                               ? EstadoCorrida::ConErrores
                               : EstadoCorrida::Correcto;
    }
    if (retenida_) {
        pendiente_ = true;
        return;
    }
    seguir();
}

// After a company: the next one, or the end of the run.
void CorridaScript::seguir() {
    const herramientas::ResultadoCompania& resultado = resultados_[actual_];
    const bool conErrores = resultado.estado == EstadoCorrida::ConErrores;
    const int siguiente = actual_ + 1;
    if (siguiente < total() && !detenerDespues_ && !detenidoPorUsuario_ &&
        !(conErrores && parametros_.detenerseEnError)) {
        lanzar(siguiente);
        return;
    }
    // The companies left are said why they did not run.
    const QString motivo =
        detenerDespues_ || detenidoPorUsuario_
            ? QStringLiteral("No se ejecutó: la ejecución se detuvo a pedido del usuario.")
            : QStringLiteral("No se ejecutó: el script se detuvo en el primer error (%1).")
                  .arg(resultado.compania.codigo);
    for (int i = siguiente; i < total(); ++i)
        resultados_[i].salida = motivo;
    actual_ = -1;
    finalizar(true);
}

void CorridaScript::finalizar(bool arranco) {
    // The password was needed for the tool's runs only.
    platform::wipe(parametros_.clave);
    emit terminada(arranco);
}

void CorridaScript::detenerDespuesDeLaActual() {
    detenerDespues_ = true;
}

void CorridaScript::detenerYa() {
    if (pendiente_) {
        detenerDespues_ = true;
        return;
    }
    if (!enCurso() || !proceso_ || proceso_->state() == QProcess::NotRunning)
        return;
    detenidoPorUsuario_ = true;
    proceso_->kill();
}

void CorridaScript::retener() {
    retenida_ = true;
}

void CorridaScript::soltar() {
    retenida_ = false;
    if (std::exchange(pendiente_, false))
        seguir();
}
