#pragma once

namespace quorlax {

// Every command number of the program, one line each, in numeric order: the main window's, the
// job list's and the graphic view's. Every command is a QAction carrying its number (and named
// "cmd" and its number), so code and tests find a command by it.
inline constexpr int kCmdAddPlotFile = 261;
inline constexpr int kCmdSaveList = 262;
inline constexpr int kCmdMachineParams = 263;
inline constexpr int kCmdFitToView = 264;
inline constexpr int kCmdStartWork = 265;
inline constexpr int kCmdPauseWork = 266;
inline constexpr int kCmdCancelWork = 267;
inline constexpr int kCmdHideWindow = 270;
inline constexpr int kCmdTogglePanel = 275;
inline constexpr int kCmdReconnect = 276;
inline constexpr int kCmdParamManual = 277;
inline constexpr int kCmdDisplaySettings = 1100;
inline constexpr int kCmdSoftwareSettings = 1101;
inline constexpr int kCmdListDelete = 1102;
inline constexpr int kCmdListClear = 1103;
inline constexpr int kCmdListMoveToFront = 1104;
inline constexpr int kCmdListCopies = 1105;
// The graphic view's editing commands (its right-button menu, and the split at corners).
inline constexpr int kCmdToPen = 1106;
inline constexpr int kCmdToFullCut = 1107;
inline constexpr int kCmdToHalfCut = 1108;
inline constexpr int kCmdDeleteSelected = 1109;
inline constexpr int kCmdReverse = 1110;
inline constexpr int kCmdDeletePenCurves = 1111;
inline constexpr int kCmdDeleteCutCurves = 1112;
inline constexpr int kCmdAllToPen = 1114;
inline constexpr int kCmdLanguageChinese = 1117;
inline constexpr int kCmdLanguageEnglish = 1118;
inline constexpr int kCmdSplitAtCorners = 1119;
inline constexpr int kCmdConnectUsb = 1120;
inline constexpr int kCmdConnectNet = 1121;
inline constexpr int kCmdSmoothCurves = 1122;
inline constexpr int kCmdOptimiseDirection = 1123;
// Added commands: the held jobs (opened like a job-list archive) and the work log.
inline constexpr int kCmdHeldJobs = 1130;
inline constexpr int kCmdWorkLog = 1131;
// Added commands: undo and redo of the operator's changes, and paging through the job list.
inline constexpr int kCmdUndo = 1140;
inline constexpr int kCmdRedo = 1141;
inline constexpr int kCmdNextPage = 1142;
inline constexpr int kCmdPreviousPage = 1143;
// Added: the head's cross-hair on the graphic view (on/off), and the tray menu's show-window.
inline constexpr int kCmdHeadMarker = 1150;
inline constexpr int kCmdShowWindow = 1151;
// Added: the graphic view zoomed to the page shown (beside the fit of the whole table).
inline constexpr int kCmdZoomToPage = 1152;
// Added: print and cut (contour cut lines, the weeding frame and lines, bridges).
inline constexpr int kCmdContourCut = 1160;
inline constexpr int kCmdWeeding = 1161;
inline constexpr int kCmdBridges = 1162;
inline constexpr int kCmdAlignToMarks = 1163;
inline constexpr int kCmdClearAlignment = 1164;
// Added: the sheet layout (copies stepped and repeated, panels, jobs the machine holds).
inline constexpr int kCmdStepRepeat = 1170;
inline constexpr int kCmdSplitPanels = 1171;
inline constexpr int kCmdSplitJobs = 1172;
// Added: planning the cut order of the page shown, and planning every page as it arrives.
inline constexpr int kCmdPlanCutOrder = 1180;
inline constexpr int kCmdPlanOnArrival = 1181;
inline constexpr int kCmdNest = 1173;  // Added: nesting the pages as parts on sheets.
// Added: the folders watched beside the data directory, each with its preset.
inline constexpr int kCmdWatchedFolders = 1185;
inline constexpr int kCmdTestPlot30 = 32700;
inline constexpr int kCmdTestPlot10 = 32701;
inline constexpr int kCmdTestPlot20 = 32702;
inline constexpr int kCmdTestPlot40 = 32703;
inline constexpr int kCmdTestPlot50 = 32704;
inline constexpr int kCmdOpenArchive = 57601;
inline constexpr int kCmdAbout = 57664;
inline constexpr int kCmdExit = 57665;

// Window messages of the main frame.
inline constexpr int kUmTrayIcon = 1125;
inline constexpr int kUmJobDone = 1126;
inline constexpr int kUmScanDataDir = 1127;
inline constexpr int kUmMachineReady = 1128;

// The notification-area icon's id and the mouse message that restores the window.
inline constexpr int kTrayIconId = 128;
inline constexpr int kTrayDoubleClick = 515;

}  // namespace quorlax
