#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "change_counter.h"
#include "core/platform/message.h"

namespace quorlax::test {

// A fresh directory under the system's temporary directory, removed with its contents at the
// end of the scope. Path() ends in '/'.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};

// Captures every operator message while it lives and answers with a chosen button.
class MessageRecorder {
  public:
    explicit MessageRecorder(MsgResult answer = MsgResult::Ok);
    ~MessageRecorder();

    const std::vector<MessageRequest>& Messages() const { return messages_; }
    std::vector<std::string> Texts() const;
    void SetAnswer(MsgResult answer) { answer_ = answer; }
    // The notices shown meanwhile (they wait for no answer).
    const std::vector<std::string>& Notices() const { return notices_; }

  private:
    std::vector<MessageRequest> messages_;
    std::vector<std::string> notices_;
    MsgResult answer_;
    MessageHandler previous_;
    NoticeHandler previousNotices_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The plain files of a directory, full paths sorted by name; empty when it cannot be listed.
std::vector<std::string> FilesIn(const std::string& dir);
// Path of a fixture under tests/data.
std::string DataPath(const std::string& name);

// Polls pred every millisecond until it holds; false when timeoutMs passed first. For tests that
// wait on another thread.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// An upload by another user, as a file server account writes one: bytes appended to path in
// chunks gapMs apart, the file opened and closed for each, by a process running as a second
// user made for the tests (root only). Start gives the writer's pid, or 0 with why set when
// it cannot run here (not root, no user could be made); Wait gives true when it wrote all.
// The user stays for later tests.
class UploadOfAnotherUser {
  public:
    pid_t Start(const std::string& path, const std::string& bytes, int chunks, int gapMs,
                std::string& why);
    // Still writing (it has not ended).
    bool Running() const;
    bool Wait();
    ~UploadOfAnotherUser();

  private:
    pid_t pid_ = 0;
};

// Resets the settings records before and after each test.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace quorlax::test
