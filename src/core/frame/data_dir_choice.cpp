/*
 * Judges a folder picked as data directory: the place rule comes first, and only a permitted
 * directory is listed to see whether it holds anything but sub-folders.
 */
#include "core/frame/data_dir_choice.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "core/app/data_dir_rule.h"

namespace quorlax {
namespace {

bool HoldsFiles(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        // Unreadable: the operator is asked rather than told it is empty.
        return true;
    }
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) {
            continue;
        }
        struct stat st {};
        // The path is joined without a separator, so dir must end in '/'. stat follows links, so a
        // link to a directory counts as a folder; an entry it cannot examine counts as a file.
        if (::stat((dir + e->d_name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

std::string DataDirFromFolder(const std::string& folder) {
    return folder + "/";
}

DataDirChoice CheckDataDirChoice(const std::string& dir, const std::string& appDir) {
    if (dir == appDir || CheckDataDirPlace(dir, appDir) != DataDirRefusal::None) {
        return DataDirChoice::Illegal;
    }
    return HoldsFiles(dir) ? DataDirChoice::HasFiles : DataDirChoice::Empty;
}

}  // namespace quorlax
