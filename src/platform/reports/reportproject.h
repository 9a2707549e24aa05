#pragma once

#include "platform/reports/reportlayout.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPageSize>
#include <functional>

namespace platform {

class DataSet;
class ReportSystem;

// A data connection of the report engine: the rows of a DataSet, read by
// the reports under the connection's name. Reports look it up among the
// children of the window that owns their project.
class DataConnection : public QObject {
    Q_OBJECT
public:
    DataConnection(const QString& name, DataSet* dataSet, QObject* parent);
    DataSet* dataSet() const { return dataSet_; }

private:
    DataSet* dataSet_;
};

// Reads the layouts of a project file (JSON, UTF-8); a layout that does not
// fit its page makes the file invalid. Throws ReportError naming the file.
QList<ReportLayout> readProjectFile(const QString& fileName);
// The same from the file's contents; `fileName` is the name errors give.
QList<ReportLayout> parseProjectFile(const QByteArray& contents, const QString& fileName);

// A report project: the project file, the report chosen by its short name,
// the parameters, and the report system that runs it.
class ReportProject : public QObject {
    Q_OBJECT
public:
    explicit ReportProject(QObject* parent, const QString& name = QStringLiteral("RvProject"));

    ReportSystem* engine = nullptr;
    QString projectFile;

    // The file of a project named as the report designer names it
    // ("reportes\\auditoria.rav"), relative to a folder.
    static QString projectPath(const QString& folder, const QString& designName);

    // Reads the project file; a missing or unreadable file raises an error
    // that names it.
    void open();
    void close();
    bool isOpen() const { return open_; }
    QStringList reportNames() const;

    // Chooses the report to run by its short name.
    void selectReport(const QString& name);
    const ReportLayout* selectedReport() const;

    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;

    // The pages of the chosen report over its data connection, laid out as
    // they are asked for.
    std::unique_ptr<ReportPages> pages() const;
    // Every page of the chosen report in memory (short reports, tests).
    ReportDocument generate(const std::function<void(int page)>& progress = {}) const;
    // Runs the chosen report through the report system.
    void execute();

private:
    bool open_ = false;
    QList<ReportLayout> reports_;
    int selected_ = -1;
    QMap<QString, QString> params_;
};

} // namespace platform
