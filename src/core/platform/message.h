#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace quorlax {

// Every message box of the program goes through ShowMessage. The GUI installs a handler that
// shows the box on the GUI thread (worker threads wait for the answer); headless programs print
// to standard error and take the default button; tests install a recorder.

enum class MsgIcon { None, Information, Warning, Error, Question, Stop };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
// Values follow the classic dialog result codes.
enum class MsgResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageRequest {
    std::string text;
    std::string caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    // Cancel (or No) is the button Enter presses and the answer when nobody is there to choose:
    // for questions whose first answer loses something.
    bool cancelIsDefault = false;
    // Shown beneath the text (the box's informative text): the particulars, such as the file
    // and the reason it was refused. Empty for none.
    std::string detail = {};
};

using MessageHandler = std::function<MsgResult(const MessageRequest&)>;

// Shows a message and returns the button chosen. Callable from any thread.
MsgResult ShowMessage(const std::string& text, const std::string& caption = "Quorlax",
                      MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok);

MsgResult ShowMessage(const MessageRequest& request);
// The button a box answers with when nobody is there to choose (the first button).
MsgResult DefaultButton(MsgButtons buttons);
// The same for a request, which may make Cancel the default.
MsgResult DefaultButton(const MessageRequest& request);

// Installs a handler and returns the previous one. An empty handler restores the standard-error
// handler.
MessageHandler SetMessageHandler(MessageHandler handler);

// The standard-error handler used by headless programs.
MsgResult StderrMessageHandler(const MessageRequest& request);

// Notices tell the operator what happened without waiting for an answer: the window shows them
// in its status bar (warnings in red) and, where it sits in the notification area, as the tray
// icon's message; headless programs print them to standard error. Callable from any thread.
enum class NoticeLevel { Info, Warning };
using NoticeHandler = std::function<void(const std::string& text, NoticeLevel level)>;
void ShowNotice(const std::string& text, NoticeLevel level = NoticeLevel::Info);
// Installs a handler and returns the previous one; an empty handler restores standard error.
NoticeHandler SetNoticeHandler(NoticeHandler handler);
void StderrNoticeHandler(const std::string& text, NoticeLevel level);

// Picks the Chinese or the English text by the display language at the moment of showing:
// Language 0 gives the Chinese text, any other value the English one.
const char* PickText(const char* chinese, const char* english);

// Where PickText reads the display language (the settings layer tells it; null: Chinese).
void SetLanguageSource(const std::atomic<int>* language);

}  // namespace quorlax
