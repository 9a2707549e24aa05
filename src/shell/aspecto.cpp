#include "shell/aspecto.h"

#include "common/imagenes.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {
// Fusion's light palette in the console's tints, every role of every group
// set: a role left to the desktop would come from a dark desktop's palette
// (light text on the light window).
QPalette paletaClara(const QStyle& estilo) {
    QPalette p = estilo.standardPalette();
    p.setColor(QPalette::Window, QColor(0xef, 0xf2, 0xf6));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf4, 0xf7, 0xfb));
    p.setColor(QPalette::Button, QColor(0xe4, 0xea, 0xf2));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xb3));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe6));
    p.setColor(QPalette::ToolTipText, Qt::black);
    QPalette completa;
    for (int grupo = 0; grupo < QPalette::NColorGroups; ++grupo)
        for (int rol = 0; rol < QPalette::NColorRoles; ++rol) {
            const auto g = QPalette::ColorGroup(grupo);
            const auto r = QPalette::ColorRole(rol);
            completa.setBrush(g, r, p.brush(g, r));
        }
    return completa;
}
} // namespace

void aplicarAspecto(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Mantenimiento - Orvilex"));
    // The desktop's palette, as the platform gives it before the console sets any.
    const bool escritorioOscuro = QApplication::palette().color(QPalette::Window).lightness() < 128;
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (!escritorioOscuro)
        app.setPalette(paletaClara(*app.style()));
    // The logo in every title bar, the window list and the task bar.
    QIcon icono;
    for (int lado : {16, 24, 32, 48, 64, 128})
        icono.addPixmap(imagenes::logo(QSize(lado, lado)));
    QApplication::setWindowIcon(icono);
}
