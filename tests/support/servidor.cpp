#include "support/servidor.h"

#include "platform/data/connection.h"
#include "platform/reports/printerdevice.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHostAddress>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

QString valorDeEntorno(const QString& archivo, const QString& clave) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& linea : f.readAll().split('\n'))
        if (linea.startsWith(clave.toUtf8() + '='))
            return QString::fromUtf8(linea.mid(clave.size() + 1)).trimmed();
    return {};
}

ServidorPrueba& ServidorPrueba::instancia() {
    static ServidorPrueba servidor;
    return servidor;
}

ServidorPrueba::ServidorPrueba() {
    puerto_ = qEnvironmentVariableIntValue("FB_PORT");
    clave_ = qEnvironmentVariable("FB_PASSWORD");
    if (puerto_ == 0) {
        propio_ = std::make_unique<QTemporaryDir>();
        const int rc = QProcess::execute(QStringLiteral(FBSERVER_SCRIPT),
                                         {QStringLiteral("start"), propio_->path()});
        if (rc != 0)
            throw std::runtime_error("cannot start the test Firebird server");
        const QString env = propio_->path() + QStringLiteral("/server.env");
        puerto_ = valorDeEntorno(env, QStringLiteral("FB_PORT")).toInt();
        clave_ = valorDeEntorno(env, QStringLiteral("FB_PASSWORD"));
    }
    datos_ =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvilex-datos-XXXXXX"));
}

ServidorPrueba::~ServidorPrueba() {
    if (propio_)
        QProcess::execute(QStringLiteral(FBSERVER_SCRIPT),
                          {QStringLiteral("stop"), propio_->path()});
}

namespace {
// Runs db/create with these arguments; a failure ends the test program.
void correrCreate(const QStringList& args) {
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(QStringLiteral(DB_CREATE_SCRIPT), args);
    proceso.waitForFinished(300000);
    if (proceso.exitStatus() != QProcess::NormalExit || proceso.exitCode() != 0)
        throw std::runtime_error(("db/create failed: " + proceso.readAll()).toStdString());
}

void copiarCarpeta(const QString& desde, const QString& hacia) {
    QDirIterator archivos(desde, QDir::Files, QDirIterator::Subdirectories);
    while (archivos.hasNext()) {
        const QString origen = archivos.next();
        const QString destino = hacia + origen.mid(desde.size());
        QDir().mkpath(QFileInfo(destino).path());
        if (!QFile::copy(origen, destino))
            throw std::runtime_error(("cannot copy " + origen).toStdString());
    }
}
} // namespace

QString ServidorPrueba::plantilla(bool vacias) {
    // Shared by the test programs of a run: in the folder of the run's
    // server (FB_DIR, written by fbserver), else in this program's own.
    const QString servidor = propio_ ? propio_->path() : qEnvironmentVariable("FB_DIR");
    const QString raiz =
        (servidor.isEmpty() ? datos_->path() : servidor) + QStringLiteral("/plantillas");
    const QString carpeta = raiz + (vacias ? QStringLiteral("/vacias") : QStringLiteral("/demo"));
    QDir().mkpath(raiz);
    // Building takes a while: the others wait for the first to finish.
    QLockFile cerrojo(carpeta + QStringLiteral(".lock"));
    cerrojo.setStaleLockTime(0);
    if (!cerrojo.lock())
        throw std::runtime_error("cannot lock the template databases");
    const QString lista = carpeta + QStringLiteral("/lista");
    if (!QFile::exists(lista)) {
        QDir(carpeta).removeRecursively();
        QStringList args{carpeta, QString::number(puerto_), clave_};
        if (vacias)
            args << QStringLiteral("--empty");
        correrCreate(args);
        QFile marca(lista);
        if (!marca.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot mark the template databases");
    }
    return carpeta;
}

void ServidorPrueba::copiarPlantilla(const QString& carpeta, bool vacias) {
    copiarCarpeta(plantilla(vacias) + QStringLiteral("/datos"), carpeta + QStringLiteral("/datos"));
}

QString ServidorPrueba::crearDatos(bool vacias) {
    const QString carpeta = datos_->path() + QStringLiteral("/juego%1").arg(++creados_);
    copiarPlantilla(carpeta, vacias);
    // The server accounts are the server's, not the copy's: the demo users'
    // start as db/create leaves them, whatever an earlier test did to them.
    if (!vacias)
        correrCreate({carpeta, QString::number(puerto_), clave_, QStringLiteral("--accounts")});
    return QStringLiteral("127.0.0.1/%1:%2").arg(puerto_).arg(carpeta);
}

QString ServidorPrueba::ruta(const QString& ubicacion, const QString& relativa) {
    return ubicacion + QStringLiteral("/datos/") + relativa;
}

QString ServidorPrueba::isql(const QString& database, const QString& sql, bool* ok) {
    return isqlComo(clave_, database, sql, ok);
}

QString isqlComo(const QString& clave, const QString& database, const QString& sql, bool* ok) {
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), clave);
    proceso.setProcessEnvironment(env);
    QStringList argumentos{QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8")};
    if (!database.isEmpty())
        argumentos << database;
    proceso.start(QStringLiteral("isql-fb"), argumentos);
    proceso.write(sql.toUtf8() + "\n");
    proceso.closeWriteChannel();
    proceso.waitForFinished(60000);
    const QString salida = QString::fromUtf8(proceso.readAll());
    if (ok)
        *ok = proceso.exitCode() == 0 && !salida.contains(QLatin1String("Statement failed"));
    return salida;
}

