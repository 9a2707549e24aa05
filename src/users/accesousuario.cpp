#include "users/accesousuario.h"

#include "common/bitacora.h"
#include "common/controles.h"
#include "common/teclas.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "session/sesion.h"
#include "users/catalogo.h"
#include "users/controles.h"
#include "users/listasderechos.h"
#include "users/operaciones.h"
#include "users/registro.h"
#include "users/reporteaccesos.h"
#include "users/seguridad/reglas.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using platform::Connection;
using platform::DataSet;
using platform::Dialogs;
using platform::FieldDef;
using platform::FieldKind;

namespace {

// The state images of an option: a red cross (not granted) and a red tick
// (granted).
QIcon dibujarEstado(int estado) {
    QPixmap dibujo(16, 16);
    dibujo.fill(Qt::transparent);
    QPainter pintor(&dibujo);
    pintor.setRenderHint(QPainter::Antialiasing);
    QPen trazo(QColor(0xd0, 0x10, 0x10), 2.4);
    trazo.setCapStyle(Qt::RoundCap);
    trazo.setJoinStyle(Qt::RoundJoin);
    pintor.setPen(trazo);
    if (estado == 1) {
        const QPointF visto[] = {{3, 8.5}, {6.5, 12}, {13, 4}};
        pintor.drawPolyline(visto, 3);
    } else {
        pintor.drawLine(QPointF(4, 4), QPointF(12, 12));
        pintor.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return QIcon(dibujo);
}

QIcon imagenEstado(int estado) {
    static const QIcon cruz = dibujarEstado(0);
    static const QIcon visto = dibujarEstado(1);
    return estado == 1 ? visto : cruz;
}

// A profile box shows at least its field's length in characters, up to this
// many (and, as every bound box, the value it holds whole).
constexpr int kCaracteresPerfil = 24;
// Integers: a sales point, a till, a seller.
constexpr int kCaracteresEntero = 8;

int anchoPara(const QLineEdit* caja, const QString& texto) {
    return caja->fontMetrics().horizontalAdvance(texto) + 14;
}

QLineEdit* soloLectura(QWidget* dueno, const QString& nombre, int ancho = 0) {
    auto* edit = new QLineEdit(dueno);
    edit->setObjectName(nombre);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    if (ancho > 0)
        edit->setFixedWidth(ancho);
    return edit;
}

// Fields of the company's USUARIO as the editor and its lookups read them.
QList<FieldDef> camposUsuarioCompania(bool editado) {
    QList<FieldDef> campos{
        {QStringLiteral("USER_COD"), FieldKind::String, 10, true},
        {QStringLiteral("USER_ANOCNT"), FieldKind::FixedString, 4},
        {QStringLiteral("USER_PERCNT"), FieldKind::Integer},
        {QStringLiteral("SUCU_ID"), FieldKind::Integer},
        {QStringLiteral("USER_EMAIL"), FieldKind::String, 100},
        {QStringLiteral("USER_MAILSERVER"), FieldKind::String, 100},
        {QStringLiteral("USER_MAILUSER"), FieldKind::String, editado ? 40 : 100},
        {QStringLiteral("USER_MAILPASS"), FieldKind::String, 40},
        {QStringLiteral("VEND_COD"), FieldKind::Integer},
        {QStringLiteral("CAJA_ID"), FieldKind::Integer},
        {QStringLiteral("ENTG_ID"), FieldKind::Integer},
        {QStringLiteral("PTVT_ID"), FieldKind::Integer},
        {QStringLiteral("COCI_ID"), FieldKind::Integer},
        {QStringLiteral("COND_NIT"), FieldKind::String, 20},
    };
    if (editado) {
        campos << FieldDef{QStringLiteral("BODE_COD"), FieldKind::String, 2}
               << FieldDef{QStringLiteral("USER_APELLIDO"), FieldKind::String, 60}
               << FieldDef{QStringLiteral("USER_NOMBRE"), FieldKind::String, 60}
               << FieldDef{QStringLiteral("USER_CARGO"), FieldKind::String, 60}
               << FieldDef{QStringLiteral("USER_DEPARTAMENTO"), FieldKind::String, 60};
    } else {
        FieldDef nombre{QStringLiteral("Nombre"), FieldKind::String, 60};
        nombre.calculated = true;
        FieldDef administra{QStringLiteral("Administra"), FieldKind::String, 1};
        administra.calculated = true;
        campos << nombre << administra;
    }
    return campos;
}

} // namespace

Tfaccesousuario::Tfaccesousuario(Sesion& sesion, QWidget* owner, const QString& usuario,
                                 const QString& compania)
    : QDialog(owner)
    , CompaniaEditada(sesion.nuevaConexion(), usuario, compania)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("faccesousuario"));
    setWindowTitle(QStringLiteral("Accesos del usuario"));
    Sesion& p = sesion_;
    Connection& cia = *conexion_;
    CCompania = usuarios::companias(sesion_, this, QStringLiteral("CCompania"));
    CUsuario = usuarios::usuariosGenerales(p, this, QStringLiteral("CUsuario"));
    CAgencias = p.cliente(usuarios::TAgencias(cia), QStringLiteral("CAgencias"),
                          {{QStringLiteral("SUCU_ID"), FieldKind::Integer, 0, true},
                           {QStringLiteral("SUCU_NOMBRE"), FieldKind::String, 60},
                           {QStringLiteral("SUCU_DIRECCION"), FieldKind::String, 60},
                           {QStringLiteral("SUCU_TELEFONOS"), FieldKind::String, 60}},
                          this);
    CUser =
        p.cliente(usuarios::TUser(cia), QStringLiteral("CUser"), camposUsuarioCompania(true), this);
    // The profile and its rows of the change log go in one transaction.
    bitacora::anotarAlAplicar(*CUser, bitacora::autorDe(sesion_, compania_),
                              registro::entradasPerfil);
    CUsua = p.cliente(usuarios::TUser(cia), QStringLiteral("CUsua"), camposUsuarioCompania(false),
                      this);
    CUsua->onCalcFields = [this](DataSet& d) {
        // From the users read at opening: the look-up moves no dataset.
        const auto general = generales_.value(d.text(QStringLiteral("USER_COD")));
        d.setValue(QStringLiteral("Nombre"), general.first);
        d.setValue(QStringLiteral("Administra"), general.second);
    };
    const Fuente QBorrar{QStringLiteral("QBorrar"), &cia, {}, {}};
    CBorrar = p.cliente(QBorrar, QStringLiteral("CBorrar"), {}, this);

    construir();
    comun::tablaDeTeclas(
        this,
        {{Qt::Key_F2, [this] { SpeedButton1Click(); }},
         {Qt::Key_F8, [this] { SpeedButton5Click(); }},
         {Qt::Key_F6, [this] { SpeedButton9Click(); }},
         {Qt::Key_F7, [this] { SpeedButton10Click(); }},
         {Qt::Key_F9, [this] { SpeedButton6Click(); }},
         {Qt::Key_F5, [this] { SpeedButton2Click(); }, {}, [this] { return Panel6->isVisible(); }},
         {Qt::Key_Escape, [this] { Panel6->isVisible() ? SpeedButton4Click() : void(close()); }}});
    abrir();
    ajustarTamano();
}

