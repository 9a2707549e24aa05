#pragma once

#include <QIcon>
#include <QPixmap>

// The console's own pictures, painted once: the logo of the header and the
// dialogs, the seal at the header's right edge and the tool panel's picture.
namespace imagenes {
QPixmap logo(const QSize& size);
QPixmap sello(const QSize& size);
QPixmap panel(const QSize& size);

// What the main window's tool buttons open.
enum class Herramienta {
    Impresoras,
    Usuarios,
    Configuracion,
    Auditoria,
    Procedimientos,
    Consulta,
    Script,
    Seguridad
};
// The desktop icon theme's picture for the tool (a printer for the printers,
// users for the user list, ...) where the theme has one, else the
// console's own, painted in its colours.
QIcon herramienta(Herramienta cual);
// The console's own picture of the tool, as herramienta() falls back to.
QPixmap dibujoHerramienta(Herramienta cual, int lado);
} // namespace imagenes
