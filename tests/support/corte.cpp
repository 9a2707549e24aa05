#include "support/corte.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class CorteTrabajo : public QObject {
    Q_OBJECT
public:
    explicit CorteTrabajo(int destino)
        : destino_(destino) {}

    int escuchar() {
        servidor_ = new QTcpServer(this);
        connect(servidor_, &QTcpServer::newConnection, this, &CorteTrabajo::aceptar);
        servidor_->listen(QHostAddress::LocalHost, 0);
        return servidor_->serverPort();
    }

public slots:
    void cortar() {
        const auto pares = pares_;
        pares_.clear();
        for (const auto& par : pares)
            for (QTcpSocket* s : {par.first.data(), par.second.data()})
                if (s) {
                    s->abort();
                    s->deleteLater();
                }
    }

private:
    void aceptar() {
        while (QTcpSocket* cliente = servidor_->nextPendingConnection()) {
            auto* remoto = new QTcpSocket(this);
            cliente->setParent(this);
            pasar(remoto, cliente);
            // What the client sends waits in its socket until the server answers.
            connect(remoto, &QTcpSocket::connected, this, [this, cliente, remoto] {
                pasar(cliente, remoto);
                if (cliente->bytesAvailable() > 0)
                    remoto->write(cliente->readAll());
            });
            pares_.append(qMakePair(QPointer<QTcpSocket>(cliente), QPointer<QTcpSocket>(remoto)));
            remoto->connectToHost(QHostAddress::LocalHost, quint16(destino_));
        }
    }
    // What arrives on `desde` goes out on `hacia`; a side that closes
    // closes the other.
    void pasar(QTcpSocket* desde, QTcpSocket* hacia) {
        QPointer<QTcpSocket> otro(hacia);
        connect(desde, &QTcpSocket::readyRead, this, [desde, otro] {
            const QByteArray datos = desde->readAll();
            if (otro && otro->state() == QAbstractSocket::ConnectedState)
                otro->write(datos);
        });
        connect(desde, &QTcpSocket::disconnected, this, [otro] {
            if (otro)
                otro->disconnectFromHost();
        });
        // A side that fails (the server refuses: it is down) drops the other.
        connect(desde, &QTcpSocket::errorOccurred, this, [otro] {
            if (otro)
                otro->abort();
        });
    }

    int destino_;
    QTcpServer* servidor_ = nullptr;
    QList<QPair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> pares_;
};

Corte::Corte(int puertoServidor) {
    trabajo_ = new CorteTrabajo(puertoServidor);
    trabajo_->moveToThread(&hilo_);
    QObject::connect(&hilo_, &QThread::finished, trabajo_, &QObject::deleteLater);
    hilo_.start();
    QMetaObject::invokeMethod(
        trabajo_, [this] { return trabajo_->escuchar(); }, Qt::BlockingQueuedConnection, &puerto_);
}

Corte::~Corte() {
    hilo_.quit();
    hilo_.wait();
}

void Corte::cortar() {
    QMetaObject::invokeMethod(trabajo_, &CorteTrabajo::cortar, Qt::BlockingQueuedConnection);
}

#include "corte.moc"
