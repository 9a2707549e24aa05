#include "platform/secret.h"
#include "platform/ui/application.h"
#include "shell/aspecto.h"
#include "shell/lineaordenes.h"
#include "shell/principal.h"

int main(int argc, char** argv) {
    if (const int salida = lineaordenes::atender(argc, argv); salida >= 0)
        return salida;
    // Matches the installed desktop entry (window grouping, Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("orvilex-mantenimiento"));
    // The administrator's password passes through this process in clear
    // for a moment at each attachment: no core file may keep it.
    platform::forbidCoreDumps();
    platform::settleLocalTimeZone();
    platform::Application app(argc, argv);
    if (const int salida = lineaordenes::sobrantes(argc, argv); salida >= 0)
        return salida;
    platform::installSpanishTranslations();
    aplicarAspecto(app);
    Tfprincipal principal;
    principal.mostrar();
    return app.exec();
}
