#include "users/seguridad/regla.h"

#include "common/controles.h"
#include "common/teclas.h"
#include "platform/ansi.h"
#include "platform/ui/dialogs.h"
#include "session/errores.h"
#include "session/sesion.h"
#include "users/catalogo.h"
#include "users/seguridad/arbolopciones.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace seguridad {

Tfregla::Tfregla(Sesion& sesion, QWidget* owner, const Regla& regla)
    : QDialog(owner)
    , sesion_(sesion)
    , regla_(regla) {
    setObjectName(QStringLiteral("fregla"));
    setWindowTitle(regla.id == 0 ? QStringLiteral("Nueva regla de incompatibilidad")
                                 : QStringLiteral("Regla de incompatibilidad"));
    resize(620, 620);
    ENombre = comun::nombrado(new QLineEdit(regla.nombre, this), "ENombre");
    ENombre->setMaxLength(60);
    EDescripcion = comun::nombrado(new QLineEdit(regla.descripcion, this), "EDescripcion");
    EDescripcion->setMaxLength(250);
    Lados = comun::nombrado(new QTabWidget(this), "Lados");
    const QList<Opciones> porLado = regla.opcionesPorLado();
    for (const Opciones& o : porLado) {
        QList<int> lista;
        for (qsizetype i = 0; i < catalogo::opciones().size(); ++i)
            if (o.test(size_t(i)))
                lista.append(int(i));
        agregarLado(lista);
    }
    while (Lados->count() < 2)
        agregarLado({});

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Nombre:"), ENombre);
    campos->addRow(QStringLiteral("Descripción:"), EDescripcion);
    auto* barra = new QHBoxLayout;
    const auto boton = [&](const char* nombre, const QString& texto, std::function<void()> accion) {
        QToolButton* b = comun::botonAccion(this, QLatin1String(nombre), texto);
        comun::alPulsar(b, this, std::move(accion));
        barra->addWidget(b);
    };
    boton("SpeedButton1", QStringLiteral("F2: &Grabar"), [this] { SpeedButton1Click(); });
    boton("SpeedButton2", QStringLiteral("F7: &Agregar lado"), [this] { SpeedButton2Click(); });
    boton("SpeedButton4", QStringLiteral("F8: &Quitar lado"), [this] { SpeedButton4Click(); });
    barra->addStretch(1);
    boton("SpeedButton3", QStringLiteral("ESC: &Salir"), [this] { close(); });
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(campos);
    columna->addWidget(Lados, 1);
    columna->addLayout(barra);
    comun::tablaDeTeclas(this, {{Qt::Key_F2, [this] { SpeedButton1Click(); }},
                                {Qt::Key_F7, [this] { SpeedButton2Click(); }},
                                {Qt::Key_F8, [this] { SpeedButton4Click(); }},
                                {Qt::Key_Escape, [this] { close(); }}});
}

void Tfregla::agregarLado(const QList<int>& opciones) {
    auto* arbol = new ArbolOpciones(Lados, true);
    arbol->marcar(opciones);
    Lados->addTab(arbol, QString());
    for (int i = 0; i < Lados->count(); ++i)
        Lados->setTabText(i, QStringLiteral("Lado %1").arg(i + 1));
    Lados->setCurrentWidget(arbol);
}

ArbolOpciones* Tfregla::lado(int i) const {
    return static_cast<ArbolOpciones*>(Lados->widget(i));
}

void Tfregla::SpeedButton2Click() {
    agregarLado({});
}

void Tfregla::SpeedButton4Click() {
    if (Lados->count() <= 2) {
        platform::Dialogs::instance().notice(this,
                                             QStringLiteral("Una regla tiene al menos dos lados."));
        return;
    }
    QWidget* actual = Lados->currentWidget();
    Lados->removeTab(Lados->currentIndex());
    delete actual;
    for (int i = 0; i < Lados->count(); ++i)
        Lados->setTabText(i, QStringLiteral("Lado %1").arg(i + 1));
}

QString Tfregla::rechazo() const {
    if (ENombre->text().trimmed().isEmpty())
        return QStringLiteral("Escriba el nombre de la regla.");
    // One-line fields: a tab or a line break pasted in would be stored unseen.
    for (const auto& [campo, texto] :
         {std::pair{QStringLiteral("Nombre"), ENombre->text()},
          std::pair{QStringLiteral("Descripción"), EDescripcion->text()}})
        for (char32_t c : texto.toUcs4()) {
            if (c < 0x20 || c == 0x7f)
                return errores::mensajeControl(campo, c);
            // The database keeps Windows-1252 text.
            if (c > 0xffff || platform::ansiByte(char16_t(c)) < 0)
                return QStringLiteral("El campo «%1» tiene «%2», que la base de datos no puede "
                                      "guardar. Quítelo y vuelva a grabar.")
                    .arg(campo, QString::fromUcs4(&c, 1));
        }
    QSet<int> vistas;
    for (int i = 0; i < Lados->count(); ++i) {
        const QList<int> marcadas = lado(i)->marcadas();
        if (marcadas.isEmpty())
            return QStringLiteral("Marque al menos una opción en el lado %1.").arg(i + 1);
        for (int o : marcadas) {
            if (vistas.contains(o)) {
                const catalogo::Opcion& op = catalogo::opciones()[o];
                return QStringLiteral("La opción %1 - %2 (%3) está en más de un lado.")
                    .arg(op.grupo, op.titulo, op.modulo);
            }
            vistas.insert(o);
        }
    }
    return {};
}

void Tfregla::SpeedButton1Click() {
    if (const QString motivo = rechazo(); !motivo.isEmpty()) {
        platform::Dialogs::instance().notice(this, motivo);
        return;
    }
    Regla nueva = regla_;
    nueva.nombre = ENombre->text().trimmed();
    nueva.descripcion = EDescripcion->text().trimmed();
    nueva.lados.clear();
    for (int i = 0; i < Lados->count(); ++i) {
        QList<OpcionGuardada> opciones;
        for (int o : lado(i)->marcadas()) {
            const OpcionGuardada g{catalogo::opciones()[o].modulo, catalogo::opciones()[o].numero};
            // Two options that share a number are one stored right.
            if (!opciones.contains(g))
                opciones.append(g);
        }
        nueva.lados.append(opciones);
    }
    grabarRegla(sesion_.orvilex, nueva, bitacora::autorDe(sesion_));
    regla_ = nueva;
    accept();
}

} // namespace seguridad
