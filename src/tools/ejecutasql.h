#pragma once

#include "tools/herramientas.h"

#include <QProcess>
#include <QWidget>

class CorridaScript;
class Sesion;

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

// SQL script runner: writes the script box to script.sql, runs the server's
// command-line tool on the main database of each ticked company (the
// working company unless others are ticked) and shows its output; over
// several companies, a section per company and a summary.
class Tfejecutasql : public QWidget {
    Q_OBJECT
public:
    Tfejecutasql(Sesion& sesion, QWidget* owner);
    ~Tfejecutasql() override;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton3Click();

    // The program's folder, where script.sql and resultado.txt lie.
    QString carpeta_programa;
    bool ejecutando() const;
    // The tool's process of the company in hand (or of the last run).
    QProcess* proceso() const;

    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* Ubicacion = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QFrame* AdvPanel1 = nullptr;
    QLineEdit* Rutaisql = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QLabel* Panel4 = nullptr;
    // The companies the user may enter, the working one ticked, and whether
    // a run over several stops at the first company with errors.
    QListWidget* ListaCompanias = nullptr;
    QCheckBox* ckDetenerse = nullptr;
    // While a run goes on: "Cancelar" and the line that says where it is.
    QToolButton* BCancelar = nullptr;
    QLabel* LEstado = nullptr;

    void BCancelarClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void construir();
    QWidget* construirCompanias();
    void llenarCompanias();
    QList<herramientas::Compania> companiasMarcadas() const;
    void terminado(bool arranco);
    void detener();
    QString rutaScript() const;
    QString rutaResultado() const;

    Sesion& sesion_;
    CorridaScript* corrida_ = nullptr;
};
