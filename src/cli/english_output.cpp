/*
 * Switches the core to English by giving it a fixed language source and a message handler. The
 * handler passes each text through EnglishMessageText before printing it.
 */
#include "cli/english_output.h"

#include <atomic>
#include <utility>

#include "core/job/point_record.h"
#include "core/link/my_eth.h"
#include "core/platform/message.h"

namespace quorlax::cli {
namespace {

// The core is given the address of this value, so it needs static storage.
const std::atomic<int> kEnglish{1};

}  // namespace

std::string EnglishMessageText(const std::string& text) {
    static const std::pair<const char*, const char*> kChineseOnly[] = {
        {kMemoryLimitText, "Over the memory limit of the point stream"},
        {kSocketCreateFailedText, "Cannot create a network socket"},
    };
    // Only a whole, exact match is replaced; a longer text that contains one of these passes
    // unchanged.
    for (const auto& [chinese, english] : kChineseOnly) {
        if (text == chinese) {
            return english;
        }
    }
    return text;
}

void UseEnglishOutput() {
    SetLanguageSource(&kEnglish);
    SetMessageHandler([](const MessageRequest& request) {
        MessageRequest english = request;
        english.text = EnglishMessageText(request.text);
        return StderrMessageHandler(english);
    });
}

}  // namespace quorlax::cli
