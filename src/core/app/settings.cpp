/*
 * Holds the process-wide settings and display records and moves them to and from setting.ini. The
 * table kIntKeys ties each integer key to a default, a getter and a setter, and loading, saving,
 * ApplySetting and SettingKeyKind all go by it; DataDir, a text, is handled beside it.
 * LoadSettings has to run before a save or PrepareDataDir, because it sets AppDir, from which
 * their paths are built.
 */
#include "core/app/settings.h"

#include <sys/stat.h>

#include <strings.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/app/data_dir_rule.h"
#include "core/app/font_files.h"
#include "core/app/ini_file.h"
#include "core/platform/message.h"
#include "core/platform/paths.h"
#include "core/platform/sleep.h"

namespace quorlax {
namespace {

CSettings gSettings;
CSetDisp gSetDisp;

// One setting.ini key: its name, its default when missing, and how it reaches its field.
struct IntKey {
    const char* name;
    int32_t defaultValue;
    // Each value passes through a signed 32-bit integer, the unsigned MachineIP too. An address
    // whose last octet is 128 or more is therefore written as a negative number, and ParseIniInt
    // with the cast in set brings the same bits back.
    int32_t (*get)();
    void (*set)(int32_t);
};

#define QX_SETTINGS_KEY(field, def)                                             \
    IntKey {                                                                    \
#field, static_cast<int32_t>(def),                                            \
            [] { return static_cast<int32_t>(gSettings.field.load()); },             \
            [](int32_t v) { gSettings.field.store(static_cast<decltype(gSettings.field.load())>(v)); } \
    }
// For the plain display fields; Language is atomic, so its entry in the table is written out by
// hand.
#define QX_DISP_KEY(field, def)                                                           \
    IntKey {                                                                              \
#field, static_cast<int32_t>(def), [] { return static_cast<int32_t>(gSetDisp.field); }, \
            [](int32_t v) { gSetDisp.field = static_cast<decltype(gSetDisp.field)>(v); } \
    }

constexpr int kCurveCutSpeedMin = 5;
constexpr int kCurveCutSpeedMax = 50;
constexpr int kCurveCutSpeedFallback = 8;

// The keys in the order they are written. "DataDir" is a string and stands apart, between
// "FirstPageConfirm" and "PLTSCALE".
constexpr size_t kDataDirPosition = 12;
// Twelve entries, index 0 to 11, stand before the place of "DataDir", so PLTSCALE has index 12,
// the value of kDataDirPosition. Adding or removing an entry above that place means changing the
// constant too. The order shows only for keys the file lacks, since Set replaces an existing line
// where it stands.
const std::array<IntKey, 27> kIntKeys = {
    QX_DISP_KEY(BGColor, 0x000000),
    QX_DISP_KEY(FRColor, 0x00F000),
    QX_DISP_KEY(PenColor, 0xFF0000),
    QX_DISP_KEY(FcColor, 0x0000FF),
    QX_DISP_KEY(HcColor, 0x00FFFF),
    QX_DISP_KEY(DispSizeX, 1200),
    QX_DISP_KEY(DispSizeY, 900),
    IntKey{"Language", 0, [] { return static_cast<int32_t>(gSetDisp.Language.load()); },
           [](int32_t v) { gSetDisp.Language.store(v); }},
    QX_SETTINGS_KEY(SharpAngleCompensite, 50),
    QX_SETTINGS_KEY(AutoDelPlt, 0),
    QX_SETTINGS_KEY(AutoStartWork, 0),
    QX_SETTINGS_KEY(FirstPageConfirm, 0),
    // "DataDir" is written here.
    QX_SETTINGS_KEY(PLTSCALE, 1000),
    QX_SETTINGS_KEY(PLTFilePageLen, 0),
    QX_SETTINGS_KEY(FCPenNumber, 4),
    QX_SETTINGS_KEY(HCPenNumber, 9),
    QX_SETTINGS_KEY(CurveCutSpeed, 30),
    QX_SETTINGS_KEY(DisplayStartAndDir, 1),
    QX_SETTINGS_KEY(DisplaySequence, 1),
    QX_SETTINGS_KEY(AutoMoveToLeft, 1),
    QX_SETTINGS_KEY(AutoMoveToBottom, 1),
    QX_SETTINGS_KEY(YStartPlotPos, 40),
    QX_SETTINGS_KEY(XPltExportScale, 1000),
    QX_SETTINGS_KEY(YPltExportScale, 1000),
    QX_SETTINGS_KEY(MachineIP, kFactoryMachineIP),
    QX_SETTINGS_KEY(ConnectViaNet, 0),
    QX_SETTINGS_KEY(FindOutline, 0),
};

#undef QX_SETTINGS_KEY
#undef QX_DISP_KEY

const char* const kDataDirKey = "DataDir";

bool SameKey(const std::string& a, const char* b) {
    return ::strcasecmp(a.c_str(), b) == 0;
}

// A curve speed out of range becomes 8 rather than the nearest limit: 4 and 51 both give 8, while
// 5 and 50 stay.
void StoreInt(const IntKey& key, int32_t value) {
    if (std::strcmp(key.name, "CurveCutSpeed") == 0 &&
        (value < kCurveCutSpeedMin || value > kCurveCutSpeedMax)) {
        value = kCurveCutSpeedFallback;
    }
    key.set(value);
}

std::string SettingsPath() {
    return gSettings.AppDir + kSettingsFileName;
}

}  // namespace

CSettings& Settings() {
    return gSettings;
}
CSetDisp& SetDisp() {
    return gSetDisp;
}

// The platform layer's texts follow the display language without reaching up to this layer.
[[maybe_unused]] const bool gLanguageTold = (SetLanguageSource(&gSetDisp.Language), true);

// The records are rebuilt in place because their atomic members rule out assigning a fresh object.
// Their addresses stay the same, so references from Settings() and the Language pointer given to
// SetLanguageSource still hold. No other thread may use the records meanwhile.
void ResetSettings() {
    gSettings.~CSettings();
    new (&gSettings) CSettings();
    gSetDisp.~CSetDisp();
    new (&gSetDisp) CSetDisp();
}

int32_t ParseIniInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Unsigned, so that a long number wraps instead of overflowing a signed type: "4294967295"
    // gives -1. The loop stops at the first other character, so "12ab" gives 12.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<int32_t>(value);
}