// The datasets go before the connection they read.
Tfaccesousuario::~Tfaccesousuario() {
    qDeleteAll(findChildren<DataSet*>());
}

// ---------------------------------------------------------------- look

void Tfaccesousuario::construir() {
    auto* columna = new QVBoxLayout(this);
    auto* encabezado = new QGridLayout;
    Edit1 = soloLectura(this, QStringLiteral("Edit1"), 50);
    Edit3 = soloLectura(this, QStringLiteral("Edit3"));
    Edit2 = soloLectura(this, QStringLiteral("Edit2"), 90);
    Edit4 = soloLectura(this, QStringLiteral("Edit4"));
    encabezado->addWidget(new QLabel(QStringLiteral("Compañía:"), this), 0, 0);
    encabezado->addWidget(Edit1, 0, 1);
    encabezado->addWidget(Edit3, 0, 2);
    encabezado->addWidget(new QLabel(QStringLiteral("Usuario:"), this), 1, 0);
    encabezado->addWidget(Edit2, 1, 1);
    encabezado->addWidget(Edit4, 1, 2);
    columna->addLayout(encabezado);

    construirPerfil();
    columna->addWidget(Panel4);
    Panel5 = comun::panelEspera(this, QStringLiteral("Panel5"),
                                QStringLiteral("Conectando a la BD de la compañia ..."));
    construirCopia();
    columna->addWidget(Panel6);
    AdvPanel1 = new PanelReporteAccesos(sesion_, *this, this);
    columna->addWidget(AdvPanel1);
    construirArbol();
    columna->addWidget(TreeView1, 1);

    // What F2 would change, and the two lists.
    auto* cambios = new QHBoxLayout;
    LPendientes = comun::nombrado(new QLabel(this), "LPendientes");
    LPendientes->setWordWrap(true);
    SpeedButton9 =
        comun::botonAccion(this, QStringLiteral("SpeedButton9"), QStringLiteral("F6: Cambios"));
    SpeedButton10 =
        comun::botonAccion(this, QStringLiteral("SpeedButton10"), QStringLiteral("F7: Comparar"));
    comun::alPulsar(SpeedButton9, this, [this] { SpeedButton9Click(); });
    comun::alPulsar(SpeedButton10, this, [this] { SpeedButton10Click(); });
    cambios->addWidget(LPendientes, 1);
    cambios->addWidget(SpeedButton9);
    cambios->addWidget(SpeedButton10);
    columna->addLayout(cambios);
    // Why a tick showed up on another node too.
    LCompartida = comun::nombrado(new QLabel(this), "LCompartida");
    LCompartida->setWordWrap(true);
    LCompartida->hide();
    columna->addWidget(LCompartida);
    // The incompatibility rules the tree as it stands breaks.
    LIncompatible = comun::nombrado(new QLabel(this), "LIncompatible");
    LIncompatible->setWordWrap(true);
    LIncompatible->hide();
    columna->addWidget(LIncompatible);

    auto* Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* botones = new QHBoxLayout(Panel3);
    botones->setContentsMargins(0, 0, 0, 0);
    SpeedButton1 =
        comun::botonAccion(this, QStringLiteral("SpeedButton1"), QStringLiteral("F2: &Grabar"));
    SpeedButton5 =
        comun::botonAccion(this, QStringLiteral("SpeedButton5"), QStringLiteral("F8: Copiar"));
    SpeedButton6 =
        comun::botonAccion(this, QStringLiteral("SpeedButton6"), QStringLiteral("F9: Reporte"));
    SpeedButton3 =
        comun::botonAccion(this, QStringLiteral("SpeedButton3"), QStringLiteral("ESC: &Salir"));
    comun::alPulsar(SpeedButton1, this, [this] { SpeedButton1Click(); });
    comun::alPulsar(SpeedButton5, this, [this] { SpeedButton5Click(); });
    comun::alPulsar(SpeedButton6, this, [this] { SpeedButton6Click(); });
    comun::alPulsar(SpeedButton3, this, [this] { close(); });
    for (QToolButton* b : {SpeedButton1, SpeedButton5, SpeedButton6})
        botones->addWidget(b);
    botones->addStretch(1);
    botones->addWidget(SpeedButton3);
    columna->addWidget(Panel3);
}

