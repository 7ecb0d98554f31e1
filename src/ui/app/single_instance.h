#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

namespace quorlax {

// One running copy per user and application directory: a lock file named after "QuorlaxMutex"
// and a local socket by which a second start asks the first to come to the front.
class CSingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class Claim {
        First,    // this process holds the lock and listens
        Raised,   // another copy runs and has come to the front: end silently
        Running,  // another copy holds the lock but did not answer
    };

    // key tells copies apart (the application directory); the names also carry the user.
    explicit CSingleInstance(const QString& key, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // A second start hands files (absolute paths) to the running copy with its request.
    Claim Acquire(const QStringList& files = {}, int answerTimeoutMs = 3000);

    QString LockPath() const { return lockPath_; }
    QString ServerName() const { return serverName_; }

  signals:
    // A second start asked this copy to restore its window and come to the front, and to add
    // the files it was given (emitted after the second start has had its answer).
    void ActivationRequested(const QStringList& files);

  private:
    void Listen();

    QString lockPath_;
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace quorlax
