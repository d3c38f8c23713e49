/*
 * Turns the raw body of a web answer into one value or a verdict. Each reader parses the body
 * afresh with exceptions turned off and falls back to an empty text, -1 or false, so a page of
 * HTML or a cut-off body needs no catch in the caller.
 */
#include "platform/net/answers.h"

#include <nlohmann/json.hpp>

namespace hm::net {

namespace {
// The result points into j, so it lasts only as long as j does. Null comes back at the first
// missing key or non-object on the way; arrays are not indexed.
const nlohmann::json* at(const nlohmann::json& j, std::initializer_list<const char*> path) {
    const nlohmann::json* cur = &j;
    for (const char* key : path) {
        if (!cur->is_object()) return nullptr;
        auto it = cur->find(key);
        if (it == cur->end()) return nullptr;
        cur = &*it;
    }
    return cur;
}
}  // namespace

std::string jsonText(const std::string& body, std::initializer_list<const char*> path) {
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded()) return "";
    const nlohmann::json* v = at(j, path);
    if (!v) return "";
    if (v->is_string()) return v->get<std::string>();
    // An id may come as a number: {"id": 12} reads as "12".
    if (v->is_number_integer()) return std::to_string(v->get<long long>());
    return "";
}

long long jsonNumber(const std::string& body, std::initializer_list<const char*> path) {
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded()) return -1;
    const nlohmann::json* v = at(j, path);
    if (!v) return -1;
    if (v->is_number_integer()) return v->get<long long>();
    if (v->is_string()) {
        try {
            // stoll throws on text without leading digits and on numbers out of range; both end as
            // -1.
            return std::stoll(v->get<std::string>());
        } catch (...) {
            return -1;
        }
    }
    return -1;
}

bool graphCarriedOut(const std::string& method, int status, const std::string& body) {
    if (status < 200 || status >= 300) return false;
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.contains("error")) return false;
    // Only a POST needs an id: {"success": true} passes for a GET and fails here.
    if (method != "POST") return true;
    const auto id = j.find("id");
    return id != j.end() && ((id->is_string() && !id->get<std::string>().empty()) || id->is_number_integer());
}

}  // namespace hm::net
