#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <memory>

class QComboBox;
namespace platform {
class Connection;
class DataSet;
} // namespace platform

namespace usuarios {

// What the access-rights editor shares with its report panel and its
// comparison list: the user and company it edits, the company's database
// on a connection of its own, the company's users and the general
// database's names and administrator flags.
class CompaniaEditada {
public:
    CompaniaEditada(std::unique_ptr<platform::Connection> conexion, const QString& usuario,
                    const QString& compania);
    virtual ~CompaniaEditada();

    QString compania() const { return compania_; }
    QString usuario() const { return usuario_; }
    // The edited company's database.
    platform::Connection& conexion() const { return *conexion_; }
    // Name and administrator flag of a user of the general database.
    QPair<QString, QString> general(const QString& codigo) const {
        return generales_.value(codigo);
    }
    // Fills a user lookup with the company's users of CUsua: code, then name.
    void llenarLookupUsuarios(QComboBox* lookup) const;

    platform::DataSet* CUsua = nullptr; // the company's users, with their names

protected:
    std::unique_ptr<platform::Connection> conexion_;
    QString compania_;
    QString usuario_;
    QHash<QString, QPair<QString, QString>> generales_;
};

} // namespace usuarios
