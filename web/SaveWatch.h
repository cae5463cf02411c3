// SaveWatch: notices when the files of the save folder have changed (written, renamed over,
// removed), so the page can copy the folder to the browser's storage after each save.
#pragma once

#include <string>

namespace web {

class SaveWatch {
public:
    explicit SaveWatch(std::string folder) : folder_(std::move(folder)) {}

    // True when the folder's files (names, sizes, change times, inodes) differ from the last look.
    bool changed();

private:
    std::string folder_;
    std::string lastLook_;
};

}  // namespace web
