/*
 * Turns JSON text into values and reads typed fields out of them, collecting errors in a flag
 * instead of throwing. Lookups go through find(), and a value of the wrong type sets the flag and
 * yields a default. Readers made by object() and element() share the flag of the reader they came
 * from, so a caller reads everything first and then asks ok() once, on whichever reader it holds.
 */
#include "online/nakama/JsonFields.h"

#include <charconv>
#include <limits>

namespace Nakama {
namespace {

// Static because readers keep a pointer to it; a temporary would leave them dangling.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}
const Json& emptyArray() {
    static const Json empty = Json::array();
    return empty;
}

}  // namespace

// The last argument turns exceptions off. A discarded value is not an object, so a FieldReader
// over it starts out failed.
Json parseJson(const std::string& text) { return Json::parse(text, nullptr, false); }

std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

FieldReader::FieldReader(const Json& object) : FieldReader(&object, std::make_shared<bool>(false)) {}

FieldReader::FieldReader(const Json* object, std::shared_ptr<bool> failed)
    : object_(object), failed_(std::move(failed)) {
    if (!object_->is_object()) {
        fail();
        // Lookups can then go on without a check, as object_ points to an object in every case.
        object_ = &emptyObject();
    }
}

const Json* FieldReader::find(const char* key) const {
    auto it = object_->find(key);
    // An explicit null counts as absent, so it gives the default without a failure.
    if (it == object_->end() || it->is_null()) return nullptr;
    return &*it;
}

bool FieldReader::has(const char* key) const { return find(key) != nullptr; }

std::string FieldReader::string(const char* key) {
    const Json* v = find(key);
    if (!v) return {};
    if (!v->is_string()) {
        fail();
        return {};
    }
    return v->get_ref<const std::string&>();
}

bool FieldReader::boolean(const char* key) {
    const Json* v = find(key);
    if (!v) return false;
    if (!v->is_boolean()) {
        fail();
        return false;
    }
    return v->get<bool>();
}

int64_t FieldReader::int64(const char* key) {
    const Json* v = find(key);
    if (!v) return 0;
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<int64_t>();
    // Integers up to 9223372036854775807 fit; one more fails instead of wrapping to a negative
    // number.
    if (v->is_number_unsigned() && v->get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
        return int64_t(v->get<uint64_t>());
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        int64_t out = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole string must be consumed: "-12" is accepted, while "12a" stops at the a and
        // fails.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return out;
    }
    fail();
    return 0;
}

int32_t FieldReader::int32(const char* key) {
    int64_t v = int64(key);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        fail();
        return 0;
    }
    return int32_t(v);
}

double FieldReader::number(const char* key) {
    const Json* v = find(key);
    if (!v) return 0;
    if (!v->is_number()) {
        fail();
        return 0;
    }
    return v->get<double>();
}

NStringMap FieldReader::stringMap(const char* key) {
    NStringMap out;
    const Json* v = find(key);
    if (!v) return out;
    if (!v->is_object()) {
        fail();
        return out;
    }
    for (auto it = v->begin(); it != v->end(); ++it) {
        // One bad entry, null included, discards the whole map, so no partly filled map is
        // returned.
        if (!it->is_string()) {
            fail();
            return {};
        }
        out.emplace(it.key(), it->get_ref<const std::string&>());
    }
    return out;
}

NStringDoubleMap FieldReader::numberMap(const char* key) {
    NStringDoubleMap out;
    const Json* v = find(key);
    if (!v) return out;
    if (!v->is_object()) {
        fail();
        return out;
    }
    for (auto it = v->begin(); it != v->end(); ++it) {
        if (!it->is_number()) {
            fail();
            return {};
        }
        out.emplace(it.key(), it->get<double>());
    }
    return out;
}

FieldReader FieldReader::object(const char* key) {
    const Json* v = find(key);
    // An absent member gives an empty reader without failing; one of the wrong type fails in the
    // constructor.
    return FieldReader(v ? v : &emptyObject(), failed_);
}

const Json& FieldReader::array(const char* key) {
    const Json* v = find(key);
    if (!v) return emptyArray();
    if (!v->is_array()) {
        fail();
        return emptyArray();
    }
    return *v;
}

FieldReader FieldReader::element(const Json& item) { return FieldReader(&item, failed_); }

}  // namespace Nakama