// Changes the record in memory only; the file follows with the next save. A known key with no
// number in its text still returns true and is stored as 0, and DataDir is taken unchecked until
// PrepareDataDir.
bool ApplySetting(const std::string& key, const std::string& value) {
    if (SameKey(key, kDataDirKey)) {
        gSettings.DataDir = value;
        return true;
    }
    for (const IntKey& k : kIntKeys) {
        if (SameKey(key, k.name)) {
            StoreInt(k, ParseIniInt(value));
            return true;
        }
    }
    return false;
}

SettingKind SettingKeyKind(const std::string& key) {
    if (SameKey(key, kDataDirKey)) {
        return SettingKind::Text;
    }
    for (const IntKey& k : kIntKeys) {
        if (SameKey(key, k.name)) {
            return SettingKind::Integer;
        }
    }
    return SettingKind::Unknown;
}

void LoadSettings() {
    LoadSettings(ApplicationDirectory());
}

void LoadSettings(const std::string& appDir) {
    gSettings.AppDir = appDir;
    // Paths are built by appending a bare file name to AppDir, so it must end in a slash.
    if (gSettings.AppDir.empty() || gSettings.AppDir.back() != '/') {
        gSettings.AppDir += '/';
    }
    // An installed program's directory under the user's data directory is new on first start.
    MakeDirectories(gSettings.AppDir);
    gSettings.HzFontPath = gSettings.AppDir + "fon_hz.bin";
    gSettings.EnFontPath = gSettings.AppDir + "fon_en.bin";
    // Needs the directory and both font paths from the lines above, since it writes to them.
    RestoreFontFiles();

    const IniFile ini = IniFile::Load(SettingsPath());
    // Each key is stored whether found or not, so nothing from an earlier load remains. A missing
    // key takes its default, but an empty one counts as 0: "PLTSCALE=" gives 0, no such line gives
    // 1000.
    for (const IntKey& k : kIntKeys) {
        auto text = ini.Get(kSettingsSection, k.name);
        StoreInt(k, text ? ParseIniInt(*text) : k.defaultValue);
    }
    gSettings.DataDir = ini.Get(kSettingsSection, kDataDirKey).value_or(std::string());
}

