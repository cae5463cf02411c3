// Any bytes as a string table: no fault, and every entry found again by its key in either case.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/xnExtstrMini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 20)) return 0;
    xnExtstrMini* table = xnExtstrMini::ImportFromMemory(bytes, static_cast<int>(size));
    if (!table) std::abort();
    // Every line's text before its first "=" is a key the table must answer for.
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string key = text.substr(start, end - start);
        key = key.substr(0, std::strlen(key.c_str()));
        const size_t equals = key.find('=');
        if (equals != std::string::npos && key.size() >= 3 && key[0] != ';') {
            key.resize(equals);
            for (size_t i = 0; i + 1 < key.size(); ++i) {
                if ((key[i] == '/' || key[i] == '\\') && key[i + 1] == 'n') {
                    key[i] = ' ';
                    key[++i] = '\n';
                }
            }
            std::string upper = key;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (!table->Find(key.c_str()) || table->Find(upper.c_str()) != table->Find(key.c_str())) {
                std::abort();
            }
        }
        start = end + 1;
    }
    table->GetString("FontName");
    table->Free();
    return 0;
}
