/*
 * Detects changes by writing the folder's listing as one text and comparing it with the text of
 * the previous call.
 */
#include "web/SaveWatch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace web {

bool SaveWatch::changed() {
    std::vector<std::string> files;
    // A folder that cannot be opened looks the same as an empty one.
    if (DIR* dir = opendir(folder_.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            struct stat info {};
            if (name == "." || name == ".." || stat((folder_ + "/" + name).c_str(), &info) != 0) continue;
            files.push_back(name + ' ' + std::to_string(info.st_size) + ' ' + std::to_string(info.st_mtim.tv_sec) +
                            '.' + std::to_string(info.st_mtim.tv_nsec) + ' ' + std::to_string(info.st_ino));
        }
        closedir(dir);
    }
    // readdir promises no order, so unsorted entries could report a change where there was none.
    std::sort(files.begin(), files.end());
    std::string look;
    for (const std::string& file : files) look += file + '\n';
    if (look == lastLook_) return false;
    lastLook_ = std::move(look);
    return true;
}

}  // namespace web
