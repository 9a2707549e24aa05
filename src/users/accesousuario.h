#pragma once

#include "users/companiaeditada.h"
#include "users/diferencias.h"
#include "users/seguridad/reglas.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class PanelReporteAccesos;
class Sesion;
namespace platform {
class Connection;
class DataSet;
} // namespace platform

// Edits what one user may do in one company: the option tree of every
// module, the user's branch and profile in the company, and a copy of the
// user's stored rights onto another user. The company's database is
// reached on a connection of the window's own.
class Tfaccesousuario : public QDialog, public usuarios::CompaniaEditada {
    Q_OBJECT
public:
    Tfaccesousuario(Sesion& sesion, QWidget* owner, const QString& usuario,
                    const QString& compania);
    ~Tfaccesousuario() override;

    // Node data of the option tree.
    enum Rol { RolModulo = Qt::UserRole, RolNumero, RolEstado, RolEsOpcion };

    void lea_opciones_user(const QString& usuario);
    void SpeedButton1Click();  // F2: save
    void SpeedButton5Click();  // F8: copy panel
    void SpeedButton4Click();  // Esc on the copy panel: close it
    void SpeedButton2Click();  // F5: copy the rights
    void SpeedButton6Click();  // "F9: Reporte": report panel
    void SpeedButton9Click();  // F6: the pending changes
    void SpeedButton10Click(); // F7: compare with another user

    // The rights the tree shows, per option of the catalogue.
    usuarios::Estados estadosArbol() const;
    // The user's stored rights as last read or written, per option.
    const usuarios::Estados& guardados() const { return guardados_; }
    // The options that F2 would change.
    QList<usuarios::Diferencia> pendientes() const;
    // What F5 would do to a destination (the copy panel's line); reads its rows.
    QString efectoCopia(const QString& destino);

    // Whether an option node is granted (its state image 1).
    static bool concedida(const QTreeWidgetItem* item);

    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    QFrame* Panel4 = nullptr; // profile
    QComboBox* Agencias = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QFrame* Panel6 = nullptr; // copy panel
    QComboBox* Usua = nullptr;
    PanelReporteAccesos* AdvPanel1 = nullptr; // the access report
    QLabel* Panel5 = nullptr;                 // connecting
    QLabel* LEfecto = nullptr;                // what the copy would do
    QLabel* LPendientes = nullptr;            // what F2 would change
    QLabel* LIncompatible = nullptr;          // the rules the tree breaks
    QLabel* LCompartida = nullptr;            // the other nodes of a shared number
    QToolButton *SpeedButton1 = nullptr, *SpeedButton5 = nullptr, *SpeedButton6 = nullptr,
                *SpeedButton3 = nullptr, *SpeedButton9 = nullptr, *SpeedButton10 = nullptr;

    platform::DataSet* CCompania = nullptr;
    platform::DataSet* CUsuario = nullptr;
    platform::DataSet* CAgencias = nullptr;
    platform::DataSet* CUser = nullptr;
    platform::DataSet* CBorrar = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void construir();
    void construirPerfil();
    void construirArbol();
    void marcarCompartidas();
    static QPair<QString, int> claveDe(const QTreeWidgetItem* nodo);
    void construirCopia();
    void abrir();
    void abrirPerfil();
    void ajustarTamano();
    void abrirAgencias();
    void TreeView1Change(QTreeWidgetItem* actual);
    void actualizarPendientes();
    void leerReglas();
    // The options the tree grants, a bit each in catalogue order.
    seguridad::Opciones opcionesArbol() const;
    // "Incompatible: ..." for the tree as it stands; empty when it breaks no rule.
    QString textoIncompatible() const;
    static void ponerEstado(QTreeWidgetItem* item, int estado);

    Sesion& sesion_;
    bool conPerfil_ = false;
    QList<QTreeWidgetItem*> nodos_;  // option nodes, in catalogue order
    QList<QList<int>> companeras_;   // per node, the other nodes of its number
    QList<usuarios::Derecho> filas_; // the user's stored rows
    usuarios::Estados guardados_;    // the same per option
    QList<seguridad::Regla> reglas_; // incompatibility rules of the general database
    QString errorReglas_;            // why they could not be read
};
