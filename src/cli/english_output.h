#pragma once

#include <string>

namespace quorlax::cli {

// quorlax-cli writes English whatever the Language setting says: its output goes to terminals,
// logs and the programs that feed it, never to the operator's window. From this call on, the
// texts the core picks by language come in English, and the messages the core has in Chinese
// only are printed with their English counterpart.
void UseEnglishOutput();

// The English counterpart of a message the core has in Chinese only; other texts unchanged.
std::string EnglishMessageText(const std::string& text);

}  // namespace quorlax::cli