bool SaveSettings() {
    const std::string path = SettingsPath();
    IniFile ini = IniFile::Load(path);
    for (size_t i = 0; i < kIntKeys.size(); ++i) {
        if (i == kDataDirPosition) {
            ini.Set(kSettingsSection, kDataDirKey, gSettings.DataDir);
        }
        ini.Set(kSettingsSection, kIntKeys[i].name, std::to_string(kIntKeys[i].get()));
    }
    return ini.Save(path);
}

namespace {
std::atomic<PollFence> gPollFence{nullptr};
std::atomic<bool> gSaveFailureShown{false};
}  // namespace

bool SaveSettingsReporting() {
    // Cleared so that a failure that sets no error leaves 0 and the message gives no reason,
    // instead of one left by an earlier call.
    errno = 0;
    if (SaveSettings()) {
        gSaveFailureShown = false;
        return true;
    }
    // Copied before the text is built, as the calls below may change errno.
    const int error = errno;
    // exchange returns the old value, so if two threads fail at once only one of them shows the
    // message.
    if (!gSaveFailureShown.exchange(true)) {
        std::string text =
            PickText("无法保存设置到 ", "Cannot save the settings to ") + SettingsPath();
        if (error != 0) {
            text += std::string(": ") + std::strerror(error);
        }
        ShowMessage(text, "Quorlax", MsgIcon::Warning);
    }
    return false;
}

void SetPollFence(PollFence fence) {
    gPollFence.store(fence);
}

void CSettings::SetPolling(int enabled) {
    PollEnabled.store(enabled);
    // The flag is cleared before the fence runs; the other way round, an exchange could start
    // after the fence had returned. Loading the pointer once makes the one tested the one called.
    if (enabled == 0) {
        if (PollFence fence = gPollFence.load()) {
            fence();
        }
    }
    SleepMs(10);
}

std::string CSettings::PrepareDataDir() {
    const std::string plotDir = AppDir + "plot/";
    if (DataDir.empty()) {
        DataDir = plotDir;
    }
    auto withoutSlash = [](const std::string& d) {
        return !d.empty() && d.back() == '/' ? d.substr(0, d.size() - 1) : d;
    };
    std::string notice;
    // A DataDir spelled exactly like AppDir skips the rule and is replaced without a notice.
    if (FileExists(withoutSlash(DataDir)) && DataDir != AppDir) {
        const DataDirRefusal refusal = CheckDataDirPlace(DataDir, AppDir);
        if (refusal == DataDirRefusal::None) {
            return {};
        }
        // A directory that exists but must not be worked is worth telling; a missing one is
        // replaced silently, as it always was.
        if (refusal != DataDirRefusal::TooShort) {
            notice = PickText("数据目录 ", "The data directory ") + DataDir +
                     PickText(" 不能使用（", " cannot be used (") + DataDirRefusalText(refusal) +
                     PickText("），已改用 ", "); using ") + plotDir + PickText("", " instead");
        }
    }
    // Reached for a missing or refused directory. Only the record changes here; setting.ini gets
    // the new path with the next save.
    DataDir = plotDir;
    const std::string p = withoutSlash(DataDir);
    if (!FileExists(p)) {
        ::mkdir(p.c_str(), 0755);  // a failure shows later as an empty data directory
    }
    return notice;
}

}  // namespace quorlax
