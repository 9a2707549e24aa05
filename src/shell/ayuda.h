#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;

// The console's manual (the Spanish help page installed with the program):
// its contents with a search box. Opened from the "Ayuda" menu; it stays
// open beside the console.
class Tfayuda : public QDialog {
    Q_OBJECT
public:
    explicit Tfayuda(QWidget* owner);

    // "Contenido": the page from its start. "Búsqueda": the search box.
    void mostrarContenido();
    void mostrarBusqueda();
    // The next place of the searched text, from the start again after the last.
    void buscarSiguiente();

    QTextBrowser* Contenido = nullptr;
    QLineEdit* EBuscar = nullptr;
    QToolButton* BSiguiente = nullptr;
    QLabel* LResultado = nullptr;

private:
    void buscar(bool desdeElPrincipio);
};

// "Acerca de": the program's name and version, those of Qt and of the
// Firebird client library, and the maker's site.
QString textoAcercaDe(const QString& sitio);
