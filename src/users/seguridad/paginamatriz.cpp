#include "users/seguridad/paginamatriz.h"

#include "common/controles.h"
#include "common/salidagrilla.h"
#include "common/teclas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "users/catalogo.h"
#include "users/seguridad/consultas.h"
#include "users/seguridad/exportacion.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

using platform::Dialogs;
using platform::FieldDef;
using platform::FieldKind;
using platform::GridColumn;

namespace seguridad {

namespace {

// Code, name, administrator, access, a column per module and the total.
QList<FieldDef> camposMatriz() {
    QList<FieldDef> campos{
        {QStringLiteral("CODIGO"), FieldKind::String, 31, false, QStringLiteral("Código")},
        {QStringLiteral("NOMBRE"), FieldKind::String, 60, false, QStringLiteral("Nombre")},
        {QStringLiteral("ADMIN"), FieldKind::String, 2, false, QStringLiteral("Adm.")},
        {QStringLiteral("ACCESO"), FieldKind::String, 40, false, QStringLiteral("Acceso")}};
    const QList<catalogo::Modulo>& modulos = catalogo::modulos();
    for (qsizetype m = 0; m < modulos.size(); ++m)
        campos.append(
            {QStringLiteral("M%1").arg(m), FieldKind::Integer, 4, false,
             QStringLiteral("%1 (%2)").arg(modulos[m].titulo).arg(opcionesPorModulo()[m])});
    campos.append({QStringLiteral("TOTAL"), FieldKind::Integer, 4, false,
                   QStringLiteral("Total (%1)").arg(catalogo::opciones().size())});
    return campos;
}

// Narrow to begin with: the grid widens each to its title and values, so
// that more modules fit on screen.
QList<GridColumn> columnasMatriz(const QList<FieldDef>& campos) {
    QList<GridColumn> columnas;
    for (const FieldDef& c : campos) {
        GridColumn columna{c.name};
        columna.width = c.name == QLatin1String("NOMBRE") ? 150 : 40;
        columnas.append(columna);
    }
    return columnas;
}

QString textoAcceso(const FilaMatriz& f) {
    return f.conAcceso ? QStringLiteral("Sí") : QStringLiteral("Guardado, sin acceso");
}

} // namespace

PaginaMatriz::PaginaMatriz(QWidget* padre)
    : QWidget(padre) {
    setObjectName(QStringLiteral("PaginaMatriz"));
    Compania = comun::nombrado(new QComboBox(this), "Compania");
    const QList<FieldDef> campos = camposMatriz();
    matriz = crearLista(this, QStringLiteral("DBGridMatriz"), QStringLiteral("Matriz"),
                        QStringLiteral("Matriz de accesos"), campos, columnasMatriz(campos));
    matriz.grilla->setFitColumnsToWidth(false);
    Panel3 = comun::panelEspera(this, QStringLiteral("Panel3"), QStringLiteral("Exportando..."));
    auto* exportar = comun::botonAccion(this, QStringLiteral("SBExportar"),
                                        QStringLiteral("F3: &Exportar compañía"));
    auto* todas = comun::botonAccion(this, QStringLiteral("SBExportarTodas"),
                                     QStringLiteral("F4: Exportar &todas"));
    comun::alPulsar(exportar, this, [this] { SBExportarClick(); });
    comun::alPulsar(todas, this, [this] { SBExportarTodasClick(); });
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(new QLabel(QStringLiteral("Compañía:"), this));
    arriba->addWidget(Compania, 1);
    arriba->addWidget(exportar);
    arriba->addWidget(todas);
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(arriba);
    columna->addWidget(matriz.caja, 1);
    platform::connectGuarded(Compania, &QComboBox::currentIndexChanged, this, [this] { llenar(); });
    platform::connectGuarded(matriz.grilla, &QAbstractItemView::doubleClicked, this,
                             [this] { abrirUsuario(); });
    comun::tablaDeTeclas(matriz.grilla, {{Qt::Key_Return, [this] { abrirUsuario(); }},
                                         {Qt::Key_Enter, [this] { abrirUsuario(); }}});
}

void PaginaMatriz::mostrar(const Accesos* accesos) {
    accesos_ = accesos;
    const QString antes = Compania->currentData().toString();
    {
        const QSignalBlocker sinAvisos(Compania);
        Compania->clear();
        for (const CompaniaAccesos& c : accesos->companias)
            Compania->addItem(c.codigo + QStringLiteral(" - ") + c.nombre, c.codigo);
        Compania->setCurrentIndex(std::max(0, Compania->findData(antes)));
    }
    llenar();
}

void PaginaMatriz::llenar() {
    if (!accesos_ || Compania->currentIndex() < 0)
        return;
    const int indice = Compania->currentIndex();
    const CompaniaAccesos& c = accesos_->companias[indice];
    QList<QVariantList> filas;
    int conAcceso = 0;
    for (const FilaMatriz& f : seguridad::matriz(*accesos_, indice)) {
        QVariantList fila{f.codigo, f.nombre, f.administrador ? QStringLiteral("Sí") : QString(),
                          textoAcceso(f)};
        for (int n : f.concedidas)
            fila.append(n);
        fila.append(f.total);
        filas.append(fila);
        conAcceso += f.conAcceso ? 1 : 0;
    }
    matriz.llenar(
        filas, c.leida()
                   ? QStringLiteral("%1 - %2: %3 usuarios con acceso, %4 con "
                                    "derechos guardados sin acceso. Enter abre "
                                    "las opciones del usuario.")
                         .arg(c.codigo, c.nombre)
                         .arg(conAcceso)
                         .arg(filas.size() - conAcceso)
                   : QStringLiteral("No se pudo leer la compañía %1: %2").arg(c.codigo, c.error));
}

void PaginaMatriz::abrirUsuario() {
    if (!accesos_ || matriz.datos->isEmpty() || matriz.datos->eof())
        return;
    const int indice = Compania->currentIndex();
    const QString codigo = matriz.datos->text(QStringLiteral("CODIGO"));
    const QList<EnCompania>& usuarios = accesos_->companias[indice].usuarios;
    for (qsizetype i = 0; i < usuarios.size(); ++i)
        if (usuarios[i].codigo == codigo) {
            auto* ventana = new Tfopcionesusuario(this, *accesos_, indice, int(i));
            ventana->setAttribute(Qt::WA_DeleteOnClose);
            ventana->exec();
            return;
        }
}

void PaginaMatriz::SBExportarClick() {
    if (!accesos_ || Compania->currentIndex() < 0)
        return;
    const int indice = Compania->currentIndex();
    platform::Dialogs::SaveRequest pedido;
    pedido.title = QStringLiteral("Guardar como");
    pedido.fileName = archivoDeCompania(accesos_->companias[indice].codigo);
    pedido.filter = QStringLiteral("Valores separados por comas (*.csv)|*.CSV");
    pedido.defaultSuffix = QStringLiteral("csv");
    pedido.overwritePrompt = true;
    if (!Dialogs::instance().saveFile(this, pedido))
        return;
    comun::mostrarPanel(Panel3, true);
    auto ocultar = qScopeGuard([this] { comun::mostrarPanel(Panel3, false); });
    platform::exportToFile(platform::ExportKind::Csv, ExportacionAccesos(*accesos_, indice),
                           pedido.fileName);
}

void PaginaMatriz::SBExportarTodasClick() {
    if (!accesos_)
        return;
    const QString carpeta = Dialogs::instance().chooseFolder(
        this, QStringLiteral("Carpeta para un archivo por compañía"), QString());
    if (carpeta.isEmpty())
        return;
    auto ocultar = qScopeGuard([this] { comun::mostrarPanel(Panel3, false); });
    const qsizetype total = accesos_->companias.size();
    for (qsizetype i = 0; i < total; ++i) {
        Panel3->setText(QStringLiteral("Exportando la compañía %1 (%2 de %3)...")
                            .arg(accesos_->companias[i].codigo)
                            .arg(i + 1)
                            .arg(total));
        comun::mostrarPanel(Panel3, true);
        platform::exportToFile(
            platform::ExportKind::Csv, ExportacionAccesos(*accesos_, int(i)),
            QDir(carpeta).filePath(archivoDeCompania(accesos_->companias[i].codigo)));
    }
}

// ---------------------------------------------------------------- a user's options

Tfopcionesusuario::Tfopcionesusuario(QWidget* owner, const Accesos& accesos, int compania,
                                     int enCompania)
    : QDialog(owner) {
    setObjectName(QStringLiteral("fopcionesusuario"));
    const CompaniaAccesos& c = accesos.companias[compania];
    const EnCompania& en = c.usuarios[enCompania];
    setWindowTitle(QStringLiteral("Opciones de %1 en la compañía %2").arg(en.codigo, c.codigo));
    resize(760, 520);
    opciones = crearLista(
        this, QStringLiteral("DBGridEh1"),
        QStringLiteral("Opciones_%1_%2").arg(en.codigo, c.codigo), windowTitle(),
        {{QStringLiteral("MODULO"), FieldKind::String, 20, false, QStringLiteral("Módulo")},
         {QStringLiteral("GRUPO"), FieldKind::String, 40, false, QStringLiteral("Grupo")},
         {QStringLiteral("OPCION"), FieldKind::String, 60, false, QStringLiteral("Opción")},
         {QStringLiteral("NUMERO"), FieldKind::Integer, 4, false, QStringLiteral("Número")},
         {QStringLiteral("ESTADO"), FieldKind::String, 30, false, QStringLiteral("Estado")}},
        {columnaDe("MODULO", 90), columnaDe("GRUPO", 120), columnaDe("OPCION", 180),
         columnaDe("NUMERO"), columnaDe("ESTADO", 90)});
    const bool admin = en.usuario >= 0 && accesos.usuarios[en.usuario].administrador;
    const Opciones puede = en.conAcceso() ? accesos.puede(en) : Opciones();
    QList<QVariantList> filas;
    int concedidas = 0;
    const QList<catalogo::Opcion>& lista = catalogo::opciones();
    for (qsizetype o = 0; o < lista.size(); ++o) {
        QString estado = QStringLiteral("No");
        if (puede.test(size_t(o)))
            estado = admin ? QStringLiteral("Sí (administrador)") : QStringLiteral("Sí");
        else if (en.derechos.test(size_t(o)))
            estado = QStringLiteral("Guardado, sin acceso");
        concedidas += puede.test(size_t(o)) ? 1 : 0;
        filas.append({lista[o].modulo, lista[o].grupo, lista[o].titulo, lista[o].numero, estado});
    }
    opciones.llenar(
        filas,
        QStringLiteral("%1 de %2 opciones permitidas%3.")
            .arg(concedidas)
            .arg(lista.size())
            .arg(en.conAcceso() ? QString() : QStringLiteral(" (sin acceso a la compañía)")));
    auto* salir =
        comun::botonAccion(this, QStringLiteral("SpeedButton3"), QStringLiteral("ESC: &Salir"));
    comun::alPulsar(salir, this, [this] { close(); });
    comun::tablaDeTeclas(this, {{Qt::Key_Escape, [this] { close(); }}});
    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    barra->addWidget(salir);
    auto* columna = new QVBoxLayout(this);
    columna->addWidget(opciones.caja, 1);
    columna->addLayout(barra);
}

} // namespace seguridad