void Tfaccesousuario::construirPerfil() {
    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::StyledPanel);
    auto* perfil = new QGridLayout(Panel4);
    perfil->setContentsMargins(6, 4, 6, 4);
    perfil->setVerticalSpacing(2);
    Agencias = new QComboBox(Panel4);
    Agencias->setObjectName(QStringLiteral("Agencias"));
    perfil->addWidget(new QLabel(QStringLiteral("Agencia asignada:"), Panel4), 0, 0);
    perfil->addWidget(Agencias, 0, 1, 1, 3);
    const QPair<const char*, const char*> campos[] = {
        {"Nombre:", "USER_NOMBRE"},
        {"Apellido:", "USER_APELLIDO"},
        {"Cargo:", "USER_CARGO"},
        {"Departamento:", "USER_DEPARTAMENTO"},
        {"Servidor correo SMTP:", "USER_MAILSERVER"},
        {"Usuario correo :", "USER_MAILUSER"},
        {"Contraseña correo :", "USER_MAILPASS"},
        {"Dirección de correo:", "USER_EMAIL"},
        {"Punto de venta:", "PTVT_ID"},
        {"Cocinero:", "COCI_ID"},
        {"Caja:", "CAJA_ID"},
        {"Vendedor:", "VEND_COD"},
        {"Entregador:", "ENTG_ID"},
        {"Conductor:", "COND_NIT"},
    };
    QHash<QString, int> largos;
    for (const FieldDef& campo : camposUsuarioCompania(true))
        largos.insert(campo.name, campo.isText() ? campo.size : kCaracteresEntero);
    int i = 0;
    for (const auto& [titulo, campo] : campos) {
        auto* edit = new QLineEdit(Panel4);
        edit->setObjectName(QString::fromLatin1(campo));
        const int caracteres = std::min(largos.value(edit->objectName()), kCaracteresPerfil);
        edit->setMinimumWidth(anchoPara(edit, QString(caracteres, QLatin1Char('n'))));
        const int fila = 1 + i / 2;
        const int col = (i % 2) * 2;
        perfil->addWidget(new QLabel(QString::fromUtf8(titulo), Panel4), fila, col);
        perfil->addWidget(edit, fila, col + 1);
        ++i;
    }
}

