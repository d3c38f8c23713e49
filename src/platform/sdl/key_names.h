#pragma once
// Key names as SDL spells them, without SDL on the caller's include path.
#include <string>

namespace hm {

// The name SDL gives the key that `name` names, from any spelling SDL accepts ("space" ->
// "Space", "a" -> "A", "return" -> "Return"): the name real key events carry. Empty when SDL
// knows no such key.
std::string canonicalKeyName(const std::string& name);

}  // namespace hm
