#pragma once

#include "platform/grid/gridexport.h"
#include "users/seguridad/accesos.h"

namespace seguridad {

// Every option of every user with access to a company, one row each, with
// its state: what a spreadsheet opens to see who may do what there (the
// options do not fit a sheet's columns, so they go down the rows). The rows
// are made as the writer asks for them: nothing is held but what was read.
class ExportacionAccesos : public platform::ExportSource {
public:
    ExportacionAccesos(const Accesos& accesos, int compania);
    int rowCount() const override;
    int columnCount() const override { return 8; }
    QString title(int column) const override;
    QString text(int row, int column) const override;
    Value value(int row, int column) const override;

private:
    const Accesos& accesos_;
    const CompaniaAccesos& compania_;
    QList<int> usuarios_; // those with access, in code order
    int opciones_ = 0;
};

// "accesos_001.csv": the file of a company when every company is exported.
QString archivoDeCompania(const QString& codigo);

} // namespace seguridad
