#include "users/seguridad/paginabitacora.h"

#include "common/controles.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"
#include "users/seguridad/filasello.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using platform::Dialogs;
using platform::FieldDef;
using platform::FieldKind;

namespace seguridad {

namespace {

const QString kTodas = QStringLiteral("(todas)");
const QString kTodos = QStringLiteral("(todos)");

// The days shown when the page opens: the last month.
constexpr int kDiasAtras = 30;

} // namespace

PaginaBitacora::PaginaBitacora(Sesion& sesion, QWidget* padre)
    : QWidget(padre)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("PaginaBitacora"));
    const QDate hoy = Dialogs::instance().now().date();
    Desde = comun::nombrado(new QDateEdit(hoy.addDays(-kDiasAtras), this), "Desde");
    Hasta = comun::nombrado(new QDateEdit(hoy, this), "Hasta");
    for (QDateEdit* fecha : {Desde, Hasta}) {
        fecha->setCalendarPopup(true);
        fecha->setDisplayFormat(Dialogs::instance().shortDateFormat());
    }
    Quien = comun::nombrado(new QLineEdit(this), "Quien");
    Afectado = comun::nombrado(new QLineEdit(this), "Afectado");
    Compania = comun::nombrado(new QComboBox(this), "Compania");
    Compania->addItem(kTodas);
    Tipo = comun::nombrado(new QComboBox(this), "Tipo");
    Tipo->addItem(kTodos);
    Tipo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    LCadena = comun::nombrado(new QLabel(this), "LCadena");
    LCadena->setWordWrap(true);
    LCadena->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Panel3 = comun::panelEspera(this, QStringLiteral("Panel3Bitacora"),
                                QStringLiteral("Leyendo la bitácora..."));

    auto* filtros = new QGridLayout;
    const auto campo = [&](int fila, int col, const QString& etiqueta, QWidget* control) {
        auto* rotulo = new QLabel(etiqueta, this);
        rotulo->setBuddy(control);
        filtros->addWidget(rotulo, fila, col * 2);
        filtros->addWidget(control, fila, col * 2 + 1);
    };
    campo(0, 0, QStringLiteral("&Desde:"), Desde);
    campo(1, 0, QStringLiteral("&Hasta:"), Hasta);
    campo(0, 1, QStringLiteral("&Quién:"), Quien);
    campo(1, 1, QStringLiteral("Usuario a&fectado:"), Afectado);
    campo(0, 2, QStringLiteral("Co&mpañía:"), Compania);
    campo(1, 2, QStringLiteral("&Tipo:"), Tipo);
    auto* consultar =
        comun::botonAccion(this, QStringLiteral("SBConsultar"), QStringLiteral("F2: &Consultar"));
    auto* activar = comun::botonAccion(this, QStringLiteral("SBActivar"),
                                       QStringLiteral("F7: Crear &bitácora"));
    comun::alPulsar(consultar, this, [this] { SBConsultarClick(); });
    comun::alPulsar(activar, this, [this] { SBActivarClick(); });
    filtros->addWidget(consultar, 0, 6);
    filtros->addWidget(activar, 1, 6);
    filtros->setColumnStretch(7, 1);

    lista =
        crearLista(this, QStringLiteral("DBGridBitacora"), QStringLiteral("Bitacora"),
                   QStringLiteral("Bitácora de cambios"),
                   {texto("FECHA", 19, "Fecha"),
                    texto("QUIEN", 31, "Quién"),
                    texto("ESTACION", 100, "Estación"),
                    texto("COMPANIA", 3, "Compañía"),
                    texto("TIPO", 30, "Tipo"),
                    texto("AFECTADO", 31, "Usuario"),
                    texto("OBJETO", 200, "Objeto"),
                    texto("ANTES", 4000, "Antes"),
                    texto("DESPUES", 4000, "Después"),
                    texto("BASE", 20, "Bitácora de"),
                    {QStringLiteral("FILA"), FieldKind::Integer, 9, false, QStringLiteral("Fila")},
                    texto("CADENA", 20, "Cadena")},
                   {columnaDe("FECHA", 120), columnaDe("QUIEN", 70), columnaDe("ESTACION", 80),
                    columnaDe("COMPANIA"), columnaDe("TIPO", 110), columnaDe("AFECTADO", 70),
                    columnaDe("OBJETO", 110), columnaDe("ANTES", 120), columnaDe("DESPUES", 160),
                    columnaDe("BASE"), columnaDe("FILA"), columnaDe("CADENA")});
    // The current change whole under the list: its object and values may
    // be long texts the columns cannot show.
    LDetalle = comun::nombrado(new QLabel(this), "LDetalle");
    LDetalle->setWordWrap(true);
    LDetalle->setTextFormat(Qt::RichText);
    LDetalle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LDetalle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* detalle = new QScrollArea(this);
    detalle->setWidget(LDetalle);
    detalle->setWidgetResizable(true);
    detalle->setFrameShape(QFrame::NoFrame);
    auto* division = new QSplitter(Qt::Vertical, this);
    division->addWidget(lista.caja);
    division->addWidget(detalle);
    division->setSizes({380, 90});
    division->setChildrenCollapsible(false);
    lista.datos->afterScroll = [this] { mostrarDetalle(); };
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(filtros);
    columna->addWidget(LCadena);
    sello = new FilaSello(sesion_, this);
    columna->addWidget(sello);
    columna->addWidget(division, 1);
}

