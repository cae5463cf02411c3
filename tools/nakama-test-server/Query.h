// The part of the matchmaker's query language the test server understands: "*" (or nothing)
// matches anyone; otherwise space-separated terms [+|-]properties.NAME:VALUE, where VALUE is a
// word compared with the string property, or a comparison (>=5, <=5, >5, <5) or a number
// compared with the numeric property. "+" terms must hold, "-" terms must not; plain terms
// only rank candidates on the real server and are ignored here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "online/nakama/NTypes.h"

namespace testserver {

struct QueryTerm {
    enum class Kind { Must, MustNot, Should };
    Kind kind = Kind::Should;
    std::string property;
    std::string comparison;  // "", ">=", "<=", ">", "<"
    std::string value;
};
using Query = std::vector<QueryTerm>;

std::optional<Query> parseQuery(const std::string& text);
bool queryAccepts(const Query& query, const Nakama::NStringMap& strings, const Nakama::NStringDoubleMap& numbers);

}  // namespace testserver
