#pragma once
// Reading what a service answers, for the social clients: fields of a JSON body, and whether a
// Graph answer says that the request was carried out. Any bytes give a value or a refusal,
// never an exception (the form-encoded answers are read with parseForm, oauth1.h).
#include <initializer_list>
#include <string>

namespace hm::net {

// A JSON body's text field at a path of keys ("data", "id"), or "".
std::string jsonText(const std::string& body, std::initializer_list<const char*> path);
// A JSON body's number field (or text holding one) at a path, or -1.
long long jsonNumber(const std::string& body, std::initializer_list<const char*> path);
// Graph carried a request out when its answer (of status 2xx) is a JSON object without an
// error, and a POST when that object holds the id of what it created.
bool graphCarriedOut(const std::string& method, int status, const std::string& body);

}  // namespace hm::net
