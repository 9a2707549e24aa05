#include "users/conciliar.h"

#include "common/controles.h"
#include "common/salidagrilla.h"
#include "common/teclas.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "session/sesion.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using platform::DataGrid;
using platform::DataSet;
using platform::Dialogs;
using platform::FieldKind;
using platform::GridColumn;
using usuarios::Fila;
using usuarios::Hallazgo;
using usuarios::Resultado;

namespace {

// The hidden field FILA: the row's place in the list of findings.
constexpr int kFila = 9;

// A column of at least `ancho` pixels (the grid widens it to its title and
// values); fitting to the width never narrows it below `minimo`.
GridColumn columna(const char* campo, int ancho, int minimo = 0) {
    GridColumn c{QLatin1String(campo)};
    c.width = ancho;
    c.minWidth = minimo;
    return c;
}

QString lista(const QStringList& companias) {
    return companias.join(QStringLiteral(", "));
}

// The read-only grid of a list window, with the shared pop-up menu.
DataGrid* grillaDeLista(QWidget* ventana, DataSet* datos, const QList<GridColumn>& columnas) {
    auto* grilla = comun::nombrado(new DataGrid(ventana), "DBGridEh1");
    grilla->setDataSet(datos);
    grilla->setColumns(columnas);
    grilla->setReadOnly(true);
    grilla->setFitColumnsToWidth(true);
    grilla->setAllowedActions(DataGrid::Copy | DataGrid::SelectAll);
    return grilla;
}

QToolButton* boton(QWidget* ventana, const char* nombre, const QString& texto,
                   std::function<void()> accion) {
    QToolButton* b = comun::botonAccion(ventana, QLatin1String(nombre), texto);
    comun::alPulsar(b, ventana, std::move(accion));
    return b;
}

} // namespace

Tfconciliacion::Tfconciliacion(Sesion& sesion, QWidget* owner)
    : QDialog(owner)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("fconciliacion"));
    setWindowTitle(QStringLiteral("Conciliación de usuarios y cuentas"));
    setModal(true);
    resize(1170, 500);

    Hallazgos = new DataSet(QStringLiteral("Hallazgos"), nullptr, this);
    Hallazgos->setFields(
        {{QStringLiteral("CODIGO"), FieldKind::String, 31, false, QStringLiteral("Código")},
         {QStringLiteral("NOMBRE"), FieldKind::String, 80, false, QStringLiteral("Nombre")},
         {QStringLiteral("CUENTA"), FieldKind::String, 2, false, QStringLiteral("Cuenta")},
         {QStringLiteral("GENERAL"), FieldKind::String, 2, false, QStringLiteral("General")},
         {QStringLiteral("CONCEDIDAS"), FieldKind::String, 250, false,
          QStringLiteral("Concedidas")},
         {QStringLiteral("CONUSUARIO"), FieldKind::String, 250, false,
          QStringLiteral("Con usuario")},
         {QStringLiteral("CONDERECHOS"), FieldKind::String, 250, false,
          QStringLiteral("Con derechos")},
         {QStringLiteral("COMPANIA"), FieldKind::String, 3, false, QStringLiteral("Compañía")},
         {QStringLiteral("HALLAZGO"), FieldKind::String, 50, false, QStringLiteral("Hallazgo")},
         {QStringLiteral("FILA"), FieldKind::Integer}});
    Hallazgos->createDataSet();
    DBGridEh1 = grillaDeLista(this, Hallazgos,
                              {columna("CODIGO", 90), columna("NOMBRE", 150), columna("CUENTA", 52),
                               columna("GENERAL", 56), columna("CONCEDIDAS", 90),
                               columna("CONUSUARIO", 90), columna("CONDERECHOS", 90),
                               columna("COMPANIA", 66), columna("HALLAZGO", 300, 300)});
    DBGridEh1->setFilterRowVisible(true);
    salida =
        new SalidaGrilla(this, DBGridEh1, QStringLiteral("Conciliacion"), ListaTipos::EspanolCinco,
                         QStringLiteral("Conciliación de usuarios y cuentas"));
    salida->usarMenuEn(DBGridEh1);
    Hallazgos->afterScroll = [this] { detalle(); };

    LResumen = comun::nombrado(new QLabel(this), "LResumen");
    LResumen->setWordWrap(true);
    LCuentas = comun::nombrado(new QLabel(this), "LCuentas");
    LCuentas->setWordWrap(true);
    // A red that reads on the window's background, light or dark.
    {
        QPalette rojo = LCuentas->palette();
        const bool oscuro = rojo.color(QPalette::Window).lightness() < 128;
        rojo.setColor(QPalette::WindowText, oscuro ? QColor(0xff, 0x8a, 0x80) : QColor(0xa0, 0, 0));
        LCuentas->setPalette(rojo);
    }
    LCuentas->hide();
    LDetalle = comun::nombrado(new QLabel(this), "LDetalle");
    LDetalle->setWordWrap(true);
    LDetalle->setMinimumHeight(LDetalle->fontMetrics().lineSpacing() * 3);
    LDetalle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MostrarTodos =
        comun::nombrado(new QCheckBox(QStringLiteral("Mostrar &todos"), this), "MostrarTodos");
    platform::connectGuarded(MostrarTodos, &QCheckBox::toggled, this, [this] { mostrar(); });
    Panel3 = comun::panelEspera(this, QStringLiteral("Panel3"),
                                QStringLiteral("Leyendo usuarios, cuentas y compañías..."));

    auto* barra = new QHBoxLayout;
    barra->addWidget(boton(this, "SpeedButton1", QStringLiteral("F2: &Crear cuentas"),
                           [this] { SpeedButton1Click(); }));
    barra->addWidget(boton(this, "SpeedButton2", QStringLiteral("F3: &Borrar cuentas"),
                           [this] { SpeedButton2Click(); }));
    barra->addWidget(boton(this, "SpeedButton4", QStringLiteral("F5: Crear en c&ompañías"),
                           [this] { SpeedButton4Click(); }));
    barra->addWidget(boton(this, "SpeedButton5", QStringLiteral("F8: &Quitar de compañías"),
                           [this] { SpeedButton5Click(); }));
    barra->addStretch(1);
    barra->addWidget(MostrarTodos);
    barra->addWidget(
        boton(this, "SpeedButton3", QStringLiteral("ESC: &Salir"), [this] { close(); }));

    auto* columnaVentana = new QVBoxLayout(this);
    columnaVentana->addWidget(LCuentas);
    columnaVentana->addWidget(LResumen);
    columnaVentana->addWidget(DBGridEh1, 1);
    columnaVentana->addWidget(LDetalle);
    columnaVentana->addLayout(barra);

    comun::tablaDeTeclas(this, {{Qt::Key_F2, [this] { SpeedButton1Click(); }},
                                {Qt::Key_F3, [this] { SpeedButton2Click(); }},
                                {Qt::Key_F5, [this] { SpeedButton4Click(); }},
                                {Qt::Key_F8, [this] { SpeedButton5Click(); }},
                                {Qt::Key_Escape, [this] { close(); }}});
    DBGridEh1->setFocus();
}

