#pragma once

#include "session/sesion.h"
#include "support/servidor.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <memory>

// A session logged in as `usuario` on company `compania` of `ubicacion`,
// as the start-up flow leaves it (connections open, login state filled),
// with `carpeta` as its application folder.
void iniciarSesion(Sesion& sesion, const QString& ubicacion, const QString& usuario,
                   const QString& clave, const QString& compania, const QString& carpeta);

// A logged-in session on fresh demo databases and a frame that holds the
// windows under test as the program's main window holds its children.
struct SesionPrueba {
    QTemporaryDir carpeta;
    QString ubicacion;
    std::unique_ptr<Sesion> sesion;
    std::unique_ptr<QMainWindow> marco; // goes before the session
    QMdiArea* mdi = nullptr;

    void iniciar(const QString& usuario = QStringLiteral("GERENTE"),
                 const QString& clave = QStringLiteral("gerente"),
                 const QString& compania = QStringLiteral("001"));
    // The same on databases already made.
    void iniciarEn(const QString& ubicacionDada, const QString& usuario, const QString& clave,
                   const QString& compania = QStringLiteral("001"));

    // Adds a window as a child of the frame that frees itself on close.
    template <typename Ventana> Ventana* abrir(Ventana* ventana, bool maximizada = false) {
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* hija = mdi->addSubWindow(ventana);
        hija->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(ventana, &QObject::destroyed, hija, &QMdiSubWindow::close);
        maximizada ? hija->showMaximized() : hija->show();
        return ventana;
    }

    // The child window opened last.
    template <typename Ventana> Ventana* ultima() const {
        const QList<QMdiSubWindow*> hijas = mdi->subWindowList();
        return hijas.isEmpty() ? nullptr : qobject_cast<Ventana*>(hijas.last()->widget());
    }

    ~SesionPrueba() { marco.reset(); }
};

// A click as the user makes it: through the application, so that an error
// reaches the program's error handling instead of the test.
#include <QAbstractButton>
#include <QTest>
inline void pulsar(QAbstractButton* boton) {
    QTest::mouseClick(boton, Qt::LeftButton);
}
