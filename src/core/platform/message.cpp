/*
 * Routes message boxes and notices to replaceable handlers and picks display text by language.
 * Both handlers share one mutex, held only while a handler is copied or swapped; the language
 * pointer is an atomic read without it. Until something is installed, output goes to standard
 * error and text is Chinese.
 */
#include "core/platform/message.h"

#include <cstdio>
#include <mutex>

namespace quorlax {
namespace {

// Built on first use, so a message sent while other static objects are being constructed still
// finds its mutex.
std::mutex& HandlerMutex() {
    static std::mutex m;
    return m;
}

// Constant-initialised, so that it holds before any other object of the program is made.
std::atomic<const std::atomic<int>*> gLanguage{nullptr};

MessageHandler& Handler() {
    static MessageHandler h = StderrMessageHandler;
    return h;
}

NoticeHandler& Notices() {
    static NoticeHandler h = StderrNoticeHandler;
    return h;
}

}  // namespace

MsgResult DefaultButton(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgResult::Yes;
        case MsgButtons::Ok:
        case MsgButtons::OkCancel:
            break;
    }
    return MsgResult::Ok;
}

MsgResult DefaultButton(const MessageRequest& request) {
    if (request.cancelIsDefault) {
        // A YesNo box has no Cancel, so No stands in for it; an Ok box has only Ok to give.
        return request.buttons == MsgButtons::YesNo ? MsgResult::No
               : request.buttons == MsgButtons::Ok  ? MsgResult::Ok
                                                    : MsgResult::Cancel;
    }
    return DefaultButton(request.buttons);
}

MsgResult StderrMessageHandler(const MessageRequest& request) {
    std::fprintf(stderr, "%s%s%s%s%s\n", request.caption.c_str(),
                 request.caption.empty() ? "" : ": ", request.text.c_str(),
                 request.detail.empty() ? "" : "\n", request.detail.c_str());
    return DefaultButton(request);
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    std::lock_guard lock(HandlerMutex());
    MessageHandler previous = std::move(Handler());
    Handler() = handler ? std::move(handler) : MessageHandler(StderrMessageHandler);
    return previous;
}

MsgResult ShowMessage(const std::string& text, const std::string& caption, MsgIcon icon,
                      MsgButtons buttons) {
    return ShowMessage(MessageRequest{text, caption, icon, buttons});
}

MsgResult ShowMessage(const MessageRequest& request) {
    MessageHandler handler;
    {
        // The copy is called after the lock is released, so a handler may block, show another
        // message or install a handler without deadlock. A replaced handler can therefore still be
        // running after SetMessageHandler returns.
        std::lock_guard lock(HandlerMutex());
        handler = Handler();
    }
    return handler(request);
}

void StderrNoticeHandler(const std::string& text, NoticeLevel) {
    std::fprintf(stderr, "Quorlax: %s\n", text.c_str());
}

NoticeHandler SetNoticeHandler(NoticeHandler handler) {
    std::lock_guard lock(HandlerMutex());
    NoticeHandler previous = std::move(Notices());
    Notices() = handler ? std::move(handler) : NoticeHandler(StderrNoticeHandler);
    return previous;
}

void ShowNotice(const std::string& text, NoticeLevel level) {
    NoticeHandler handler;
    {
        std::lock_guard lock(HandlerMutex());
        handler = Notices();
    }
    handler(text, level);
}

void SetLanguageSource(const std::atomic<int>* language) {
    // Keeps the address, not the value: later language changes show at the next PickText, and the
    // atomic must outlive its use here.
    gLanguage.store(language);
}

const char* PickText(const char* chinese, const char* english) {
    const std::atomic<int>* language = gLanguage.load();
    return language == nullptr || language->load() == 0 ? chinese : english;
}

}  // namespace quorlax
