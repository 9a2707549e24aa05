#pragma once

#include "users/seguridad/accesos.h"

#include <QWidget>
#include <memory>

class QLabel;
class QTabWidget;
class Sesion;

namespace seguridad {

class LecturaAccesos;
class PaginaBitacora;
class PaginaFirmas;
class PaginaIncompatibilidades;
class PaginaMatriz;
class PaginaQuien;
class PaginaReglas;
class PaginaRevision;

// "Seguridad de accesos": who may do what across every company. It reads
// every company once when it opens (F5 again), in the background with a
// waiting panel that counts them, and keeps what may be used in memory; its
// pages answer from there: who may use an option (or what a user may), the
// matrix of a company, the incompatibility rules and where they are broken.
// Its last page reviews the server's weak points on its own keys.
class Tfseguridad : public QWidget {
    Q_OBJECT
public:
    Tfseguridad(Sesion& sesion, QWidget* owner);
    ~Tfseguridad() override;

    void SpeedButton5Click(); // F5: read again
    void SBIndiceClick();     // F11: the console's index on the granted rights
    bool leyendo() const { return lectura_ != nullptr; }
    const Accesos& accesos() const { return accesos_; }

    QLabel* LResumen = nullptr;
    QLabel* Panel3 = nullptr;
    QTabWidget* Paginas = nullptr;
    PaginaQuien* quien = nullptr;
    PaginaMatriz* matriz = nullptr;
    PaginaReglas* reglas = nullptr;
    PaginaIncompatibilidades* incompatibilidades = nullptr;
    PaginaBitacora* bitacoraCambios = nullptr;
    PaginaFirmas* revisionAccesos = nullptr;
    PaginaRevision* revision = nullptr;

signals:
    // A read ended and the pages show it.
    void leido();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void leer();
    void alTerminar();
    void mostrarIncompatibilidades();
    bool enPagina(QWidget* pagina) const;

    Sesion& sesion_;
    Accesos accesos_;
    std::unique_ptr<LecturaAccesos> lectura_;
    bool leido_ = false;
};

} // namespace seguridad
