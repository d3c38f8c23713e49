#pragma once
// The text table: every text that changes with the interface language, by key.
// Only English ("en") and Italian ("it") carry texts; any other language code reads English.
#include <string>
#include <vector>

namespace hm {

// The text of key in lang. A key missing from the table gives the key itself, so a typo shows
// on screen instead of crashing. Keys are case-sensitive ("3Prog" begins with a digit).
const std::string& text(const std::string& key, const std::string& lang);

// True when the table holds key with a text for lang ("en" or "it").
bool hasText(const std::string& key, const std::string& lang);

// Every key of the table, in table order.
const std::vector<std::string>& textKeys();

}  // namespace hm