// The read starts once the window is on screen, so that its waiting panel shows.
void Tfconciliacion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (leido_)
        return;
    leido_ = true;
    QTimer::singleShot(0, this, [this] { sesion_.proteger(this, [this] { leer(); }); });
}

void Tfconciliacion::estado(const QString& texto) {
    comun::pasoEnPanel(Panel3, texto);
}

void Tfconciliacion::leer() {
    leido_ = true;
    auto ocultar = qScopeGuard([this] { estado(QString()); });
    inventario_ = usuarios::leerInventario(sesion_, [this](const QString& t) { estado(t); });
    mostrar();
}

void Tfconciliacion::mostrar() {
    filas_ = usuarios::conciliar(inventario_, MostrarTodos->isChecked());
    QList<QVariantList> valores;
    valores.reserve(filas_.size());
    for (int i = 0; i < filas_.size(); ++i) {
        const Fila& f = filas_[i];
        const QVariant general = f.hallazgo == Hallazgo::CompaniaSinAbrir ? QVariant()
                                 : f.general                              ? QStringLiteral("Sí")
                                                                          : QStringLiteral("No");
        valores.append({f.codigo, f.nombre, f.cuenta, general, lista(f.concedidas),
                        lista(f.conUsuario), lista(f.conDerechos), f.compania,
                        usuarios::textoHallazgo(f.hallazgo), i});
    }
    Hallazgos->loadRows(valores);
    LResumen->setText(usuarios::resumen(filas_));
    LCuentas->setText(inventario_.sinCuentas);
    LCuentas->setVisible(!inventario_.sinCuentas.isEmpty());
    detalle();
}

void Tfconciliacion::detalle() {
    const bool hay = Hallazgos->isOpen() && !Hallazgos->isEmpty() && !Hallazgos->eof();
    const int indice = hay ? Hallazgos->value(kFila).toInt() : -1;
    LDetalle->setText(indice >= 0 && indice < filas_.size() ? usuarios::queHacer(filas_[indice])
                                                            : QString());
}

