#pragma once

#include <vector>

#include "core/app/window_memory.h"

class QMainWindow;
class QSplitter;

namespace quorlax {

// The available areas of the screens now attached.
std::vector<WindowRect> ScreenAreas();

// Shows the window where it was at the end of the last run, with the job list as high as then;
// maximised when nothing was remembered or the remembered place lies off every screen.
void ShowRemembered(QMainWindow& window, QSplitter* splitter, const CWindowMemory& memory);

// After showing it maximised: fills the screen's available area when, after a moment, the
// window is still far smaller (no window manager to maximise it).
void FillScreenIfNotMaximised(QMainWindow& window);
inline constexpr int kMaximiseWaitMs = 300;

// Notes the window's place (its normal geometry and whether it is maximised) and the job list's
// height, for the next run.
void NoteWindowPlace(const QMainWindow& window, const QSplitter* splitter, CWindowMemory& memory);

}  // namespace quorlax
