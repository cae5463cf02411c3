// Damaged resources for the localization service: the input is split into a "lang.csv" and a
// string table, both written to disk and loaded the way the game does at start-up; then the
// title's language names and the game's keys are looked up. Nothing may fault, and every text
// is the table's, the string table's or the key.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/EngineContext.h"
#include "engine/services/FileUtils.h"
#include "text/LocalizedString.h"

namespace {

const std::string& ScratchDir() {
    static const std::string dir = [] {
        static engine::EngineContext context;   // one for the fuzzer's whole run
        std::string pattern = (std::filesystem::temp_directory_path() / "tavomi-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        engine::FileUtils::getInstance()->setPopupNotify(false);
        engine::FileUtils::getInstance()->setSearchPaths({pattern});
        return pattern;
    }();
    return dir;
}

void Write(const std::string& name, const char* bytes, size_t size) {
    std::ofstream(ScratchDir() + "/" + name, std::ios::binary | std::ios::trunc)
        .write(bytes, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    const size_t split = input.find("\n---\n");
    const std::string csv = input.substr(0, split);
    const std::string strings = split == std::string::npos ? "" : input.substr(split + 5);
    Write("lang.csv", csv.data(), csv.size());
    Write("StringEN.txt", strings.data(), strings.size());
    engine::FileUtils::getInstance()->purgeCachedEntries();

    LocalizedString::Destroy();
    LocalizedString::Create(0, "StringEN.txt");
    const bool loaded = LocalizedString::Create("lang.csv");
    if (loaded == csv.empty()) std::abort();
    const char* const names[] = {"ChineseTraditional", "English", "Japanese", "Korean", "Thai",
                                 "Vietnamese", ""};
    const char* const keys[] = {"FontName", "txtModeX", "txtOk", "btn_cancel", ""};
    for (const char* name : names) {
        LocalizedString* service = LocalizedString::Share();
        const int index = service->SetLocalized(name);
        if (loaded ? index < 0 : index != -1) std::abort();
        for (const char* key : keys) {
            const std::string text = service->GetString(key, -1);
            const std::string csvText = service->GetStringCsv(key, -1);
            if (!csvText.empty() && text != csvText) std::abort();
            if (text.empty() && csvText.empty() && *key) {
                // Only an empty string-table value can give an empty text for a key.
                if (strings.find('=') == std::string::npos) std::abort();
            }
        }
        service->GetResourcesPath();
    }
    LocalizedString::Share()->SetLocalized(static_cast<int>(size % 9) - 1);
    LocalizedString::Share()->GetString("txtBack", -1);
    LocalizedString::Destroy();
    return 0;
}
