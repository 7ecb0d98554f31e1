/*
 * Helpers that keep tests apart from each other: a private directory, captured messages, reset
 * settings, and small file and polling functions. TempDir and MessageRecorder undo in their
 * destructors what their constructors set up. Nested recorders must end in reverse order, as each
 * puts back the handlers it found.
 */
#include "test_support.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/app/settings.h"

namespace quorlax::test {

TempDir::TempDir() {
    // mkdtemp replaces the six X's in place, so afterwards pattern holds the real directory name.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorlax-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

MessageRecorder::MessageRecorder(MsgResult answer) : answer_(answer) {
    // One lock shared by all recorders, so handlers called from several threads append one at a
    // time.
    static std::mutex m;
    previous_ = SetMessageHandler([this](const MessageRequest& r) {
        std::lock_guard lock(m);
        messages_.push_back(r);
        return answer_;
    });
    previousNotices_ = SetNoticeHandler([this](const std::string& text, NoticeLevel) {
        std::lock_guard lock(m);
        notices_.push_back(text);
    });
}

MessageRecorder::~MessageRecorder() {
    SetMessageHandler(previous_);
    SetNoticeHandler(previousNotices_);
}

std::vector<std::string> MessageRecorder::Texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages_) {
        out.push_back(m.text);
    }
    return out;
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec)) {
            files.push_back(entry.path().string());
        }
    }
    // Directory iteration has no fixed order; sorting makes results comparable between runs.
    std::sort(files.begin(), files.end());
    return files;
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string DataPath(const std::string& name) {
    return std::string(QUORLAX_TEST_DATA_DIR) + "/" + name;
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so even a zero time-out checks it once.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Derived fixtures such as LinkTest call this before their own changes, and TearDown after undoing
// them.
void SettingsTest::SetUp() {
    ResetSettings();
}
void SettingsTest::TearDown() {
    ResetSettings();
}

}  // namespace quorlax::test
