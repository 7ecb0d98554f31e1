#include "ui/app/single_instance.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QVariant>

#include <unistd.h>

#include "core/app/launch_files.h"

namespace quorlax {
namespace {

const QByteArray kRaisedReply = QByteArrayLiteral("ok\n");

bool OfThisUser(const QLocalSocket& socket) {
    return PeerUserOf(static_cast<int>(socket.socketDescriptor())) == ::getuid();
}

}  // namespace

CSingleInstance::CSingleInstance(const QString& key, QObject* parent)
    : CSingleInstance(key, InstanceDirPlacesFromEnvironment(), parent) {}

CSingleInstance::CSingleInstance(const QString& key, const InstanceDirPlaces& places,
                                 QObject* parent)
    : QObject(parent), choice_(ChooseInstanceDir(places, ::getuid())) {
    if (choice_.dir.empty()) {
        return;
    }
    const QString dir = QFile::decodeName(QByteArray::fromStdString(choice_.dir));
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    lockPath_ = dir + QStringLiteral("/QuorlaxMutex-") + hash + QStringLiteral(".lock");
    serverName_ = dir + QStringLiteral("/Quorlax-") + hash;
}

CSingleInstance::~CSingleInstance() = default;

std::string CSingleInstance::Notice() const {
    std::string text = InstanceDirNotice(choice_);
    if (!listenError_.empty()) {
        text +=
            (text.empty() ? "" : " ") +
            InstanceListenFailedNotice(QFile::encodeName(serverName_).toStdString(), listenError_);
    }
    return text;
}

CSingleInstance::Claim CSingleInstance::Acquire(const QStringList& files, int answerTimeoutMs,
                                                bool planned) {
    if (lockPath_.isEmpty()) {
        return Claim::First;  // no private directory: this copy runs on its own (Notice says so)
    }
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
    // A server of another user never learns the files.
    if (socket.waitForConnected(answerTimeoutMs) && OfThisUser(socket)) {
        std::vector<std::string> names;
        for (const QString& f : files) {
            names.push_back(QFile::encodeName(f).toStdString());
        }
        socket.write(QByteArray::fromStdString(FormatActivationRequest(names, planned)));
        socket.waitForBytesWritten(answerTimeoutMs);
        while (socket.bytesAvailable() < kRaisedReply.size() &&
               socket.waitForReadyRead(answerTimeoutMs)) {
        }
        if (socket.readAll().startsWith(kRaisedReply)) {
            return Claim::Raised;
        }
        // Closed unanswered before the time was up: the request was heard and refused.
        if (planned && !files.isEmpty() && socket.state() == QLocalSocket::UnconnectedState) {
            return Claim::Refused;
        }
    }
    return Claim::Running;
}

void CSingleInstance::Listen() {
    QLocalServer::removeServer(serverName_);  // a socket file left by a copy that died
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        listenError_ = server_->errorString().toStdString();
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            // Another user's client, or one more than may wait, is dropped unheard.
            if (!OfThisUser(*client) || clients_ >= kMaxInstanceClients) {
                client->abort();
                client->deleteLater();
                continue;
            }
            ++clients_;
            connect(client, &QObject::destroyed, this, [this] { --clients_; });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            // A client that does not finish its request in time gives its place up.
            QTimer::singleShot(kInstanceClientTimeoutMs, client, [client] {
                client->abort();
                client->deleteLater();
            });
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // The request may come in parts; what came so far is kept on the socket.
                QByteArray received = client->property("request").toByteArray() + client->readAll();
                client->setProperty("request", received);
                bool broken = false;
                const auto files = ParseActivationRequest(
                    std::string_view(received.constData(), size_t(received.size())), &broken);
                if (!files) {
                    if (broken) {
                        client->disconnectFromServer();
                    }
                    return;
                }
                client->write(kRaisedReply);
                client->flush();
                client->disconnectFromServer();
                QStringList names;
                QList<bool> planned;
                for (const HandedFile& f : *files) {
                    names << QFile::decodeName(QByteArray::fromStdString(f.path));
                    planned << f.planned;
                }
                // Adding files may ask the operator; the second start must not wait for that.
                QMetaObject::invokeMethod(
                    this, [this, names, planned] { emit ActivationRequested(names, planned); },
                    Qt::QueuedConnection);
            });
        }
    });
}

}  // namespace quorlax
