#include "support/sesion/sesionprueba.h"

void iniciarSesion(Sesion& s, const QString& ubicacion, const QString& usuario,
                   const QString& clave, const QString& compania, const QString& carpeta) {
    s.dir_aplicacion = carpeta;
    s.servidor = ubicacion;
    s.usuario_actual = usuario.toUpper();
    s.setClave(clave);
    s.compania_actual = compania;
    s.ConGeneral.setParam(QStringLiteral("Database"), s.rutaGeneral());
    s.ConGeneral.setParam(QStringLiteral("User_Name"), usuario);
    s.usarClave(s.ConGeneral);
    s.ConGeneral.connect();
    s.apuntar(s.orvilex, s.rutaGeneral());
    s.conectarCompaniaDeTrabajo();
}

void SesionPrueba::iniciar(const QString& usuario, const QString& clave, const QString& compania) {
    iniciarEn(ServidorPrueba::instancia().crearDatos(), usuario, clave, compania);
}

void SesionPrueba::iniciarEn(const QString& ubicacionDada, const QString& usuario,
                             const QString& clave, const QString& compania) {
    ubicacion = ubicacionDada;
    marco.reset();
    sesion = std::make_unique<Sesion>();
    iniciarSesion(*sesion, ubicacion, usuario, clave, compania, carpeta.path());
    marco = std::make_unique<QMainWindow>();
    marco->setWindowTitle(QStringLiteral("Mantenimiento - Orvilex"));
    mdi = new QMdiArea(marco.get());
    marco->setCentralWidget(mdi);
    marco->resize(1024, 768);
    marco->show();
}