QList<Fila> Tfconciliacion::elegidas(std::initializer_list<Hallazgo> clases, const QString& pista) {
    QList<Fila> lista;
    if (!Hallazgos->isEmpty())
        for (int fila : DBGridEh1->selectedRowList()) {
            const int indice = Hallazgos->valueAt(fila, kFila).toInt();
            if (std::find(clases.begin(), clases.end(), filas_[indice].hallazgo) != clases.end())
                lista.append(filas_[indice]);
        }
    if (lista.isEmpty())
        Dialogs::instance().notice(this, pista);
    return lista;
}

void Tfconciliacion::ejecutar(const QString& espera, const QString& titulo, bool conClaves,
                              const std::function<QList<Resultado>()>& accion) {
    QList<Resultado> resultados;
    {
        auto ocultar = qScopeGuard([this] { estado(QString()); });
        estado(espera);
        resultados = accion();
    }
    // The outcome is shown even when the new read fails: it may hold the
    // only copy of the new passwords.
    sesion_.proteger(this, [this] { leer(); });
    auto* ventana = new Tfresultadosconciliacion(this, titulo, resultados, conClaves);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->exec();
    // The question asked while the list closed leaves no window active:
    // the keyboard comes back here.
    activateWindow();
    DBGridEh1->setFocus();
}

void Tfconciliacion::SpeedButton1Click() {
    const QList<Fila> lista =
        elegidas({Hallazgo::SinCuenta, Hallazgo::AdministradorSinCuenta},
                 QStringLiteral("Elija usuarios sin cuenta en el servidor: F2 les crea la "
                                "cuenta."));
    if (lista.isEmpty())
        return;
    QStringList codigos;
    for (const Fila& f : lista)
        codigos << f.codigo;
    if (!Dialogs::instance().confirm(this, usuarios::preguntaCrearCuentas(codigos)))
        return;
    ejecutar(QStringLiteral("Creando las cuentas en el servidor..."),
             QStringLiteral("Cuentas creadas en el servidor"), true,
             [&] { return usuarios::crearCuentas(sesion_, codigos); });
}

void Tfconciliacion::SpeedButton2Click() {
    const QList<Fila> lista =
        elegidas({Hallazgo::CuentaSinUsuario},
                 QStringLiteral("Elija cuentas del servidor sin usuario: F3 las borra."));
    if (lista.isEmpty())
        return;
    QStringList cuentas, protegidas;
    for (const Fila& f : lista) {
        const QString motivo = usuarios::cuentaProtegida(sesion_, f.codigo);
        if (motivo.isEmpty())
            cuentas << f.codigo;
        else
            protegidas << QStringLiteral("No se borra %1: %2.").arg(f.codigo, motivo);
    }
    Dialogs& dialogos = Dialogs::instance();
    if (cuentas.isEmpty()) {
        dialogos.notice(this, protegidas.join(QLatin1Char('\n')));
        return;
    }
    QString pregunta = usuarios::preguntaBorrarCuentas(cuentas);
    if (!protegidas.isEmpty())
        pregunta = protegidas.join(QLatin1Char('\n')) + QLatin1Char('\n') + pregunta;
    if (!dialogos.confirm(this, pregunta))
        return;
    ejecutar(QStringLiteral("Borrando las cuentas del servidor..."),
             QStringLiteral("Cuentas borradas del servidor"), false,
             [&] { return usuarios::borrarCuentas(sesion_, cuentas); });
}

void Tfconciliacion::SpeedButton4Click() {
    const QList<Fila> lista = elegidas(
        {Hallazgo::ConcedidaSinUsuario},
        QStringLiteral("Elija compañías concedidas sin usuario en la compañía: F5 crea allí el "
                       "usuario."));
    if (lista.isEmpty())
        return;
    const QList<usuarios::UsuarioEnCompania> pares = usuarios::enCompanias(lista);
    if (!Dialogs::instance().confirm(this, usuarios::preguntaCrearEnCompanias(pares)))
        return;
    const QDate hoy = Dialogs::instance().now().date();
    ejecutar(QStringLiteral("Creando los usuarios en las compañías..."),
             QStringLiteral("Usuarios creados en las compañías"), false,
             [&] { return usuarios::crearEnCompanias(sesion_, pares, hoy); });
}

void Tfconciliacion::SpeedButton5Click() {
    const QList<Fila> lista =
        elegidas({Hallazgo::NoConcedida, Hallazgo::DerechosSinUsuario},
                 QStringLiteral("Elija usuarios o derechos en compañías no concedidas: F8 los "
                                "borra de esas compañías."));
    if (lista.isEmpty())
        return;
    const QList<usuarios::UsuarioEnCompania> pares = usuarios::enCompanias(lista);
    if (!Dialogs::instance().confirm(this, usuarios::preguntaQuitarDeCompanias(lista)))
        return;
    ejecutar(QStringLiteral("Borrando los usuarios de las compañías..."),
             QStringLiteral("Usuarios quitados de compañías no concedidas"), false,
             [&] { return usuarios::quitarDeCompanias(sesion_, pares); });
}