void PaginaBitacora::mostrarDetalle() {
    const platform::DataSet& d = *lista.datos;
    if (!d.isOpen() || d.isEmpty() || d.eof()) {
        LDetalle->clear();
        return;
    }
    // What the log holds is shown as text, never as markup.
    const auto campo = [&d](const char* nombre) {
        return d.value(QLatin1String(nombre)).toString().toHtmlEscaped();
    };
    QString html =
        QStringLiteral("<b>%1</b> %2 · %3").arg(campo("TIPO"), campo("AFECTADO"), campo("OBJETO"));
    html += QStringLiteral("<br><b>Antes:</b> %1<br><b>Después:</b> %2")
                .arg(campo("ANTES"), campo("DESPUES"));
    LDetalle->setText(html);
}

void PaginaBitacora::ponerCompanias(const QStringList& companias) {
    companias_ = companias;
    const QString actual = Compania->currentText();
    Compania->clear();
    Compania->addItem(kTodas);
    Compania->addItems(companias);
    Compania->setCurrentText(actual);
}

FiltroBitacora PaginaBitacora::filtro() const {
    FiltroBitacora f;
    f.desde = Desde->date();
    f.hasta = Hasta->date();
    f.quien = Quien->text().trimmed();
    f.afectado = Afectado->text().trimmed();
    f.compania = Compania->currentText() == kTodas ? QString() : Compania->currentText();
    f.tipo = Tipo->currentText() == kTodos ? QString() : Tipo->currentText();
    return f;
}

void PaginaBitacora::SBConsultarClick() {
    const FiltroBitacora f = filtro();
    if (f.hasta < f.desde) {
        Dialogs::instance().error(this, QStringLiteral("La fecha «Hasta» es anterior a «Desde»."));
        return;
    }
    // A company's rows live in its own database and, for its grants, in
    // the general one.
    const QStringList companias = f.compania.isEmpty() ? companias_ : QStringList{f.compania};
    comun::pasoEnPanel(Panel3, QStringLiteral("Leyendo la bitácora..."));
    QList<BitacoraDe> bitacoras;
    try {
        bitacoras = leerBitacoras(sesion_, companias, f.desde, [this](int leidas, int total) {
            comun::pasoEnPanel(
                Panel3,
                QStringLiteral("Leyendo la bitácora: %1 de %2 bases...").arg(leidas).arg(total));
        });
    } catch (...) {
        comun::mostrarPanel(Panel3, false);
        throw;
    }
    comun::mostrarPanel(Panel3, false);
    mostrar(bitacoras, f);
    // The rows read are in the grid now; letting go of a large log's
    // takes a while, done on another thread while the list is looked at.
    QThreadPool::globalInstance()->start(
        [leidas = std::move(bitacoras)]() mutable { leidas.clear(); });
}

namespace {

// The distinct values of a column, without a look-up for a value like the
// one before it (a log's rows come in runs of one user and workstation).
struct Distintos {
    QSet<QString> valores;
    QString ultimo;
    void anotar(const QString& valor) {
        if (!valores.isEmpty() && valor == ultimo)
            return;
        valores.insert(valor);
        ultimo = valor;
    }
    QStringList lista() const { return {valores.cbegin(), valores.cend()}; }
};

} // namespace

