#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

namespace platform {

namespace {
std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}
} // namespace

Dialogs& Dialogs::instance() {
    if (!current())
        current() = std::make_unique<QtDialogs>();
    return *current();
}

void Dialogs::install(std::unique_ptr<Dialogs> dialogs) {
    current() = std::move(dialogs);
}

QStringList qtFilters(const QString& barFilter) {
    const QStringList parts = barFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Qt takes the patterns from the entry's last parentheses: the
        // pattern goes there, in both cases (Linux's names are
        // case-sensitive; the old dialogs' patterns were not).
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            for (const QString& variant : {pattern.toLower(), pattern.toUpper()})
                if (!patterns.contains(variant))
                    patterns << variant;
        // Patterns the description already shows are shown once.
        static const QRegularExpression shown(QStringLiteral("\\s*\\(\\*[^)]*\\)$"));
        QString description = parts[i];
        description.remove(shown);
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

namespace {
// A short message still leaves its title whole in the window manager's
// title bar: the box is made at least as wide as the title needs.
void roomForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    // The title bar's buttons and icon take about as much again as a
    // dozen characters.
    const QFontMetrics fm(bold);
    const int width = fm.horizontalAdvance(box.windowTitle()) + fm.averageCharWidth() * 12 + 96;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
} // namespace

void QtDialogs::message(QWidget* parent, const QString& text, Icon icon) {
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationName());
    box.setText(text);
    switch (icon) {
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::None:
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    roomForTitle(box);
    box.exec();
}

bool QtDialogs::confirm(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::NoButton, parent);
    QPushButton* si = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    roomForTitle(box);
    box.exec();
    return box.clickedButton() == si;
}

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder,
                                        qtFilters(filter).join(QStringLiteral(";;")));
}

bool QtDialogs::saveFile(QWidget* parent, SaveRequest& request) {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = qtFilters(request.filter);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    dialog.selectFile(request.fileName);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    request.fileName = dialog.selectedFiles().constFirst();
    request.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

QString QtDialogs::chooseFolder(QWidget* parent, const QString& title, const QString& root) {
    return QFileDialog::getExistingDirectory(parent, title, root);
}

bool QtDialogs::chooseColor(QWidget* parent, QColor& color) {
    const QColor chosen = QColorDialog::getColor(color, parent);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

bool QtDialogs::printerSetup(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QStringList QtDialogs::printers() {
    return QPrinterInfo::availablePrinterNames();
}

QString QtDialogs::defaultPrinter() {
    return QPrinterInfo::defaultPrinterName();
}

void QtDialogs::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void QtDialogs::beep() {
    QApplication::beep();
}

QDateTime QtDialogs::now() {
    return QDateTime::currentDateTime();
}

// The suite's workstations use the day/month/year notation; the stored
// procedures read the dates in it.
QString QtDialogs::shortDateFormat() {
    return QStringLiteral("dd/MM/yyyy");
}

QString QtDialogs::longTimeFormat() {
    return QStringLiteral("hh:mm:ss AP");
}

} // namespace platform
