// A fresh folder under the system temp folder for one test, removed with everything in it: the
// one scratch folder of every test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavomi-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing "/".
    const std::string& path() const { return path_; }
    // Where `name` inside the folder is.
    std::string file(const std::string& name) const { return path_ + name; }

    // Writes `contents` at `relative` (creating its folders) and returns the full path.
    std::string write(const std::string& relative, const std::string& contents) const {
        const std::filesystem::path full = path_ + relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << contents;
        return full.string();
    }

private:
    std::string path_;
};