void ServidorPrueba::agregarCompanias(const QString& ubicacion, const QStringList& codigos) {
    auto correr = [this](const QString& sql) {
        bool ok = false;
        const QString salida = isql(QString(), sql, &ok);
        if (!ok)
            throw std::runtime_error(("isql: " + salida).toStdString());
    };
    // The location's folder is on this machine: "127.0.0.1/port:/folder".
    const QString carpeta = ubicacion.mid(ubicacion.indexOf(QLatin1Char(':')) + 1);
    const QString esquema = QStringLiteral(SOURCE_DIR "/db/");
    QString companias;
    // A few databases per run of isql, each run well within its time.
    for (qsizetype desde = 0; desde < codigos.size(); desde += 8) {
        QString sql;
        for (const QString& codigo : codigos.mid(desde, 8)) {
            QDir().mkpath(carpeta + QStringLiteral("/datos/") + codigo);
            sql += QStringLiteral("CREATE DATABASE '%1' PAGE_SIZE 8192 DEFAULT CHARACTER SET "
                                  "WIN1252;\nINPUT '%2company.sql';\nINPUT '%2opciones.sql';\n"
                                  "COMMIT;\n")
                       .arg(ruta(ubicacion, codigo + QStringLiteral("/contabil.fdb")), esquema);
            companias += QStringLiteral("INSERT INTO COMPANIA (COMP_COD, COM_NOMBRE) VALUES "
                                        "('%1', 'Compañía de prueba %1');\n")
                             .arg(codigo);
        }
        correr(sql);
    }
    correr(QStringLiteral("CONNECT '%1';\n%2COMMIT;\n")
               .arg(ruta(ubicacion, QStringLiteral("general.fdb")), companias));
}

bool ServidorPrueba::isqlScript(const QString& database, const QString& script,
                                const QString& salida) {
    QProcess proceso;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), clave_);
    proceso.setProcessEnvironment(env);
    proceso.setStandardOutputFile(salida);
    proceso.start(QStringLiteral("isql-fb"),
                  {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                   QStringLiteral("-i"), script, database});
    proceso.waitForFinished(-1);
    return proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0;
}

namespace {
void fbserver(const QString& orden, const QString& carpeta) {
    if (carpeta.isEmpty())
        throw std::runtime_error("the test Firebird server's folder is unknown (FB_DIR)");
    if (QProcess::execute(QStringLiteral(FBSERVER_SCRIPT), {orden, carpeta}) != 0)
        throw std::runtime_error(("fbserver " + orden + " failed").toStdString());
}
} // namespace

void ServidorPrueba::reiniciar() {
    fbserver(QStringLiteral("restart"), propio_ ? propio_->path() : qEnvironmentVariable("FB_DIR"));
}

void ServidorPrueba::asegurarArrancado() {
    QTcpSocket prueba;
    prueba.connectToHost(QHostAddress::LocalHost, quint16(puerto_));
    if (!prueba.waitForConnected(2000))
        reiniciar();
}

void ServidorPrueba::matar() {
    fbserver(QStringLiteral("kill"), propio_ ? propio_->path() : qEnvironmentVariable("FB_DIR"));
}

QString ServidorPrueba::baseConScript(const QString& script) {
    const QString base = ruta(crearDatos(true), QStringLiteral("001/contabil.fdb"));
    bool ok = false;
    const QString salida = isql(base, script, &ok);
    if (!ok)
        qFatal("isql: %s", qPrintable(salida));
    return base;
}

std::unique_ptr<platform::Connection> ServidorPrueba::conexionSysdba(const QString& database,
                                                                     const QString& nombre) {
    auto c = std::make_unique<platform::Connection>(nombre);
    c->setParam(QStringLiteral("Database"), database);
    c->setParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    c->setParam(QStringLiteral("password"), clave_);
    c->connect();
    return c;
}

QString insertarFilas(const QString& tabla, int filas, const QString& valores) {
    return QStringLiteral("set term ^;\n"
                          "execute block as\n"
                          "declare i integer = 1;\n"
                          "begin\n"
                          "  while (i <= %2) do begin\n"
                          "    insert into %1 values (%3);\n"
                          "    i = i + 1;\n"
                          "  end\n"
                          "end^\n"
                          "set term ;^\n"
                          "commit;\n")
        .arg(tabla)
        .arg(filas)
        .arg(valores);
}

void alAbrirModal(const QString& objeto, std::function<void(QWidget*)> accion) {
    auto* temporizador = new QTimer;
    temporizador->setInterval(10);
    QObject::connect(temporizador, &QTimer::timeout, [temporizador, objeto, accion] {
        QWidget* modal = QApplication::activeModalWidget();
        // A report's setup dialog takes the printers when the print system answers.
        if (modal && modal->objectName() == objeto &&
            !platform::PrinterDevice::instance().refreshing()) {
            temporizador->stop();
            temporizador->deleteLater();
            accion(modal);
        }
    });
    temporizador->start();
}