void Tfaccesousuario::construirArbol() {
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    // Module captions are the stored module names: nothing is edited here.
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const catalogo::Modulo& m : catalogo::modulos()) {
        auto* modulo = new QTreeWidgetItem(TreeView1, {m.titulo});
        for (qsizetype g = 0; g < m.grupos.size(); ++g) {
            auto* grupo = new QTreeWidgetItem(modulo, {m.grupos[g].titulo});
            for (qsizetype o = 0; o < m.grupos[g].opciones.size(); ++o) {
                auto* opcion = new QTreeWidgetItem(grupo, {m.grupos[g].opciones[o]});
                opcion->setData(0, RolModulo, m.nombre());
                opcion->setData(0, RolNumero, catalogo::numeroOpcion(m.nombre(), int(g), int(o)));
                opcion->setData(0, RolEsOpcion, true);
                ponerEstado(opcion, 0);
                nodos_.append(opcion);
            }
        }
    }
    guardados_ = usuarios::Estados(nodos_.size(), usuarios::Guardado::SinFila);
    marcarCompartidas();
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* actual) {
        platform::guarded(this, [&] { TreeView1Change(actual); });
    });
}

// Options stored under one module and number are one right for the suite,
// which reads the first row: their nodes are ticked together.
void Tfaccesousuario::marcarCompartidas() {
    QHash<QPair<QString, int>, QList<int>> porNumero;
    for (qsizetype i = 0; i < nodos_.size(); ++i)
        porNumero[claveDe(nodos_[i])] << int(i);
    companeras_.resize(nodos_.size());
    for (const QList<int>& indices : std::as_const(porNumero)) {
        if (indices.size() < 2)
            continue;
        for (int i : indices) {
            QStringList otras;
            for (int j : indices)
                if (j != i) {
                    companeras_[i] << j;
                    otras << QStringLiteral("«%1» (%2)")
                                 .arg(nodos_[j]->text(0), nodos_[j]->parent()->text(0));
                }
            nodos_[i]->setToolTip(
                0, QStringLiteral("La opción %1 de %2 es también %3: la suite las toma por una "
                                  "sola, así que se marcan juntas.")
                       .arg(nodos_[i]->data(0, RolNumero).toInt())
                       .arg(nodos_[i]->data(0, RolModulo).toString(), otras.join(", ")));
        }
    }
}

