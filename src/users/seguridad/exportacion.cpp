#include "users/seguridad/exportacion.h"

#include "users/catalogo.h"

namespace seguridad {

ExportacionAccesos::ExportacionAccesos(const Accesos& accesos, int compania)
    : accesos_(accesos)
    , compania_(accesos.companias[compania])
    , opciones_(int(catalogo::opciones().size())) {
    for (qsizetype i = 0; i < compania_.usuarios.size(); ++i)
        if (compania_.usuarios[i].conAcceso())
            usuarios_.append(int(i));
    std::sort(usuarios_.begin(), usuarios_.end(), [this](int a, int b) {
        return compania_.usuarios[a].codigo < compania_.usuarios[b].codigo;
    });
}

int ExportacionAccesos::rowCount() const {
    return int(usuarios_.size()) * opciones_;
}

QString ExportacionAccesos::title(int column) const {
    static const char* const titulos[] = {"Compañía", "Código", "Nombre", "Módulo",
                                          "Grupo",    "Opción", "Número", "Estado"};
    return QString::fromUtf8(titulos[column]);
}

QString ExportacionAccesos::text(int row, int column) const {
    const EnCompania& en = compania_.usuarios[usuarios_[row / opciones_]];
    const int opcion = row % opciones_;
    const catalogo::Opcion& o = catalogo::opciones()[opcion];
    switch (column) {
    case 0:
        return compania_.codigo;
    case 1:
        return en.codigo;
    case 2:
        return accesos_.usuarios[en.usuario].nombre;
    case 3:
        return o.modulo;
    case 4:
        return o.grupo;
    case 5:
        return o.titulo;
    case 6:
        return QString::number(o.numero);
    default:
        if (accesos_.usuarios[en.usuario].administrador)
            return QStringLiteral("Sí (administrador)");
        return en.derechos.test(size_t(opcion)) ? QStringLiteral("Sí") : QStringLiteral("No");
    }
}

platform::ExportSource::Value ExportacionAccesos::value(int row, int column) const {
    if (column == 6)
        return {Type::Number, text(row, column),
                double(catalogo::opciones()[row % opciones_].numero)};
    return {Type::Text, text(row, column), 0};
}

QString archivoDeCompania(const QString& codigo) {
    return QStringLiteral("accesos_%1.csv").arg(codigo);
}

} // namespace seguridad
