#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace quorlax {

// The status page and its API: off unless the operator turns them on in AppDir + "http.ini"
// ([Http] Enabled=1, Port, Address). They listen on loopback unless the operator names another
// address.
inline constexpr const char* kHttpSettingsFile = "http.ini";
inline constexpr const char* kHttpTokenFile = "http-token";
inline constexpr int kDefaultHttpPort = 8470;

struct HttpSettings {
    bool enabled = false;
    int port = kDefaultHttpPort;
    std::string address = "127.0.0.1";
    // Requests all clients together may make per minute; more are answered 429.
    int requestsPerMinute = 240;
};

// The settings in appDir (which ends with '/'); a missing file or key keeps its default, and a
// port outside 1..65535 or an empty address falls back to the default.
HttpSettings LoadHttpSettings(const std::string& appDir);

// The token every request must carry: read from AppDir + "http-token" when that is a regular
// file of this user with mode 0600 holding a token, else made anew from the system's random
// source and written there (created with O_EXCL and O_NOFOLLOW, mode 0600; a file of another
// kind or mode is replaced only when it is a regular file, never through a link). Empty, with
// error set, when no token could be made or kept.
std::string LoadOrCreateApiToken(const std::string& appDir, std::string* error = nullptr);

// Whether an Authorization header carries "Bearer <token>", compared in constant time for
// headers of the token's length. An empty token never matches.
bool BearerMatches(std::string_view authorization, std::string_view token);

// At most `perMinute` requests in every minute, as a bucket refilled evenly.
class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimit(int perMinute);
    // Takes one request at now; false when the bucket is empty.
    bool Take(Clock::time_point now = Clock::now());

  private:
    std::mutex mutex_;
    double capacity_;
    double tokens_;
    Clock::time_point last_{};
    bool started_ = false;
};

}  // namespace quorlax
