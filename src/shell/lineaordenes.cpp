#include "shell/lineaordenes.h"

#include <cstdio>
#include <cstring>

namespace lineaordenes {

namespace {
const char* nombrePrograma(const char* ruta) {
    const char* barra = std::strrchr(ruta, '/');
    return barra ? barra + 1 : ruta;
}

void ayuda(const char* programa) {
    std::printf("Uso: %s [--help | --version]\n", programa);
    std::fputs("\n"
               "Consola de mantenimiento y seguridad del sistema contable Orvilex: usuarios y\n"
               "cuentas del servidor Firebird, empresas y derechos de acceso de cada usuario,\n"
               "auditoría, parámetros de configuración, impresoras y herramientas SQL; y la\n"
               "ventana Seguridad de accesos: quién puede qué, reglas de incompatibilidad,\n"
               "bitácora de cambios, revisiones firmadas con su sello y revisión de seguridad.\n"
               "\n"
               "La carpeta de la aplicación es la carpeta actual al iniciar. Contiene:\n"
               "  SERVIDORES.cfg                        servidores ofrecidos al ingresar\n"
               "  impresoras.cfg                        impresoras que usa el sistema\n"
               "  ERRORES.TXT                           registro de errores\n"
               "  mantenimiento/reportes/auditoria.rav  proyecto de los reportes\n"
               "  mantenimiento.ini                     lo que recuerda la estación (nunca\n"
               "                                        una clave)\n"
               "\n"
               "Instalado, el programa se inicia con orvilex-mantenimiento: usa la carpeta\n"
               "actual si contiene SERVIDORES.cfg y, si no, ~/.local/share/orvilex/mantenimiento,\n"
               "que prepara al primer inicio.\n"
               "\n"
               "Opciones:\n"
               "  -h, --help     muestra esta ayuda y termina\n"
               "      --version  muestra la versión y termina\n",
               stdout);
}
} // namespace

int atender(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            ayuda(nombrePrograma(argv[0]));
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Mantenimiento - Orvilex " MANTENIMIENTO_VERSION);
            return 0;
        }
    }
    return -1;
}

int sobrantes(int argc, char** argv) {
    if (argc <= 1)
        return -1;
    std::fprintf(stderr, "%s: opción desconocida: %s\nUse %s --help para ver las opciones.\n",
                 nombrePrograma(argv[0]), argv[1], nombrePrograma(argv[0]));
    return 2;
}

} // namespace lineaordenes
