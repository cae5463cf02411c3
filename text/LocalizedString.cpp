/*
 * Keeps one global instance that turns keys into displayed text. A lookup tries the attached
 * language table, then the string table, and finally hands back the key. Share() and the Create
 * that attaches a language table make the instance on demand from the device locale. Destroy() and
 * the Create that takes a language delete it, so pointers from Share() do not survive them.
 */
#include "text/LocalizedString.h"

#include <strings.h>

#include <climits>
#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/services/FileUtils.h"
#include "text/xnCSVReader.h"
#include "text/xnExtstrMini.h"

// The order is fixed by the numbers StringTableLanguageOf returns; the codes also form the file
// names, so 1 gives "StringSC.txt".
const char* const langCode[4] = {"EN", "SC", "TC", "JP"};

LocalizedString* g_pLocalizedString = nullptr;

namespace {

constexpr int kStringTableLanguages = 4;

// Does not check the range: `language` must be 0 to 3.
std::string StringTableFileName(int language) {
    return std::string("String") + langCode[language] + ".txt";
}

// The device's first preferred locale, as the platform layer reports it.
int DeviceStringTableLanguage() {
    const engine::Locale locale = engine::preferredLocale();
    return StringTableLanguageOf(locale.language.c_str(), locale.country.c_str());
}

}  // namespace

int StringTableLanguageOf(const char* language, const char* country) {
    if (!language) return 0;
    if (strcasecmp(language, "ja") == 0) return 3;
    if (strcasecmp(language, "zh") != 0) return 0;
    // A script code is accepted in place of a country: "zh" with "HK" or "Hant" gives 2, "zh" with
    // a null country gives 1.
    for (const char* traditional : {"TW", "HK", "MO", "Hant"}) {
        if (country && strcasecmp(country, traditional) == 0) return 2;
    }
    return 1;
}

LocalizedString::~LocalizedString() {
    if (strings) strings->Free();
    delete table;
}

LocalizedString* LocalizedString::Share() {
    if (!g_pLocalizedString) Create();
    return g_pLocalizedString;
}

bool LocalizedString::Create() {
    if (g_pLocalizedString) return true;
    const int language = DeviceStringTableLanguage();
    return Create(language, StringTableFileName(language).c_str());
}

bool LocalizedString::Create(int language, const char* path) {
    Destroy();
    g_pLocalizedString = new LocalizedString(language);
    // The instance stays in place even if the import fails, so Share() still returns an object,
    // whose lookups fall back to the key.
    g_pLocalizedString->strings = xnExtstrMini::Import(path);
    return g_pLocalizedString->strings != nullptr;
}

bool LocalizedString::Create(const char* path) {
    if (!path || !*path) return false;
    static_assert(engine::limits::kTextFileBytes <= INT_MAX, "a table's size is an int");
    const engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(path, engine::limits::kTextFileBytes);
    if (data.isNull()) return false;   // the file utility has said why
    // Parsing goes into a separate reader first, so a damaged file leaves the current instance and
    // its table untouched.
    auto reader = std::make_unique<xnCSVReader>();
    reader->SetType(XNCSV_TYPE_COMMA);
    if (!reader->Create(reinterpret_cast<const char*>(data.bytes()), static_cast<int>(data.size()),
                        path)) {
        engine::log("LocalizedString: \"%s\" is damaged: not a language table", path);
        return false;
    }
    // The result is not needed: an instance exists afterwards with or without a string table.
    Create();
    delete g_pLocalizedString->table;
    g_pLocalizedString->table = reader.release();
    // The old index may stand for a string-table language or a column of the replaced table, so it
    // cannot be carried over.
    g_pLocalizedString->language = 0;
    return true;
}

void LocalizedString::Destroy() {
    delete g_pLocalizedString;
    g_pLocalizedString = nullptr;
}

std::string LocalizedString::GetString(const char* key, int language) const {
    if (!key) return std::string();
    std::string text = GetStringCsv(key, language);
    // An empty cell counts as missing and falls through to the string table.
    if (!text.empty()) return text;
    const char* fromStrings = strings ? strings->Find(key) : nullptr;
    return fromStrings ? fromStrings : key;
}

std::string LocalizedString::GetStringCsv(const char* key, int language) const {
    // The current language can itself be -1, which the check for negative values below catches.
    const int index = language == -1 ? this->language : language;
    if (!key || index < 0 || !table || index >= table->GetColCount()) return std::string();
    return table->FindValue(key, table->GetColName(index));
}

int LocalizedString::SetLocalized(const char* name) {
    if (!table) {
        language = -1;
        return language;
    }
    language = 0;
    // Starts at 1 because 0 is the result for no match; a null name skips the loop and gives 0
    // too.
    for (int column = 1; name && column < table->GetColCount(); ++column) {
        const std::string columnName = table->GetColName(column);   // empty: no name
        if (!columnName.empty() && strcasecmp(columnName.c_str(), name) == 0) {
            language = column;
            break;
        }
    }
    return language;
}

int LocalizedString::SetLocalized(int language) {
    if (table) {
        this->language = (language < 0 || language >= table->GetColCount()) ? 0 : language;
        return this->language;
    }
    // There are only four string tables; any other number keeps what is loaded.
    if (language < 0 || language >= kStringTableLanguages) return this->language;
    Create(language, StringTableFileName(language).c_str());   // deletes this instance
    // Read through the global, since the member would belong to the deleted object.
    return g_pLocalizedString->language;
}

std::string LocalizedString::GetResourcesPath() const {
    if (language < 0 || language >= kStringTableLanguages) return std::string();
    return langCode[language];
}
