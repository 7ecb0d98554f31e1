#include "ui/app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace quorlax {
namespace {

const QByteArray kRaiseRequest = QByteArrayLiteral("raise\n");
const QByteArray kRaisedReply = QByteArrayLiteral("ok\n");

QString RuntimeDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

}  // namespace

CSingleInstance::CSingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString suffix = QStringLiteral("-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
    lockPath_ = RuntimeDir() + QStringLiteral("/QuorlaxMutex") + suffix + QStringLiteral(".lock");
    serverName_ = QStringLiteral("Quorlax") + suffix;
}

CSingleInstance::~CSingleInstance() = default;

CSingleInstance::Claim CSingleInstance::Acquire(int answerTimeoutMs) {
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a copy that died is taken over (the lock file knows its owner's process).
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        Listen();
        return Claim::First;
    }
    lock_.reset();
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (socket.waitForConnected(answerTimeoutMs)) {
        socket.write(kRaiseRequest);
        socket.waitForBytesWritten(answerTimeoutMs);
        while (socket.bytesAvailable() < kRaisedReply.size() &&
               socket.waitForReadyRead(answerTimeoutMs)) {
        }
        if (socket.readAll().startsWith(kRaisedReply)) {
            return Claim::Raised;
        }
    }
    return Claim::Running;
}

void CSingleInstance::Listen() {
    QLocalServer::removeServer(serverName_);  // a socket file left by a copy that died
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(serverName_);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->readAll().startsWith(kRaiseRequest)) {
                    client->disconnectFromServer();
                    return;
                }
                emit ActivationRequested();
                client->write(kRaisedReply);
                client->flush();
                client->disconnectFromServer();
            });
        }
    });
}

}  // namespace quorlax
