#pragma once

#include <QWidget>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace seguridad {

// The 14 modules of the catalogue as a tree (module, group, option) with a
// search box on the captions above it. An option node carries its index in
// the catalogue. With check boxes, options are ticked to choose several.
class ArbolOpciones : public QWidget {
    Q_OBJECT
public:
    ArbolOpciones(QWidget* padre, bool conMarcas);

    // The option of the current node; -1 on a module or a group.
    int opcionActual() const;
    // Ticked options, in catalogue order (with check boxes).
    QList<int> marcadas() const;
    void marcar(const QList<int>& opciones);

    QLineEdit* EBuscar = nullptr;
    QTreeWidget* TreeView1 = nullptr;

signals:
    // The current node became an option (or stopped being one: -1).
    void opcionElegida(int opcion);

private:
    void filtrar(const QString& texto);

    QList<QTreeWidgetItem*> opciones_; // by catalogue index
};

} // namespace seguridad
