// Archives made by Info-ZIP's `zip` from members written into a scratch folder.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace ziptest {

struct Entry {
    std::string name;
    std::string contents;
};

struct ZipOptions {
    std::string password;   // empty: members are not encrypted
    bool store = false;     // true: no compression (member bytes appear as they are)
};

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The bytes of an archive holding `entries` in this order; empty if zip failed.
inline std::string makeZip(const std::vector<Entry>& entries, const ZipOptions& options = {}) {
    TempFolder scratch;
    std::string command = "cd " + quoted(scratch.path() + "in") + " && " TAVOMI_INFOZIP " -q -X";
    if (options.store) command += " -0";
    if (!options.password.empty()) command += " -P " + quoted(options.password);
    command += " " + quoted(scratch.path() + "out.zip") + " --";
    scratch.write("in/.keep", "");
    for (const Entry& entry : entries) {
        scratch.write("in/" + entry.name, entry.contents);
        command += " " + quoted(entry.name);
    }
    if (std::system(command.c_str()) != 0) return "";
    std::ifstream file(scratch.path() + "out.zip", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace ziptest
