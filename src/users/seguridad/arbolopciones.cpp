#include "users/seguridad/arbolopciones.h"

#include "common/controles.h"
#include "platform/ui/guard.h"
#include "users/catalogo.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace seguridad {

namespace {
constexpr int kRolOpcion = Qt::UserRole;
} // namespace

ArbolOpciones::ArbolOpciones(QWidget* padre, bool conMarcas)
    : QWidget(padre) {
    EBuscar = comun::nombrado(new QLineEdit(this), "EBuscar");
    EBuscar->setPlaceholderText(QStringLiteral("Buscar una opción..."));
    EBuscar->setClearButtonEnabled(true);
    TreeView1 = comun::nombrado(new QTreeWidget(this), "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    const QList<catalogo::Opcion>& lista = catalogo::opciones();
    opciones_.resize(lista.size());
    int indice = 0;
    for (const catalogo::Modulo& m : catalogo::modulos()) {
        auto* modulo = new QTreeWidgetItem(TreeView1, {m.titulo});
        modulo->setData(0, kRolOpcion, -1);
        for (const catalogo::Grupo& g : m.grupos) {
            auto* grupo = new QTreeWidgetItem(modulo, {g.titulo});
            grupo->setData(0, kRolOpcion, -1);
            for (const QString& o : g.opciones) {
                auto* opcion = new QTreeWidgetItem(grupo, {o});
                opcion->setData(0, kRolOpcion, indice);
                opcion->setToolTip(0, QStringLiteral("%1, opción %2")
                                          .arg(lista[indice].modulo)
                                          .arg(lista[indice].numero));
                if (conMarcas)
                    opcion->setCheckState(0, Qt::Unchecked);
                opciones_[indice++] = opcion;
            }
        }
    }
    platform::connectGuarded(EBuscar, &QLineEdit::textChanged, this,
                             [this] { filtrar(EBuscar->text()); });
    platform::connectGuarded(TreeView1, &QTreeWidget::currentItemChanged, this,
                             [this] { emit opcionElegida(opcionActual()); });
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(EBuscar);
    columna->addWidget(TreeView1, 1);
}

int ArbolOpciones::opcionActual() const {
    const QTreeWidgetItem* item = TreeView1->currentItem();
    return item ? item->data(0, kRolOpcion).toInt() : -1;
}

QList<int> ArbolOpciones::marcadas() const {
    QList<int> lista;
    for (qsizetype i = 0; i < opciones_.size(); ++i)
        if (opciones_[i]->checkState(0) == Qt::Checked)
            lista.append(int(i));
    return lista;
}

void ArbolOpciones::marcar(const QList<int>& opciones) {
    for (QTreeWidgetItem* item : opciones_)
        item->setCheckState(0, Qt::Unchecked);
    for (int o : opciones)
        if (o >= 0 && o < opciones_.size()) {
            opciones_[o]->setCheckState(0, Qt::Checked);
            opciones_[o]->parent()->setExpanded(true);
            opciones_[o]->parent()->parent()->setExpanded(true);
        }
}

// Shows the options whose caption (or whose group's or module's) holds the
// text, with their groups and modules open; all of them when it is empty.
void ArbolOpciones::filtrar(const QString& texto) {
    const QString buscado = texto.trimmed();
    for (int m = 0; m < TreeView1->topLevelItemCount(); ++m) {
        QTreeWidgetItem* modulo = TreeView1->topLevelItem(m);
        const bool enModulo = modulo->text(0).contains(buscado, Qt::CaseInsensitive);
        bool algunoModulo = false;
        for (int g = 0; g < modulo->childCount(); ++g) {
            QTreeWidgetItem* grupo = modulo->child(g);
            const bool enGrupo = enModulo || grupo->text(0).contains(buscado, Qt::CaseInsensitive);
            bool algunoGrupo = false;
            for (int o = 0; o < grupo->childCount(); ++o) {
                QTreeWidgetItem* opcion = grupo->child(o);
                const bool ve = enGrupo || opcion->text(0).contains(buscado, Qt::CaseInsensitive);
                opcion->setHidden(!ve);
                algunoGrupo = algunoGrupo || ve;
            }
            grupo->setHidden(!algunoGrupo);
            grupo->setExpanded(!buscado.isEmpty() && algunoGrupo);
            algunoModulo = algunoModulo || algunoGrupo;
        }
        modulo->setHidden(!algunoModulo);
        modulo->setExpanded(!buscado.isEmpty() && algunoModulo);
    }
}

} // namespace seguridad
