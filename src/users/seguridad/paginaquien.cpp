#include "users/seguridad/paginaquien.h"

#include "common/controles.h"
#include "platform/ui/guard.h"
#include "users/catalogo.h"
#include "users/seguridad/arbolopciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using platform::FieldDef;
using platform::FieldKind;

namespace seguridad {

namespace {

FieldDef entero(const char* nombre, const char* etiqueta) {
    return {QLatin1String(nombre), FieldKind::Integer, 9, false, QString::fromUtf8(etiqueta)};
}

QString plural(qsizetype n, const char* uno, const char* varios) {
    return n == 1 ? QString::fromUtf8(uno) : QString::fromUtf8(varios).arg(n);
}

} // namespace

PaginaQuien::PaginaQuien(QWidget* padre)
    : QWidget(padre) {
    setObjectName(QStringLiteral("PaginaQuien"));
    ROpcion = comun::nombrado(new QRadioButton(QStringLiteral("Por &opción"), this), "ROpcion");
    RUsuario = comun::nombrado(new QRadioButton(QStringLiteral("Por &usuario"), this), "RUsuario");
    ROpcion->setChecked(true);
    Arbol = new ArbolOpciones(this, false);
    Usua = comun::nombrado(new QComboBox(this), "Usua");
    Usua->setEnabled(false);
    TodasCompanias = comun::nombrado(new QCheckBox(QStringLiteral("&Todas las compañías"), this),
                                     "TodasCompanias");
    TodasCompanias->setChecked(true);
    Companias = comun::nombrado(new QListWidget(this), "Companias");
    Companias->setEnabled(false);
    auto* consultar =
        comun::botonAccion(this, QStringLiteral("SBConsultar"), QStringLiteral("F2: &Consultar"));
    comun::alPulsar(consultar, this, [this] { SBConsultarClick(); });

    quien = crearLista(this, QStringLiteral("DBGridQuien"), QStringLiteral("QuienPuede"),
                       QStringLiteral("Quién puede usar la opción"),
                       {texto("CODIGO", 31, "Código"), texto("NOMBRE", 60, "Nombre"),
                        texto("COMPANIA", 3, "Compañía"), texto("COMO", 20, "Cómo"),
                        entero("SUCURSAL", "Sucursal")},
                       {columnaDe("CODIGO", 80), columnaDe("NOMBRE", 160), columnaDe("COMPANIA"),
                        columnaDe("COMO"), columnaDe("SUCURSAL")});
    que = crearLista(this, QStringLiteral("DBGridQue"), QStringLiteral("OpcionesUsuario"),
                     QStringLiteral("Opciones que puede usar el usuario"),
                     {texto("COMPANIA", 3, "Compañía"), texto("MODULO", 20, "Módulo"),
                      texto("GRUPO", 40, "Grupo"), texto("OPCION", 60, "Opción"),
                      entero("NUMERO", "Número"), texto("COMO", 20, "Cómo")},
                     {columnaDe("COMPANIA"), columnaDe("MODULO", 90), columnaDe("GRUPO", 120),
                      columnaDe("OPCION", 160), columnaDe("NUMERO"), columnaDe("COMO")});
    sinAcceso = crearLista(this, QStringLiteral("DBGridSinAcceso"), QStringLiteral("SinAcceso"),
                           QStringLiteral("Derechos guardados sin acceso a la compañía"),
                           {texto("CODIGO", 31, "Código"), texto("NOMBRE", 60, "Nombre"),
                            texto("COMPANIA", 3, "Compañía"), texto("MOTIVO", 120, "Motivo")},
                           {columnaDe("CODIGO", 80), columnaDe("NOMBRE", 140),
                            columnaDe("COMPANIA"), columnaDe("MOTIVO", 300)});
    porCompania =
        crearLista(this, QStringLiteral("DBGridPorCompania"), QStringLiteral("PorCompania"),
                   QStringLiteral("Usuarios por compañía"),
                   {texto("COMPANIA", 3, "Compañía"), texto("NOMBRE", 80, "Nombre"),
                    entero("USUARIOS", "Usuarios")},
                   {columnaDe("COMPANIA"), columnaDe("NOMBRE", 140), columnaDe("USUARIOS")});
    porModulo =
        crearLista(this, QStringLiteral("DBGridPorModulo"), QStringLiteral("PorModulo"),
                   QStringLiteral("Opciones por compañía y módulo"),
                   {texto("COMPANIA", 3, "Compañía"), texto("MODULO", 20, "Módulo"),
                    entero("OPCIONES", "Opciones")},
                   {columnaDe("COMPANIA"), columnaDe("MODULO", 100), columnaDe("OPCIONES")});

    resultados_ = new QStackedWidget(this);
    resultados_->addWidget(quien.caja);
    resultados_->addWidget(que.caja);
    cuentas_ = new QStackedWidget(this);
    cuentas_->addWidget(porCompania.caja);
    cuentas_->addWidget(porModulo.caja);

    auto* izquierda = new QVBoxLayout;
    auto* modos = new QHBoxLayout;
    modos->addWidget(ROpcion);
    modos->addWidget(RUsuario);
    izquierda->addLayout(modos);
    izquierda->addWidget(Arbol, 3);
    izquierda->addWidget(new QLabel(QStringLiteral("Usuario:"), this));
    izquierda->addWidget(Usua);
    izquierda->addWidget(TodasCompanias);
    izquierda->addWidget(Companias, 1);
    izquierda->addWidget(consultar);
    auto* panelIzquierdo = new QWidget(this);
    panelIzquierdo->setLayout(izquierda);
    panelIzquierdo->setMinimumWidth(panelIzquierdo->fontMetrics().averageCharWidth() * 40);

    auto* abajo = new QSplitter(Qt::Horizontal, this);
    abajo->addWidget(sinAcceso.caja);
    abajo->addWidget(cuentas_);
    abajo->setStretchFactor(0, 1);
    abajo->setStretchFactor(1, 1);
    auto* derecha = new QSplitter(Qt::Vertical, this);
    derecha->addWidget(resultados_);
    derecha->addWidget(abajo);
    derecha->setStretchFactor(0, 3);
    derecha->setStretchFactor(1, 2);
    auto* fila = new QHBoxLayout(this);
    fila->addWidget(panelIzquierdo);
    fila->addWidget(derecha, 1);

    connect(Arbol, &ArbolOpciones::opcionElegida, this, [this](int opcion) {
        platform::guarded(this, [&] {
            // Nothing to answer from until the first read has ended.
            if (accesos_ && opcion >= 0 && ROpcion->isChecked())
                porOpcion(opcion);
        });
    });
    platform::connectGuarded(ROpcion, &QRadioButton::toggled, this, [this] { cambiarModo(); });
    platform::connectGuarded(Usua, &QComboBox::activated, this, [this] { SBConsultarClick(); });
    platform::connectGuarded(TodasCompanias, &QCheckBox::toggled, this, [this] {
        Companias->setEnabled(!TodasCompanias->isChecked());
        SBConsultarClick();
    });
    platform::connectGuarded(Companias, &QListWidget::itemChanged, this,
                             [this] { SBConsultarClick(); });
}

void PaginaQuien::mostrar(const Accesos* accesos) {
    accesos_ = accesos;
    const QSignalBlocker sinAvisos(Companias);
    const QString usuario = Usua->currentData().toString();
    Usua->clear();
    for (const Usuario& u : accesos->usuarios)
        Usua->addItem(u.codigo + QStringLiteral(" - ") + u.nombre, u.codigo);
    Usua->setCurrentIndex(std::max(0, Usua->findData(usuario)));
    QSet<QString> marcadas = elegidas();
    Companias->clear();
    for (const CompaniaAccesos& c : accesos->companias) {
        auto* item = new QListWidgetItem(c.codigo + QStringLiteral(" - ") + c.nombre, Companias);
        item->setData(Qt::UserRole, c.codigo);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(marcadas.contains(c.codigo) ? Qt::Checked : Qt::Unchecked);
        if (!c.leida())
            item->setToolTip(QStringLiteral("No se pudo leer: ") + c.error);
    }
    SBConsultarClick();
}

Filtro PaginaQuien::elegidas() const {
    Filtro filtro;
    if (TodasCompanias->isChecked())
        return filtro;
    for (int i = 0; i < Companias->count(); ++i)
        if (Companias->item(i)->checkState() == Qt::Checked)
            filtro.insert(Companias->item(i)->data(Qt::UserRole).toString());
    // None ticked asks of no company: an impossible code keeps the filter on.
    if (filtro.isEmpty())
        filtro.insert(QString());
    return filtro;
}

void PaginaQuien::cambiarModo() {
    const bool opcion = ROpcion->isChecked();
    Arbol->setEnabled(opcion);
    Usua->setEnabled(!opcion);
    resultados_->setCurrentIndex(opcion ? 0 : 1);
    cuentas_->setCurrentIndex(opcion ? 0 : 1);
    SBConsultarClick();
}

void PaginaQuien::SBConsultarClick() {
    if (!accesos_)
        return;
    if (ROpcion->isChecked()) {
        if (Arbol->opcionActual() >= 0)
            porOpcion(Arbol->opcionActual());
    } else if (Usua->currentIndex() >= 0) {
        porUsuario(Usua->currentData().toString());
    }
}

void PaginaQuien::porOpcion(int opcion) {
    const QuienPuede r = quienPuede(*accesos_, opcion, elegidas());
    QList<QVariantList> filas;
    for (const Permiso& p : r.permisos)
        filas.append({p.codigo, p.nombre, p.compania, textoComo(p.como), p.sucursal});
    const catalogo::Opcion& o = catalogo::opciones()[opcion];
    quien.llenar(filas, QStringLiteral("%1 - %2 (%3, opción %4): %5 con acceso.")
                            .arg(o.grupo, o.titulo, o.modulo)
                            .arg(o.numero)
                            .arg(plural(r.permisos.size(), "1 usuario y compañía",
                                        "%1 usuarios y compañías")));
    QList<QVariantList> apartes;
    for (const SinAcceso& s : r.sinAcceso)
        apartes.append({s.codigo, s.nombre, s.compania, s.motivo});
    sinAcceso.llenar(apartes, QStringLiteral("Guardado, sin acceso a la compañía: %1.")
                                  .arg(plural(r.sinAcceso.size(), "1 fila", "%1 filas")));
    QList<QVariantList> cuentas;
    for (const CompaniaAccesos& c : accesos_->companias)
        if (r.porCompania.contains(c.codigo))
            cuentas.append({c.codigo, c.nombre, r.porCompania.value(c.codigo)});
    porCompania.llenar(cuentas, QStringLiteral("Usuarios con acceso por compañía:"));
}

void PaginaQuien::porUsuario(const QString& codigo) {
    const QuePuede r = quePuede(*accesos_, codigo, elegidas());
    QList<QVariantList> filas;
    for (const OpcionPermitida& p : r.opciones) {
        const catalogo::Opcion& o = catalogo::opciones()[p.opcion];
        filas.append({p.compania, o.modulo, o.grupo, o.titulo, o.numero, textoComo(p.como)});
    }
    que.llenar(filas, QStringLiteral("%1 puede usar %2 en %3.")
                          .arg(codigo)
                          .arg(plural(r.opciones.size(), "1 opción", "%1 opciones"))
                          .arg(plural(r.porModulo.size(), "1 compañía", "%1 compañías")));
    QList<QVariantList> apartes;
    for (const SinAcceso& s : r.sinAcceso)
        apartes.append({s.codigo, s.nombre, s.compania, s.motivo});
    sinAcceso.llenar(apartes, QStringLiteral("Guardado, sin acceso a la compañía: %1.")
                                  .arg(plural(r.sinAcceso.size(), "1 compañía", "%1 compañías")));
    QList<QVariantList> cuentas;
    for (auto c = r.porModulo.cbegin(); c != r.porModulo.cend(); ++c)
        for (auto m = c.value().cbegin(); m != c.value().cend(); ++m)
            cuentas.append({c.key(), m.key(), m.value()});
    porModulo.llenar(cuentas, QStringLiteral("Opciones por compañía y módulo:"));
}

} // namespace seguridad
