#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace quorlax {

// Packs a.b.c.d with the first octet in the least significant byte, as the machine and
// setting.ini hold an IPv4 address.
constexpr uint32_t MakeIPv4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return (d << 24) | (c << 16) | (b << 8) | a;
}

// The controller's factory address (a private address). Nothing may ever connect to it from a
// test: tests set MachineIP to a loopback address first.
inline constexpr uint32_t kFactoryMachineIP = MakeIPv4(192, 168, 1, 100);

// The process-wide program settings. Scalar fields are atomic words because the status thread
// and the job thread read and write them while the window thread does.
class CSettings {
  public:
    // Window thread only.
    std::string DataDir;
    std::string AppDir;
    std::string HzFontPath;
    std::string EnFontPath;

    std::atomic<int> ConnectViaNet{0};
    std::atomic<int> AutoStartWork{0};
    std::atomic<int> FirstPageConfirm{0};
    std::atomic<int> AutoDelPlt{0};
    std::atomic<int> DisplayStartAndDir{1};
    std::atomic<int> AutoMoveToLeft{1};
    std::atomic<int> AutoMoveToBottom{1};
    std::atomic<int> DisplaySequence{1};
    std::atomic<int> FindOutline{0};
    std::atomic<uint32_t> MachineIP{kFactoryMachineIP};
    std::atomic<int> PLTFilePageLen{0};
    std::atomic<int> FCPenNumber{4};
    std::atomic<int> HCPenNumber{9};
    std::atomic<int> CurveCutSpeed{30};
    std::atomic<int> StopMode{0};
    std::atomic<int> StopPosX{0};
    std::atomic<int> StopPosY{0};
    std::atomic<int> FullCutOffsetX{50};
    std::atomic<int> FullCutOffsetY{50};
    std::atomic<int> HalfCutOffsetX{50};
    std::atomic<int> HalfCutOffsetY{50};
    std::atomic<int> XOutputPer1m{10000};
    std::atomic<int> YOutputPer1m{10000};
    // Written by the window thread only (the job-done handler, a restored list); the job thread
    // reads it for the start command.
    std::atomic<int> NextStartConfirm{0};
    std::atomic<int> MoveSpeed{3};
    std::atomic<int> PaperCutStartY{0};
    std::atomic<int> PaperCutEndY{0};
    std::atomic<int> Verticality{100};
    std::atomic<int> SharpAngleCompensite{50};
    std::atomic<int> PenPressure{50};
    std::atomic<int> FullCutPressure{50};
    std::atomic<int> HalfCutPressure{50};
    std::atomic<double> XPulsePerMm{104.16};
    std::atomic<double> YPulsePerMm{104.16};
    std::atomic<int> MachineLenX{1200};
    std::atomic<int> MachineLenY{900};
    std::atomic<int> PlotSpeed{3};
    std::atomic<int> FullCutSpeed{3};
    std::atomic<int> HalfCutSpeed{3};
    std::atomic<int> LcdLanguage{0};
    std::atomic<uint32_t> PreconnectValue{0};
    std::atomic<int> YStartPlotPos{40};
    std::atomic<int> PLTSCALE{1000};
    std::atomic<int> XPltExportScale{1000};
    std::atomic<int> YPltExportScale{1000};
    std::atomic<int> DataSplitLen{75};
    std::atomic<int> PollEnabled{0};

    // Stores the flag, then waits 10 ms so that a status cycle already past its test can finish
    // its exchange. Clearing it also waits for the installed poll fence (see SetPollFence).
    void SetPolling(int enabled);

    // Makes sure DataDir names a usable directory, falling back to AppDir + "plot/" (created):
    // a directory that does not exist, or one the data-directory rule refuses (data_dir_rule.h).
    // Returns, for the operator, why an existing directory was replaced; empty otherwise.
    std::string PrepareDataDir();
};

// The process-wide display settings. Where the graphic view looks (its size, zoom and pan) is the
// view's own (core/view/view_state.h).
class CSetDisp {
  public:
    uint32_t BGColor = 0x000000;
    uint32_t FRColor = 0x00F000;
    uint32_t PenColor = 0xFF0000;
    uint32_t FcColor = 0x0000FF;
    uint32_t HcColor = 0x00FFFF;
    int DispSizeX = 1200;
    int DispSizeY = 900;
    // Read by worker threads when they pick a message text.
    std::atomic<int> Language{0};
};

CSettings& Settings();

// Called by SetPolling(0) right after the flag is cleared. The status thread installs one that
// returns only when none of its exchanges is under way, so that once SetPolling(0) has returned
// no status exchange can fall into what the caller sends next. nullptr removes it.
using PollFence = void (*)();
void SetPollFence(PollFence fence);
CSetDisp& SetDisp();

// Puts both records back to their initial values (tests).
void ResetSettings();

// Reads setting.ini from the application directory (see ApplicationDirectory): sets AppDir,
// creates it when missing, sets the font paths, restores missing font files, reads every key.
void LoadSettings();
// The same with an explicit application directory (ending in '/').
void LoadSettings(const std::string& appDir);

// Writes every key into section "Para" of AppDir + "setting.ini", keeping whatever else the
// file holds. Returns false when the file could not be written (the program does not report it).
bool SaveSettings();

// SaveSettings for a change the operator just made: the first failure of a run is shown to the
// operator (naming the file and why), later ones are not until a save succeeds again.
bool SaveSettingsReporting();

// Sets one setting from its setting.ini key and text, with the same parsing and clamping as
// loading. Returns false for an unknown key.
bool ApplySetting(const std::string& key, const std::string& value);

// What a setting.ini key holds.
enum class SettingKind { Unknown, Text, Integer };
SettingKind SettingKeyKind(const std::string& key);

// Parses a setting.ini integer: its leading decimal number, optional minus sign, 0 when there
// is none; wider values wrap to 32 bits.
int32_t ParseIniInt(const std::string& text);

inline constexpr const char* kSettingsFileName = "setting.ini";
inline constexpr const char* kSettingsSection = "Para";

}  // namespace quorlax