// ---------------------------------------------------------------- outcome

Tfresultadosconciliacion::Tfresultadosconciliacion(QWidget* owner, const QString& titulo,
                                                   const QList<Resultado>& resultados,
                                                   bool conClaves)
    : QDialog(owner) {
    setObjectName(QStringLiteral("fresultadosconciliacion"));
    setWindowTitle(titulo);
    setModal(true);
    resize(880, 380);

    Resultados = new DataSet(QStringLiteral("Resultados"), nullptr, this);
    Resultados->setFields(
        {{QStringLiteral("CODIGO"), FieldKind::String, 31, false, QStringLiteral("Código")},
         {QStringLiteral("COMPANIA"), FieldKind::String, 3, false, QStringLiteral("Compañía")},
         {QStringLiteral("RESULTADO"), FieldKind::String, 250, false, QStringLiteral("Resultado")},
         {QStringLiteral("CLAVE"), FieldKind::String, 20, false, QStringLiteral("Clave inicial")}});
    int hechos = 0;
    bool conCompania = false;
    QList<QVariantList> valores;
    for (const Resultado& r : resultados) {
        valores.append({r.codigo, r.compania, r.texto, r.clave});
        hechos += r.hecho ? 1 : 0;
        conCompania = conCompania || !r.compania.isEmpty();
    }
    Resultados->loadRows(valores);

    QList<GridColumn> columnas{columna("CODIGO", 90)};
    if (conCompania)
        columnas << columna("COMPANIA", 76);
    columnas << columna("RESULTADO", 520);
    if (conClaves)
        columnas << columna("CLAVE", 130);
    DBGridEh1 = grillaDeLista(this, Resultados, columnas);
    QFont fija(QStringLiteral("monospace"));
    fija.setStyleHint(QFont::TypeWriter);
    if (conClaves)
        DBGridEh1->setFont(fija);
    salida = new SalidaGrilla(this, DBGridEh1, QStringLiteral("Resultado"),
                              ListaTipos::EspanolCinco, titulo);
    salida->usarMenuEn(DBGridEh1);
    if (conClaves) {
        // The passwords never go to a file: no saving from this list.
        QMenu* menu = salida->PopupMenu1();
        if (auto* guardar = menu->findChild<QAction*>(QStringLiteral("ppmSaveSelection")))
            menu->removeAction(guardar);
    }

    // A server's refusal can be longer than its cell: the current row's
    // outcome is shown whole below the list.
    LDetalle = comun::nombrado(new QLabel(this), "LDetalle");
    LDetalle->setWordWrap(true);
    LDetalle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LDetalle->setMinimumHeight(LDetalle->fontMetrics().lineSpacing() * 2);
    LDetalle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const auto detalle = [this] {
        LDetalle->setText(Resultados->isEmpty() || Resultados->eof()
                              ? QString()
                              : Resultados->text(QStringLiteral("RESULTADO")));
    };
    Resultados->afterScroll = detalle;
    detalle();

    LAviso = comun::nombrado(new QLabel(this), "LAviso");
    LAviso->setWordWrap(true);
    QString aviso =
        QStringLiteral("Hechos: %1. Sin hacer: %2.").arg(hechos).arg(resultados.size() - hechos);
    conClaves_ = conClaves && hechos > 0;
    if (conClaves_)
        aviso += QStringLiteral(" Entregue a cada usuario su clave inicial. Las claves no se "
                                "guardan en ningún lugar y no se volverán a mostrar: cópielas o "
                                "imprímalas (menú del botón derecho) antes de cerrar esta "
                                "ventana.");
    LAviso->setText(aviso);

    auto* salir = boton(this, "SpeedButton3", QStringLiteral("ESC: &Salir"), [this] { close(); });
    comun::tablaDeTeclas(this, {{Qt::Key_Escape, [this] { close(); }}});
    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    barra->addWidget(salir);
    auto* columnaVentana = new QVBoxLayout(this);
    columnaVentana->addWidget(LAviso);
    columnaVentana->addWidget(DBGridEh1, 1);
    columnaVentana->addWidget(LDetalle);
    columnaVentana->addLayout(barra);
    DBGridEh1->setFocus();
}

void Tfresultadosconciliacion::closeEvent(QCloseEvent* event) {
    bool cerrar = true;
    platform::guarded(this, [&] {
        cerrar = !conClaves_ ||
                 Dialogs::instance().confirm(
                     this, QStringLiteral("Las claves iniciales no se volverán a mostrar. ¿Ya "
                                          "las copió o imprimió?"));
    });
    if (cerrar)
        QDialog::closeEvent(event);
    else
        event->ignore();
}
