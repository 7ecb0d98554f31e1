/*
 * Lets one start of the program hold a lock file and serve a local socket, while a later start
 * sends its file names over that socket and reads a short reply. Both sides work out the same lock
 * path and server name from the key and the user id, so they need nothing else in common. The
 * serving side answers from its event loop, so a request that arrives before the loop runs waits
 * until then.
 */
#include "ui/app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

#include "core/app/launch_files.h"

namespace quorlax {
namespace {

const QByteArray kRaisedReply = QByteArrayLiteral("ok\n");

QString RuntimeDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

}  // namespace

// The key is cut down to the first 12 hex digits of its SHA-1, which keeps the length and the
// separators of a directory path out of the names. User 1000 gets the suffix "-1000-" followed by
// those digits.
CSingleInstance::CSingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString suffix = QStringLiteral("-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
    lockPath_ = RuntimeDir() + QStringLiteral("/QuorlaxMutex") + suffix + QStringLiteral(".lock");
    serverName_ = QStringLiteral("Quorlax") + suffix;
}

CSingleInstance::~CSingleInstance() = default;

CSingleInstance::Claim CSingleInstance::Acquire(const QStringList& files, int answerTimeoutMs) {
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
        std::vector<std::string> names;
        for (const QString& f : files) {
            names.push_back(QFile::encodeName(f).toStdString());
        }
        socket.write(QByteArray::fromStdString(FormatActivationRequest(names)));
        socket.waitForBytesWritten(answerTimeoutMs);
        // Each wait gets the full answerTimeoutMs again, so connecting, writing and reading
        // together can take longer than one timeout. The loop ends once the 3 bytes of the reply
        // are there, or when a wait fails.
        while (socket.bytesAvailable() < kRaisedReply.size() &&
               socket.waitForReadyRead(answerTimeoutMs)) {
        }
        if (socket.readAll().startsWith(kRaisedReply)) {
            return Claim::Raised;
        }
    }
    return Claim::Running;
}

// Acquire calls this only after taking the lock; that is what permits removing an existing server
// name first.
void CSingleInstance::Listen() {
    QLocalServer::removeServer(serverName_);  // a socket file left by a copy that died
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(serverName_);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // The request may come in parts; what came so far is kept on the socket.
                QByteArray received = client->property("request").toByteArray() + client->readAll();
                client->setProperty("request", received);
                bool broken = false;
                const auto files = ParseActivationRequest(
                    std::string_view(received.constData(), size_t(received.size())), &broken);
                if (!files) {
                    // Without broken the request is merely incomplete: the connection stays open
                    // and the next readyRead goes on from the stored part.
                    if (broken) {
                        client->disconnectFromServer();
                    }
                    return;
                }
                client->write(kRaisedReply);
                client->flush();
                client->disconnectFromServer();
                QStringList names;
                for (const std::string& f : *files) {
                    names << QFile::decodeName(QByteArray::fromStdString(f));
                }
                // Adding files may ask the operator; the second start must not wait for that.
                QMetaObject::invokeMethod(
                    this, [this, names] { emit ActivationRequested(names); }, Qt::QueuedConnection);
            });
        }
    });
}

}  // namespace quorlax
