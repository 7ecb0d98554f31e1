#pragma once

namespace quorlax {

class CMainFrame;

// The cut order planner in the window: "规划切割顺序" in the Edit menu, on the toolbar and on
// Ctrl+L plans the page the graphic view shows as one undoable step and shows the estimate
// before and after in the status bar; "到达时规划每一页" turns planning on arrival on or off
// (plan.ini). Before a start, the status bar tells when the page cuts holes after their part.
void AddPlanCommands(CMainFrame& frame);

}  // namespace quorlax
