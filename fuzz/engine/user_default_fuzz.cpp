// Any bytes as the stored settings file: loading must not fault, and what it keeps must be
// saved as a file that loads again whole, with the same values.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"

namespace {

// Keys the game stores, and a few the bytes may hold.
const char* const kKeys[] = {"coin", "lang", "hisym0", "hichr4", "unlock0", "unlock15", "a&b", "<", ""};

const std::string& Folder() {
    static const std::string folder = [] {
        static engine::EngineContext context;   // one for the fuzzer's whole run
        // Memory-backed when it can be: every save forces the disk.
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tavomi-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        engine::FileUtils::getInstance()->setWritablePath(pattern);
        return pattern + "/";
    }();
    return folder;
}

bool damagedSaid = false;

std::map<std::string, int> valuesOf(const engine::UserDefault& settings) {
    std::map<std::string, int> values;
    for (const char* key : kKeys) values[key] = settings.getIntegerForKey(key, -7);
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 16)) return 0;
    std::ofstream(Folder() + engine::UserDefault::kFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    engine::setLogSink([](const std::string& line) { damagedSaid = damagedSaid || line.find("is damaged") != std::string::npos; });

    engine::UserDefault::destroyInstance();
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    const std::map<std::string, int> loaded = valuesOf(*settings);
    if (!settings->flush()) std::abort();

    damagedSaid = false;
    engine::UserDefault::destroyInstance();
    settings = engine::UserDefault::getInstance();
    if (damagedSaid || valuesOf(*settings) != loaded) std::abort();
    engine::setLogSink(nullptr);
    return 0;
}
