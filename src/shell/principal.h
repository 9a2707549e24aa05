#pragma once

#include "session/sesion.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTimer;
class QToolButton;
class Tfayuda;

// The main window: MDI frame, header, tool panel and status bar; it runs
// the start-up flow and opens the windows on the logged-in session.
class Tfprincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfprincipal(QWidget* parent = nullptr);
    ~Tfprincipal() override;

    // The logged-in session the windows work on.
    Sesion& sesion() { return sesion_; }
    bool pendiente_acceso = true;

    // Status bar panel 0.
    QString mensajeEstado() const;
    void setMensajeEstado(const QString& texto);
    bool advertenciaVisible() const { return advertencia_; }

    // Shows the window where it was at this workstation's last session.
    void mostrar();

    // Start-up flow, run on activation while pendiente_acceso is set.
    void FormActivate();
    // Ends the program (the flow's refusals and the login dialog's Esc).
    void terminar();
    bool terminando() const { return terminando_; }

    QMdiArea* mdiArea() const { return mdi_; }
    // Adds a window to the frame as a child window that frees itself on
    // close, shown (maximised when asked), active and with the focus.
    void abrirHija(QWidget* ventana, bool maximizada = false);

    // Tool buttons.
    void sButton1Click();
    void sButton2Click();
    void sButton3Click();
    void sButton4Click();
    void sButton5Click();
    void sButton6Click(); // "Seguridad"
    void AdvGlowButton1Click();
    void AdvGlowButton2Click();

    QLineEdit* ECompania = nullptr;
    QLineEdit* EUsuario = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void mostrarAdvertencia(const QString& texto, int milisegundos);
    void construirEncabezado();
    void construirPanel();
    void construirMenus();
    void construirEstado();
    void actualizarMenuVentana();
    static void teclaAlFoco(QKeySequence::StandardKey accion);
    Tfayuda* manual();
    void mostrarFecha();
    void limpiarAdvertencia();
    void flujoDeInicio();
    void activarDespues();
    bool revisarUsuario();
    void avisarSinCifrado();

    // Opens a window of the session as a modal dialog or as a child.
    template <typename Ventana> void abrirModal();
    // A window the frame holds once: brings an open one forward (true) or
    // does nothing (false).
    template <typename Ventana> bool traerAlFrente(bool maximizada);
    // The child's frame, not yet shown, and its showing.
    QMdiSubWindow* agregarHija(QWidget* ventana);
    void dentroDelArea(QMdiSubWindow* marco);
    void mostrarHija(QMdiSubWindow* marco, bool maximizada);

    Sesion sesion_;
    platform::DataSet* CUser = nullptr;    // USUARIO of the general database
    platform::DataSet* CUsuario = nullptr; // the user's row in the working company
    QMdiArea* mdi_ = nullptr;
    QLabel* panel0_ = nullptr;
    QLabel* panel1_ = nullptr;
    QLabel* panelCifrado_ = nullptr; // shown while the attachment is not encrypted
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* TimerFecha = nullptr; // the date of the status bar, at midnight
    QPointer<Tfayuda> ayuda_;
    QMenu* menuVentana_ = nullptr;
    bool advertencia_ = false;
    bool flujoEnCurso_ = false;
    bool terminando_ = false;
};
