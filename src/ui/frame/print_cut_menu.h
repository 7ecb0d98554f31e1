#pragma once

#include <functional>

class QWidget;

namespace quorlax {

class CMainFrame;
struct PrintCutChoice;

// Asks for a print-and-cut command's options (the dialog by default); false when cancelled.
using PrintCutAsker = std::function<bool(QWidget* parent, int commandId, PrintCutChoice& choice)>;
void SetPrintCutAsker(PrintCutAsker asker);

// The print-and-cut commands (contour cut, weeding, bridges) and their menu in the frame's menu
// bar. Each works on the page the graphic view shows, as one undoable step.
void AddPrintCutMenu(CMainFrame& frame);

}  // namespace quorlax
