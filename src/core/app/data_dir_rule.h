#pragma once

#include <string>

namespace quorlax {

// Why a directory cannot be the data directory, whose every file automatic work reads and
// then deletes.
enum class DataDirRefusal {
    None,
    TooShort,        // the path has fewer than 3 characters
    AppDir,          // it is the application directory
    AppDirAncestor,  // it holds the application directory
    Root,            // it is "/"
    Home,            // it is the user's home directory
    SystemDir,       // it is a system directory (kSystemDirTrees, kSystemDirsItself)
};

// System directories that cannot be a data directory, nor can any directory inside them: the
// system's programs, libraries, configuration and kernel interfaces.
inline constexpr const char* kSystemDirTrees[] = {"/bin",  "/boot",  "/dev",   "/etc",
                                                  "/lib",  "/lib32", "/lib64", "/libx32",
                                                  "/proc", "/sbin",  "/sys",   "/usr"};
// System directories that cannot be a data directory themselves; a directory made inside them
// (a spool folder under /var/spool, a share under /srv, a stick under /media) can.
inline constexpr const char* kSystemDirsItself[] = {
    "/home", "/media", "/mnt",     "/opt",       "/root",    "/run",     "/srv",
    "/tmp",  "/var",   "/var/tmp", "/var/spool", "/var/lib", "/var/log", "/var/cache"};

// The one rule for the data directory, used by the machine parameter dialog's chooser, by
// setting.ini at start-up and by quorlax-cli watch. dir and appDir are compared by the
// directories they resolve to (links, "..", repeated and trailing slashes do not matter), so
// a directory that does not exist is refused only for being too short. home is the user's home
// directory (empty: none).
DataDirRefusal CheckDataDirPlace(const std::string& dir, const std::string& appDir,
                                 const std::string& home);

// The same with the home directory of the user running the program ($HOME, else the password
// database).
DataDirRefusal CheckDataDirPlace(const std::string& dir, const std::string& appDir);

// The home directory of the user running the program ($HOME, else the password database).
std::string UserHomeDirectory();

// Whether the two directories are one or one lies inside the other, compared as
// CheckDataDirPlace compares (a directory that does not exist by its spelling, with ".", ".."
// and repeated slashes taken out). Empty paths overlap nothing.
bool DirsOverlap(const std::string& a, const std::string& b);

// Why, in one line, in the display language; empty for None.
std::string DataDirRefusalText(DataDirRefusal refusal);

}  // namespace quorlax
