/*
 * Reduces a POSIX locale name to its leading letters in lower case, or to an empty string when
 * they cannot be a language code.
 */
#include "platform/services/services.h"

#include <cctype>

namespace hm {

std::string languageFromLocaleString(const std::string& locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "";
    std::string lang;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@' || c == ':') break;
        if (!std::isalpha(static_cast<unsigned char>(c))) return "";
        lang.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // "it_IT.UTF-8" stops at '_' and gives "it"; "english" has seven letters and gives "".
    return lang.size() >= 2 && lang.size() <= 3 ? lang : "";
}

}  // namespace hm
