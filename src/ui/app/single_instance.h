#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "core/app/instance_dir.h"

class QLocalServer;
class QLockFile;

namespace quorlax {

// One running copy per user and application directory: a lock file named after "QuorlaxMutex"
// and a local socket by which a second start asks the first to come to the front. Both live in
// a directory only the user may enter (ChooseInstanceDir), and each end of the socket checks
// that the other runs as the same user. Without such a directory the program runs without
// them, and says so.
class CSingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class Claim {
        First,    // this process holds the lock and listens
        Raised,   // another copy runs and has come to the front: end silently
        Running,  // another copy holds the lock but did not answer
        // Files to plan were handed over, and another copy closed the connection without
        // taking them (one that knows no planned files refuses the whole request): nothing
        // was handed over.
        Refused,
    };

    // key tells copies apart (the application directory); the directory is the user's.
    explicit CSingleInstance(const QString& key, QObject* parent = nullptr);
    // The same with the places to choose the directory from given (tests).
    CSingleInstance(const QString& key, const InstanceDirPlaces& places, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // A second start hands files (absolute paths) to the running copy with its request;
    // planned: their pages are to be planned as they arrive.
    Claim Acquire(const QStringList& files = {}, int answerTimeoutMs = 3000, bool planned = false);

    // Empty when no private directory could be had.
    QString LockPath() const { return lockPath_; }
    QString ServerName() const { return serverName_; }
    // What the operator is told about the lock and its socket, in the display language at the
    // time of the call: a place passed over, no place at all, a socket that cannot listen.
    // Empty when all is well.
    std::string Notice() const;

  signals:
    // A second start asked this copy to restore its window and come to the front, and to add
    // the files it was given (emitted after the second start has had its answer); planned
    // says for each file whether its pages are to be planned as they arrive.
    void ActivationRequested(const QStringList& files, const QList<bool>& planned);

  private:
    void Listen();

    InstanceDirChoice choice_;
    QString lockPath_;
    QString serverName_;
    std::string listenError_;
    int clients_ = 0;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace quorlax
