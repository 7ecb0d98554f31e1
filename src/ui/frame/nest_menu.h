#pragma once

#include <functional>

class QWidget;

namespace quorlax {

class CMainFrame;
struct NestChoice;

// Asks for the nest command's options (the dialog by default); false when cancelled.
using NestAsker = std::function<bool(QWidget* parent, NestChoice& choice)>;
void SetNestAsker(NestAsker asker);

// The nest command ("排版...") in its menu of the frame's menu bar: the pages of the job list
// (but the one being worked) become parts nested on sheets, with a progress bar that can cancel
// the search (the best layout so far is kept); the sheets replace those pages in one undoable
// step, and a notice says the sheets' used length and density and any part left out.
void AddNestMenu(CMainFrame& frame);

}  // namespace quorlax
