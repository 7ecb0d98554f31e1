#pragma once

#include <functional>
#include <string>

#include "core/frame/http_api.h"

namespace quorlax {

class CHeadlessFrame;
class CJobRunner;
class CQuorlaxDoc;

// The HTTP API for a program without a window (quorlax-cli watch): every request that reads or
// changes the job list or the runner runs on the headless frame's loop, as its events do;
// pause, resume and cancel go to the runner under the panel's rule.
class CHeadlessApi : public HttpApiBackend {
  public:
    CHeadlessApi(CHeadlessFrame& frame, CQuorlaxDoc& doc, CJobRunner& runner, std::string appDir)
        : frame_(frame), doc_(doc), runner_(runner), appDir_(std::move(appDir)) {}

    ApiReply Status() override;
    ApiReply Jobs() override;
    ApiReply AddJob(const std::string& name, const std::string& body) override;
    ApiReply Control(ApiControl what, const std::string& body) override;

  private:
    // f's answer from the loop; 503 when the loop has ended.
    ApiReply OnLoop(const std::function<ApiReply()>& f);

    CHeadlessFrame& frame_;
    CQuorlaxDoc& doc_;
    CJobRunner& runner_;
    std::string appDir_;
};

}  // namespace quorlax