void PaginaBitacora::mostrar(const QList<BitacoraDe>& bitacoras, const FiltroBitacora& f) {
    struct Vista {
        const bitacora::Fila* fila;
        qint64 segundo; // segundoDe(fila->fecha)
        qsizetype base; // in `bases`
        bool rota;
    };
    QList<Vista> vistas;
    Distintos tipos, quienes, estaciones, afectados;
    QStringList bases;
    bases.reserve(bitacoras.size());
    qsizetype leidas = 0;
    for (const BitacoraDe& b : bitacoras)
        leidas += b.lectura.filas.size();
    vistas.reserve(leidas);
    for (const BitacoraDe& b : bitacoras) {
        QSet<qint64> rotas;
        for (const bitacora::Rotura& r : b.lectura.roturas)
            rotas.insert(r.id);
        bases << (b.compania.isEmpty() ? QStringLiteral("General") : b.compania);
        for (const bitacora::Fila& fila : b.lectura.filas) {
            tipos.anotar(fila.tipo);
            const qint64 segundo = segundoDe(fila.fecha);
            if (!f.pasa(fila, segundo))
                continue;
            quienes.anotar(fila.usuario);
            estaciones.anotar(fila.estacion);
            afectados.anotar(fila.afectado);
            vistas.append({&fila, segundo, bases.size() - 1, rotas.contains(fila.id)});
        }
    }
    // Newest first, as an auditor reads it; rows of one second keep the
    // order they were read in.
    std::stable_sort(vistas.begin(), vistas.end(),
                     [](const Vista& a, const Vista& b) { return a.segundo > b.segundo; });
    const QString rotaAqui = QStringLiteral("rota aquí");
    const auto llenarFila = [&](int i, platform::DataSet::RowWriter& celdas) {
        const Vista& v = vistas[i];
        const bitacora::Fila& fila = *v.fila;
        int campo = 0;
        for (QStringView valor :
             {QStringView(fila.fecha).left(19), QStringView(fila.usuario),
              QStringView(fila.estacion), QStringView(fila.compania), QStringView(fila.tipo),
              QStringView(fila.afectado), QStringView(fila.objeto), QStringView(fila.antes),
              QStringView(fila.despues), QStringView(bases[v.base])})
            celdas.text(campo++, valor);
        celdas.number(campo++, fila.id);
        celdas.text(campo, v.rota ? QStringView(rotaAqui) : QStringView());
    };
    const QString tipo = Tipo->currentText();
    QStringList conocidos(tipos.valores.cbegin(), tipos.valores.cend());
    conocidos.sort();
    Tipo->clear();
    Tipo->addItem(kTodos);
    Tipo->addItems(conocidos);
    Tipo->setCurrentText(tipo);
    const QString cadenas = textoCadenas(bitacoras, sesion_.usuario_actual);
    const bool rota = cadenas.startsWith(QStringLiteral("Cadena rota"));
    LCadena->setText(cadenas);
    LCadena->setStyleSheet(rota ? QStringLiteral("color: #b00000; font-weight: bold;") : QString());
    lista.llenar(int(vistas.size()), llenarFila, contar(vistas.size(), "cambio.", "cambios."));
    mostrarDetalle();
    // The time, who acted, from where, the kind, the user affected and the
    // chain's mark are short and read whole; the object and the values take
    // the rest.
    lista.mostrarEnteros({{QStringLiteral("FECHA"), {QStringLiteral("2026-12-31 23:59:59")}},
                          {QStringLiteral("QUIEN"), quienes.lista()},
                          {QStringLiteral("ESTACION"), estaciones.lista()},
                          {QStringLiteral("TIPO"), conocidos},
                          {QStringLiteral("AFECTADO"), afectados.lista()},
                          {QStringLiteral("CADENA"), {rotaAqui}}});
}

void PaginaBitacora::SBActivarClick() {
    const QStringList bases = sinBitacora(sesion_, companias_);
    if (bases.isEmpty()) {
        Dialogs::instance().notice(
            this, QStringLiteral("La BD general y todas las compañías ya guardan la bitácora."));
        return;
    }
    QStringList fallos;
    if (!activarBitacora(this, sesion_, bases, fallos))
        return;
    if (!fallos.isEmpty())
        Dialogs::instance().error(this, QStringLiteral("No se crearon las tablas de la bitácora "
                                                       "en: ") +
                                            fallos.join(QStringLiteral("; ")));
    SBConsultarClick();
}

} // namespace seguridad
