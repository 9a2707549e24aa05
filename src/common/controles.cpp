#include "common/controles.h"

#include "platform/ui/guard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace comun {

QToolButton* botonAccion(QWidget* ventana, const QString& nombre, const QString& texto) {
    auto* boton = new QToolButton(ventana);
    boton->setObjectName(nombre);
    boton->setText(texto);
    boton->setAutoRaise(true);
    boton->setFocusPolicy(Qt::NoFocus);
    return boton;
}

QToolButton* botonTexto(QWidget* padre, const QString& nombre, const QString& texto) {
    auto* boton = new QToolButton(padre);
    boton->setObjectName(nombre);
    boton->setText(texto);
    boton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return boton;
}

void alPulsar(QToolButton* boton, QWidget* ventana, std::function<void()> accion) {
    platform::connectGuarded(boton, &QToolButton::clicked, ventana, std::move(accion));
}

QHBoxLayout* barraGrabarSalir(QWidget* ventana, const QString& textoSalir,
                              const std::function<void()>& grabar,
                              const std::function<void()>& salir) {
    QToolButton* botonGrabar =
        botonAccion(ventana, QStringLiteral("SpeedButton1"), QStringLiteral("F2: &Grabar"));
    QToolButton* botonSalir = botonAccion(ventana, QStringLiteral("SpeedButton3"), textoSalir);
    alPulsar(botonGrabar, ventana, grabar);
    alPulsar(botonSalir, ventana, salir);
    auto* barra = new QHBoxLayout;
    barra->addWidget(botonGrabar);
    barra->addStretch(1);
    barra->addWidget(botonSalir);
    return barra;
}

QLabel* panelEspera(QWidget* ventana, const QString& nombre, const QString& texto) {
    auto* panel = new QLabel(texto, ventana);
    panel->setObjectName(nombre);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setMinimumHeight(36);
    panel->hide();
    return panel;
}

namespace {
// Keeps a floating panel over the centre of its window.
class Centrado : public QObject {
public:
    Centrado(QWidget* ventana, QWidget* panel)
        : QObject(panel)
        , panel_(panel) {
        ventana->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* visto, QEvent* evento) override {
        if (evento->type() == QEvent::Resize || evento->type() == QEvent::Show) {
            const QWidget* ventana = static_cast<QWidget*>(visto);
            panel_->move((ventana->width() - panel_->width()) / 2,
                         (ventana->height() - panel_->height()) / 2);
        }
        return false;
    }

private:
    QWidget* panel_;
};
} // namespace

QLabel* panelCentrado(QWidget* ventana, const char* nombre, const QString& texto) {
    QLabel* panel = panelEspera(ventana, QLatin1String(nombre), texto);
    panel->setAutoFillBackground(true);
    panel->resize(380, 60);
    new Centrado(ventana, panel);
    return panel;
}

void mostrarPanel(QWidget* panel, bool visible) {
    panel->setVisible(visible);
    panel->window()->repaint();
}

} // namespace comun
