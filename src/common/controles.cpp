#include "common/controles.h"

#include "platform/ui/guard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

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

namespace {
// A waiting panel's width for its whole text, margins included.
int anchoPreferido(const QLabel* panel) {
    return panel->fontMetrics().horizontalAdvance(panel->text()) + 48;
}

// Keeps a floating panel over the centre of its window and on top of the
// window's other controls whenever it shows.
class Centrado : public QObject {
public:
    Centrado(QWidget* ventana, QLabel* panel)
        : QObject(panel)
        , ventana_(ventana)
        , panel_(panel) {
        ventana->installEventFilter(this);
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* visto, QEvent* evento) override {
        const auto tipo = evento->type();
        if (tipo == QEvent::Resize || tipo == QEvent::Show) {
            colocar();
            if (visto == panel_ && tipo == QEvent::Show)
                panel_->raise();
        }
        return false;
    }

private:
    void colocar() {
        const int ancho = std::min(anchoPreferido(panel_), std::max(120, ventana_->width() - 16));
        panel_->resize(ancho, panel_->height());
        panel_->move((ventana_->width() - ancho) / 2, (ventana_->height() - panel_->height()) / 2);
    }

    QWidget* ventana_;
    QLabel* panel_;
};
} // namespace

// Waiting panels float over their window instead of taking a place in its
// layout: showing one never moves the window's fields or changes its size.
QLabel* panelEspera(QWidget* ventana, const QString& nombre, const QString& texto) {
    auto* panel = new QLabel(texto, ventana);
    panel->setObjectName(nombre);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->resize(panel->width(), 44);
    panel->hide();
    new Centrado(ventana, panel);
    return panel;
}

QLabel* panelCentrado(QWidget* ventana, const char* nombre, const QString& texto) {
    QLabel* panel = panelEspera(ventana, QLatin1String(nombre), texto);
    panel->resize(panel->width(), 60);
    return panel;
}

void mostrarPanel(QWidget* panel, bool visible) {
    panel->setVisible(visible);
    panel->window()->repaint();
}

void pasoEnPanel(QLabel* panel, const QString& texto) {
    const bool visible = !texto.isEmpty();
    if (visible) {
        panel->setText(texto);
        // As wide as its new text, its height kept; the window's filter
        // then fits it in the window and centres it.
        panel->resize(anchoPreferido(panel), panel->height());
    }
    if (visible != panel->isHidden())
        panel->repaint();
    else
        mostrarPanel(panel, visible);
}

} // namespace comun
