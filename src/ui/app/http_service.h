#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "core/frame/http_api.h"

namespace quorlax {

class CMainFrame;

// The status page and its API for the window, when AppDir's http.ini turns them on: the
// server's threads hand every request that reads or changes the window's state to the window
// thread and wait for its answer; a file posted is read on the server's thread and added
// there as the add-file command adds it.
class CHttpService : public QObject, private HttpApiBackend {
    Q_OBJECT
  public:
    explicit CHttpService(CMainFrame& frame);
    ~CHttpService() override;

    // Starts serving when the settings say so; a notice tells when it cannot.
    void Start();
    // Stops serving: requests waiting for the window are answered 503. Idempotent.
    void Stop();
    int Port() const { return server_ ? server_->Port() : 0; }

  private:
    ApiReply Status() override;
    ApiReply Jobs() override;
    ApiReply AddJob(const std::string& name, const std::string& body) override;
    ApiReply Control(ApiControl what, const std::string& body) override;
    // Runs f on the window thread and gives its answer; 503 (f then never runs) when the
    // service stops first or the window does not start it within the wait.
    ApiReply OnWindow(std::function<ApiReply()> f);

    CMainFrame& frame_;
    std::unique_ptr<CHttpApiServer> server_;
    std::atomic<bool> stopping_{false};
};

}  // namespace quorlax
