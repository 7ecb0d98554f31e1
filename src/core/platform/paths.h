#pragma once

#include <string>
#include <vector>

namespace quorlax {

// What the application directory is chosen from.
struct AppDirInputs {
    std::string envAppDir;       // QUORLAX_APPDIR
    std::string exeDir;          // directory of the running executable
    bool exeDirWritable = true;  // by this user
    bool installed = false;      // the installed share directory lies beside (../share/quorlax/)
    std::string xdgDataHome;     // XDG_DATA_HOME
    std::string home;            // the user's home directory
};

// The application directory, ending in '/': the QUORLAX_APPDIR when set; else the executable's
// directory when this user may write there and the program is not an installed one (a build
// tree, a copy in a folder of one's own); else the user's data directory for the program,
// $XDG_DATA_HOME/quorlax/ (by default ~/.local/share/quorlax/), because an installed program's
// directory belongs to the system, also when root could write there.
std::string ChooseApplicationDirectory(const AppDirInputs& in);

// ChooseApplicationDirectory for this process. The directory may not exist yet (LoadSettings
// creates it).
std::string ApplicationDirectory();

// The directory of the running executable, ending in '/'.
std::string ExecutableDirectory();

// Where read-only files the program ships are looked for, in order: beside the executable (a
// build tree), then the installed share directory ("../share/quorlax/" from the executable).
std::vector<std::string> ShippedFileDirectories();
// The first of ShippedFileDirectories() holding name, empty when none does.
std::string FindShippedFile(const std::string& name);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Whether both paths name one existing file (the same device and inode, whatever the names and
// links that lead to it).
bool SameFile(const std::string& a, const std::string& b);

// Creates the directory and any missing parents. True when the directory exists afterwards.
bool MakeDirectories(const std::string& path);

}  // namespace quorlax