QPair<QString, int> Tfaccesousuario::claveDe(const QTreeWidgetItem* nodo) {
    return {nodo->data(0, RolModulo).toString(), nodo->data(0, RolNumero).toInt()};
}

void Tfaccesousuario::construirCopia() {
    Panel6 = new QFrame(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFrameShape(QFrame::StyledPanel);
    auto* columna = new QVBoxLayout(Panel6);
    auto* fila = new QHBoxLayout;
    Usua = new QComboBox(Panel6);
    Usua->setObjectName(QStringLiteral("Usua"));
    Usua->setMinimumWidth(160);
    auto* copiar =
        comun::botonAccion(Panel6, QStringLiteral("SpeedButton2"), QStringLiteral("F5: Copiar"));
    auto* cancelar =
        comun::botonAccion(Panel6, QStringLiteral("SpeedButton4"), QStringLiteral("ESC: Cancelar"));
    comun::alPulsar(copiar, this, [this] { SpeedButton2Click(); });
    comun::alPulsar(cancelar, this, [this] { SpeedButton4Click(); });
    fila->addWidget(new QLabel(QStringLiteral("Usuario destino:"), Panel6));
    fila->addWidget(Usua, 1);
    fila->addWidget(copiar);
    fila->addWidget(cancelar);
    columna->addLayout(fila);
    LEfecto = comun::nombrado(new QLabel(Panel6), "LEfecto");
    LEfecto->setWordWrap(true);
    columna->addWidget(LEfecto);
    platform::connectGuarded(Usua, &QComboBox::currentIndexChanged, this,
                             [this] { LEfecto->setText(efectoCopia(Usua->currentText())); });
    Panel6->hide();
}

// ---------------------------------------------------------------- opening

void Tfaccesousuario::abrir() {
    Sesion& p = sesion_;
    Edit1->setText(compania_);
    CCompania->open();
    if (CCompania->locate({QStringLiteral("COMP_COD")}, {compania_}))
        Edit3->setText(CCompania->text(QStringLiteral("COM_NOMBRE")));

    Edit2->setText(usuario_);
    CUsuario->open();
    for (int r = 0; r < CUsuario->rowCount(); ++r)
        generales_.insert(CUsuario->textAt(r, 0), {CUsuario->textAt(r, 1), CUsuario->textAt(r, 2)});
    if (CUsuario->locate({QStringLiteral("USUA_COD")}, {usuario_}))
        Edit4->setText(CUsuario->text(QStringLiteral("USUA_NOMBRE")));
    // Both general datasets are read in full; the next reader reconnects.
    p.orvilex.disconnect();

    comun::mostrarPanel(Panel5, true);
    {
        auto ocultar = qScopeGuard([this] { comun::mostrarPanel(Panel5, false); });
        p.apuntar(*conexion_, p.rutaCompania(compania_));
        p.ConfigurarProviders(this);
    }

    abrirPerfil();
    abrirAgencias();
    leerReglas();
    lea_opciones_user(usuario_);
}

void Tfaccesousuario::abrirPerfil() {
    CUser->open();
    conPerfil_ = CUser->locate({QStringLiteral("USER_COD")}, {usuario_});
    if (!conPerfil_) {
        // No row of this user in the company: nothing to edit, and no other
        // user's row is shown in its place.
        CUser->close();
        for (QLineEdit* edit : Panel4->findChildren<QLineEdit*>())
            edit->setEnabled(false);
        Panel4->setToolTip(QStringLiteral(
            "El usuario no tiene registro en esta compañía: su perfil no se edita."));
        return;
    }
    for (QLineEdit* edit : Panel4->findChildren<QLineEdit*>())
        platform::bindEdit(edit, CUser, edit->objectName());
    CUser->edit();
}

// The size of the old form, or larger where the fields need it, within the screen.
void Tfaccesousuario::ajustarTamano() {
    QSize tamano = QSize(431, 560).expandedTo(sizeHint());
    if (const QScreen* pantalla = screen())
        tamano = tamano.boundedTo(pantalla->availableGeometry().size());
    resize(tamano);
}

void Tfaccesousuario::abrirAgencias() {
    CAgencias->open();
    CBorrar->close();
    if (CAgencias->isEmpty() || !conPerfil_) {
        CBorrar->setCommandText(QStringLiteral("select sucu_nombre from sucursales s, usuario u "
                                               "where s.sucu_id = u.sucu_id and u.user_cod = ?"),
                                {usuario_});
        CBorrar->open();
        Agencias->addItem(CBorrar->isEmpty() ? QString() : CBorrar->textAt(0, 0));
        CBorrar->close();
        Agencias->setEnabled(false);
        return;
    }
    CBorrar->setCommandText(QStringLiteral("select sucu_id from usuario where user_cod = ?"),
                            {usuario_});
    CBorrar->open();
    const QVariant sucursal = CBorrar->isEmpty() ? QVariant() : CBorrar->valueAt(0, 0);
    CBorrar->close();
    Agencias->addItem(QStringLiteral("Todas"));
    int elegida = -1;
    if (!sucursal.isNull() && sucursal.toInt() == 0)
        elegida = 0;
    const int id = CAgencias->fieldIndex(QStringLiteral("SUCU_ID"));
    const int nombre = CAgencias->fieldIndex(QStringLiteral("SUCU_NOMBRE"));
    for (int r = 0; r < CAgencias->rowCount(); ++r) {
        Agencias->addItem(CAgencias->textAt(r, nombre));
        if (!sucursal.isNull() && CAgencias->valueAt(r, id).toInt() == sucursal.toInt())
            elegida = r + 1;
    }
    Agencias->setCurrentIndex(elegida);
}

// ---------------------------------------------------------------- rights

bool Tfaccesousuario::concedida(const QTreeWidgetItem* item) {
    return item->data(0, RolEstado).toInt() == 1;
}

void Tfaccesousuario::ponerEstado(QTreeWidgetItem* item, int estado) {
    item->setData(0, RolEstado, estado);
    item->setIcon(0, imagenEstado(estado));
}

void Tfaccesousuario::lea_opciones_user(const QString& usuario) {
    const QList<usuarios::Derecho> filas = usuarios::leerDerechos(*conexion_, usuario);
    const usuarios::Estados guardados = usuarios::porOpcion(filas);
    // An option without a stored row keeps the state it shows.
    for (qsizetype i = 0; i < nodos_.size(); ++i)
        if (guardados[i] != usuarios::Guardado::SinFila)
            ponerEstado(nodos_[i], usuarios::concede(guardados[i]) ? 1 : 0);
    if (usuario == usuario_) {
        filas_ = filas;
        guardados_ = guardados;
    }
    actualizarPendientes();
}

usuarios::Estados Tfaccesousuario::estadosArbol() const {
    usuarios::Estados estados;
    estados.reserve(nodos_.size());
    for (const QTreeWidgetItem* nodo : nodos_)
        estados.append(concedida(nodo) ? usuarios::Guardado::Si : usuarios::Guardado::No);
    return estados;
}

QList<usuarios::Diferencia> Tfaccesousuario::pendientes() const {
    return usuarios::diferencias(guardados_, estadosArbol());
}

void Tfaccesousuario::actualizarPendientes() {
    LPendientes->setText(usuarios::textoPendientes(usuarios::balance(pendientes())));
    const QString incompatible = textoIncompatible();
    LIncompatible->setText(incompatible);
    LIncompatible->setVisible(!incompatible.isEmpty());
}

seguridad::Opciones Tfaccesousuario::opcionesArbol() const {
    seguridad::Opciones opciones;
    for (qsizetype i = 0; i < nodos_.size(); ++i)
        if (concedida(nodos_[i]))
            opciones.set(size_t(i));
    return opciones;
}

QString Tfaccesousuario::textoIncompatible() const {
    if (!errorReglas_.isEmpty())
        return QStringLiteral("No se pudieron leer las reglas de incompatibilidad: ") +
               errorReglas_;
    const seguridad::Opciones arbol = opcionesArbol();
    return seguridad::textoIncompatible(reglas_, seguridad::reglasRotas(reglas_, arbol), arbol);
}

// The incompatibility rules, when the general database keeps them; a
// failure to read them is said on the line and the editor goes on.
void Tfaccesousuario::leerReglas() {
    try {
        if (seguridad::hayTablasDeReglas(sesion_.orvilex))
            reglas_ = seguridad::leerReglas(sesion_.orvilex);
    } catch (const platform::DbError& error) {
        const QString sinPermiso =
            seguridad::reglasSinPermiso(sesion_.usuario_actual, error.text());
        errorReglas_ = sinPermiso.isEmpty() ? error.text() : sinPermiso;
    }
}

void Tfaccesousuario::TreeView1Change(QTreeWidgetItem* actual) {
    if (!actual)
        return;
    actual->setExpanded(true);
    if (actual->data(0, RolEsOpcion).toBool()) {
        const int estado = concedida(actual) ? 0 : 1;
        ponerEstado(actual, estado);
        const int indice = int(nodos_.indexOf(actual));
        for (int j : companeras_.value(indice))
            ponerEstado(nodos_[j], estado);
        // The note of a shared number is shown while its node is current.
        LCompartida->setText(companeras_.value(indice).isEmpty() ? QString() : actual->toolTip(0));
        LCompartida->setVisible(!LCompartida->text().isEmpty());
        actualizarPendientes();
    }
}

void Tfaccesousuario::SpeedButton1Click() {
    // A tree that breaks a rule is saved only when the administrator says so.
    const seguridad::Opciones arbol = opcionesArbol();
    if (const QList<int> rotas = seguridad::reglasRotas(reglas_, arbol); !rotas.isEmpty()) {
        if (!platform::Dialogs::instance().confirm(
                this, QStringLiteral("%1 quedará con opciones incompatibles. %2. ¿Grabar de todos "
                                     "modos?")
                          .arg(usuario_, seguridad::textoIncompatible(reglas_, rotas, arbol))))
            return;
    }
    // The profile first: its row is found by the values it was read with,
    // which the branch update below would change.
    bool perfilGrabado = false;
    if (conPerfil_) {
        CUser->post();
        for (const platform::RowChange& cambio : CUser->pendingChanges())
            perfilGrabado = perfilGrabado || cambio.before != cambio.after;
        if (CUser->applyUpdates(0) > 0) {
            CUser->edit();
            return;
        }
    }
    std::optional<int> sucursal;
    if (conPerfil_ && CAgencias->isOpen() && !CAgencias->isEmpty()) {
        const int elegida = Agencias->currentIndex();
        sucursal = elegida <= 0
                       ? 0
                       : CAgencias->valueAt(elegida - 1, CAgencias->fieldIndex("SUCU_ID")).toInt();
    }
    QList<usuarios::Derecho> derechos;
    QSet<QPair<QString, int>> cambiadas;
    for (qsizetype i = 0; i < nodos_.size(); ++i) {
        const QTreeWidgetItem* nodo = nodos_[i];
        derechos.append({nodo->data(0, RolModulo).toString(), nodo->data(0, RolNumero).toInt(),
                         concedida(nodo)});
        if (guardados_[i] == usuarios::Guardado::SinFila ||
            usuarios::concede(guardados_[i]) != concedida(nodo))
            cambiadas.insert(claveDe(nodo));
    }
    // Only what the administrator changed is written: the stored rows of
    // the other options stay as they are.
    QSet<QPair<QString, int>> sinCambio;
    for (const QTreeWidgetItem* nodo : nodos_)
        if (!cambiadas.contains(claveDe(nodo)))
            sinCambio.insert(claveDe(nodo));
    const usuarios::Escritura escrita = usuarios::grabarDerechos(
        *conexion_, bitacora::autorDe(sesion_, compania_), usuario_, derechos, sucursal, sinCambio);
    if (!escrita.hecha) {
        // Nothing of the rights was written; the window stays as it was.
        if (conPerfil_)
            CUser->edit();
        const QString mensaje =
            perfilGrabado ? QStringLiteral("Se grabaron los datos del perfil de %1 en la compañía "
                                           "%2. ")
                                    .arg(usuario_, compania_) +
                                escrita.mensaje
                          : escrita.mensaje;
        sesion_.anotarError(mensaje);
        platform::Dialogs::instance().error(this, mensaje);
        return;
    }
    // Options sharing a number are read back from their first row.
    filas_ = derechos;
    guardados_ = usuarios::porOpcion(derechos);
    actualizarPendientes();
    close();
}

// ---------------------------------------------------------------- copy

void Tfaccesousuario::SpeedButton5Click() {
    CUsua->close();
    CUsua->open();
    {
        // Filling the lookup is no choice of a destination.
        const QSignalBlocker callado(Usua);
        llenarLookupUsuarios(Usua);
    }
    LEfecto->clear();
    Panel6->show();
    Usua->setFocus();
}

void Tfaccesousuario::SpeedButton4Click() {
    Panel6->hide();
    CUsua->close();
}

void Tfaccesousuario::SpeedButton2Click() {
    Panel6->hide();
    const QString destino = Usua->currentText();
    if (destino.isEmpty())
        return;
    Dialogs& dialogos = Dialogs::instance();
    if (CUsua->isOpen() && CUsua->locate({QStringLiteral("USER_COD")}, {destino}) &&
        CUsua->text(QStringLiteral("Administra")) == QLatin1String("S")) {
        dialogos.notice(
            this,
            QStringLiteral("No se pueden modificar los permisos de un usuario administrador"));
        return;
    }
    if (destino == usuario_) {
        // Deleting the destination first would leave nothing to copy.
        dialogos.notice(this,
                        QStringLiteral("El usuario destino es el mismo usuario cuyos permisos se "
                                       "copian. Elija otro usuario."));
        return;
    }
    const usuarios::Escritura copia = usuarios::copiarDerechos(
        *conexion_, bitacora::autorDe(sesion_, compania_), usuario_, destino);
    if (!copia.hecha) {
        sesion_.anotarError(copia.mensaje);
        dialogos.error(this, copia.mensaje);
        return;
    }
    lea_opciones_user(usuario_);
}

QString Tfaccesousuario::efectoCopia(const QString& destino) {
    if (destino.isEmpty())
        return QString();
    // The refusals of F5, told before it is pressed.
    if (generales_.value(destino).second == QLatin1String("S"))
        return QStringLiteral("No se pueden modificar los permisos de un usuario administrador");
    if (destino == usuario_)
        return QStringLiteral("El usuario destino es el mismo usuario cuyos permisos se copian.");
    // The copy writes this user's stored rows in place of the destination's.
    const QList<usuarios::Derecho> filas = usuarios::leerDerechos(*conexion_, destino);
    return usuarios::textoCopia(usuarios::efectoCopia(filas_, filas), destino, filas.isEmpty());
}

// ---------------------------------------------------------------- lists

void Tfaccesousuario::SpeedButton9Click() {
    const QList<usuarios::Diferencia> cambios = pendientes();
    if (cambios.isEmpty()) {
        Dialogs::instance().notice(this, QStringLiteral("No hay cambios sin grabar."));
        return;
    }
    auto* lista = new Tfcambiospendientes(this, usuario_, cambios);
    lista->setAttribute(Qt::WA_DeleteOnClose);
    lista->exec();
}

void Tfaccesousuario::SpeedButton10Click() {
    CUsua->close();
    CUsua->open();
    auto* comparacion = new Tfcomparacion(*this, this, guardados_);
    comparacion->setAttribute(Qt::WA_DeleteOnClose);
    comparacion->exec();
}

// ---------------------------------------------------------------- report panel

void Tfaccesousuario::SpeedButton6Click() {
    CUsua->close();
    CUsua->open();
    AdvPanel1->mostrar();
}

// ---------------------------------------------------------------- closing

void Tfaccesousuario::closeEvent(QCloseEvent* event) {
    for (DataSet* d : findChildren<DataSet*>())
        d->close();
    QDialog::closeEvent(event);
}
