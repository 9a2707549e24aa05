#include "users/seguridad/lectura.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/secret.h"
#include "session/sesion.h"
#include "users/conciliacion.h"

#include <QEventLoop>

using platform::Connection;
using platform::DataSet;

namespace seguridad {

LecturaAccesos::LecturaAccesos(const Sesion& sesion, Accesos accesos, int hilos, QObject* parent)
    : QObject(parent)
    , accesos_(std::move(accesos))
    , usuario_(sesion.usuario_actual)
    , clave_(sesion.clave()) {
    for (const CompaniaAccesos& c : accesos_.companias)
        rutas_ << sesion.rutaCompania(c.codigo);
    // The workers reach their companies through this pointer: the list is
    // not touched (nor detached) while they run.
    companias_ = accesos_.companias.data();
    const int cuantos = std::max(1, std::min(hilos, total()));
    vivos_ = cuantos;
    if (total() == 0) {
        platform::wipe(clave_);
        QMetaObject::invokeMethod(this, &LecturaAccesos::terminada, Qt::QueuedConnection);
        return;
    }
    for (int h = 0; h < cuantos; ++h)
        hilos_.emplace_back([this, h] { trabajar(h); });
}

LecturaAccesos::~LecturaAccesos() {
    detener_ = true;
    for (std::thread& h : hilos_)
        h.join();
    platform::wipe(clave_);
}

void LecturaAccesos::trabajar(int hilo) {
    for (int i = siguiente_++; i < total() && !detener_; i = siguiente_++) {
        leerCompania(i, QStringLiteral("Seguridad%1-%2").arg(hilo).arg(i));
        const int leidas = ++leidas_;
        QMetaObject::invokeMethod(
            this, [this, leidas] { emit avance(leidas, total()); }, Qt::QueuedConnection);
    }
    // The last worker to end tells the window; the password goes with it.
    if (--vivos_ == 0 && !detener_) {
        platform::wipe(clave_);
        QMetaObject::invokeMethod(this, &LecturaAccesos::terminada, Qt::QueuedConnection);
    }
}

void LecturaAccesos::leerCompania(int indice, const QString& nombreConexion) {
    CompaniaAccesos& compania = companias_[indice];
    try {
        Connection conexion(nombreConexion);
        conexion.setTarget(rutas_[indice], usuario_, clave_);
        conexion.connect();
        compania.cabeza = leerCabezaSiPuede(conexion, compania.cabezaSinPermiso);
        bool conIndice = false;
        QString juego;
        {
            DataSet indice(QStringLiteral("CIndice"), &conexion);
            indice.setCommandText(sentenciaIndice());
            indice.open();
            conIndice = indice.valueAt(0, 0).toInt() > 0;
            juego = indice.textAt(0, 1);
            compania.indiceConcedidos = indice.valueAt(0, 2).toInt() > 0;
        }
        QList<FilaCompania> filas;
        {
            DataSet datos(QStringLiteral("CAccesos"), &conexion);
            datos.setCommandText(sentenciaCompania(conIndice, juego));
            datos.open();
            filas.reserve(datos.rowCount());
            for (int r = 0; r < datos.rowCount(); ++r) {
                const QString clase = datos.textAt(r, 0);
                filas.append({clase.isEmpty() ? char(0) : char(clase[0].unicode()),
                              datos.textAt(r, 1), datos.textAt(r, 2), datos.valueAt(r, 3).toInt(),
                              datos.valueAt(r, 4).toULongLong()});
            }
        }
        completarCompania(accesos_, compania, filas);
    } catch (const std::exception& error) {
        compania.error = usuarios::textoDeError(error);
        compania.usuarios.clear();
    }
}

Accesos leerAccesos(Sesion& sesion, int hilos) {
    LecturaAccesos lectura(sesion, leerGeneral(sesion.orvilex, sesion.usuario_actual), hilos);
    QEventLoop espera;
    QObject::connect(&lectura, &LecturaAccesos::terminada, &espera, &QEventLoop::quit);
    espera.exec();
    return lectura.accesos();
}

} // namespace seguridad
