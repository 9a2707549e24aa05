#pragma once

// A main window logged in as the start-up flow leaves it.
#include "shell/principal.h"
#include "support/sesion/sesionprueba.h"

#include <QLineEdit>

inline void iniciarMarco(Tfprincipal& p, const QString& ubicacion, const QString& usuario,
                         const QString& clave, const QString& compania, const QString& carpeta) {
    iniciarSesion(p.sesion(), ubicacion, usuario, clave, compania, carpeta);
    p.pendiente_acceso = false;
    p.EUsuario->setText(p.sesion().usuario_actual);
}
