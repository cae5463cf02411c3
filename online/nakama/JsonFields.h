// Reading the server's JSON without trusting it. The server leaves zero values out, so an absent
// field reads as its default; a field of the wrong type marks the whole reader failed, and the
// caller drops the message. Nothing here throws.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "online/nakama/NTypes.h"

namespace Nakama {

using Json = nlohmann::json;

// Parses text into a value; a discarded value (is_discarded()) when it is not JSON.
Json parseJson(const std::string& text);
// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown over.
std::string dumpJson(const Json& value);

class FieldReader {
public:
    explicit FieldReader(const Json& object);  // keeps a pointer: the value must outlive the reader
    explicit FieldReader(const Json&&) = delete;

    bool ok() const { return !*failed_; }
    bool has(const char* key) const;

    std::string string(const char* key);
    bool boolean(const char* key);
    int64_t int64(const char* key);  // a JSON number or a string of digits
    int32_t int32(const char* key);
    double number(const char* key);
    NStringMap stringMap(const char* key);
    NStringDoubleMap numberMap(const char* key);

    // A reader over a member object; an absent one reads as empty. Failures are shared.
    FieldReader object(const char* key);
    // The elements of a member array (empty when absent), each to be read with element().
    const Json& array(const char* key);
    FieldReader element(const Json& item);
    FieldReader element(const Json&&) = delete;

private:
    FieldReader(const Json* object, std::shared_ptr<bool> failed);
    const Json* find(const char* key) const;
    void fail() { *failed_ = true; }

    const Json* object_;
    std::shared_ptr<bool> failed_;
};

}  // namespace Nakama
