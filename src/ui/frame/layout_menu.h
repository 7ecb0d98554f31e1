#pragma once

#include <functional>

class QWidget;

namespace quorlax {

class CMainFrame;
struct LayoutChoice;

// Asks for a layout command's options (the dialog by default); false when cancelled.
using LayoutAsker = std::function<bool(QWidget* parent, int commandId, LayoutChoice& choice)>;
void SetLayoutAsker(LayoutAsker asker);

// The layout commands (step and repeat, split into panels, split into jobs) and their menu in the
// frame's menu bar. Each replaces the page the graphic view shows with the pages it makes, as one
// undoable step.
void AddLayoutMenu(CMainFrame& frame);

}  // namespace quorlax
