/*
 * Parses matchmaker queries into terms and tests them against a set of string and numeric
 * properties. Parsing splits the text at whitespace and rejects the whole query on one bad term.
 * Evaluation relies on that check, since it converts comparison limits without testing them again.
 */
#include "tools/nakama-test-server/Query.h"

#include <cstdlib>
#include <sstream>

namespace testserver {
namespace {

std::optional<double> toNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole text has to be consumed, so "5x" is no number.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return v;
}

bool termHolds(const QueryTerm& t, const Nakama::NStringMap& strings, const Nakama::NStringDoubleMap& numbers) {
    if (t.comparison.empty()) {
        auto s = strings.find(t.property);
        // A string property decides alone; a number of the same name is looked at only when no
        // such string exists.
        if (s != strings.end()) return s->second == t.value;
        auto n = numbers.find(t.property);
        std::optional<double> wanted = toNumber(t.value);
        return n != numbers.end() && wanted && n->second == *wanted;
    }
    auto n = numbers.find(t.property);
    // An absent property fails the comparison, which rejects under Must but passes under MustNot.
    if (n == numbers.end()) return false;
    double limit = *toNumber(t.value);  // checked when parsed
    if (t.comparison == ">=") return n->second >= limit;
    if (t.comparison == "<=") return n->second <= limit;
    if (t.comparison == ">") return n->second > limit;
    return n->second < limit;
}

}  // namespace

std::optional<Query> parseQuery(const std::string& text) {
    Query query;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // Adds no term, so "*" alone yields an empty query, which accepts everything.
        if (word == "*") continue;
        QueryTerm t;
        size_t at = 0;
        if (word[0] == '+' || word[0] == '-') {
            t.kind = word[0] == '+' ? QueryTerm::Kind::Must : QueryTerm::Kind::MustNot;
            at = 1;
        }
        static const std::string prefix = "properties.";
        if (word.compare(at, prefix.size(), prefix) != 0) return std::nullopt;
        at += prefix.size();
        size_t colon = word.find(':', at);
        if (colon == std::string::npos || colon == at) return std::nullopt;
        t.property = word.substr(at, colon - at);
        std::string value = word.substr(colon + 1);
        // Two-character operators come first: were ">" tried before ">=", ">=5" would leave "=5",
        // which is no number, and the query would be refused.
        for (const char* op : {">=", "<=", ">", "<"}) {
            if (value.rfind(op, 0) == 0) {
                t.comparison = op;
                value = value.substr(t.comparison.size());
                break;
            }
        }
        if (value.empty() || (!t.comparison.empty() && !toNumber(value))) return std::nullopt;
        t.value = value;
        query.push_back(std::move(t));
    }
    return query;
}

// Only Must and MustNot terms can reject; a term of another kind has no effect on the result.
bool queryAccepts(const Query& query, const Nakama::NStringMap& strings, const Nakama::NStringDoubleMap& numbers) {
    for (const QueryTerm& t : query) {
        if (t.kind == QueryTerm::Kind::Must && !termHolds(t, strings, numbers)) return false;
        if (t.kind == QueryTerm::Kind::MustNot && termHolds(t, strings, numbers)) return false;
    }
    return true;
}

}  // namespace testserver
