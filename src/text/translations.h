#pragma once
// The text table: every text the player reads, by key, in English and Italian; any other
// language code reads English. Most texts have their own Italian; captions, alerts and status
// messages that the app shows as they stand have one text for both (isFixedText). A text may
// name values, {1}, {2}, ..., that textWith puts in.
#include <functional>
#include <string>
#include <vector>

namespace hm {

// The text of key in lang. A key missing from the table gives the key itself, so a typo shows
// on screen instead of crashing. Keys are case-sensitive ("3Prog" begins with a digit).
const std::string& text(const std::string& key, const std::string& lang);

// The text of a key that reads the same in every language (a caption, an alert, a status
// message shown as it stands), where no language is at hand.
const std::string& fixedText(const std::string& key);
std::string fixedText(const std::string& key, const std::vector<std::string>& values);

// The text of key in lang with {1}, {2}, ... replaced by the values, in one pass: what a value
// holds is never read as a placeholder. A placeholder without its value stays as written.
std::string textWith(const std::string& key, const std::string& lang, const std::vector<std::string>& values);

// The table in lang as a renderer of a key and its values (what tellPlayer is given).
std::function<std::string(const std::string&, const std::vector<std::string>&)> textsIn(const std::string& lang);

// True for a key whose text is the same in every language.
bool isFixedText(const std::string& key);

// True when the table holds key with a text for lang ("en" or "it").
bool hasText(const std::string& key, const std::string& lang);

// Every key of the table, in table order.
const std::vector<std::string>& textKeys();

}  // namespace hm
