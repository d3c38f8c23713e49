#pragma once
// harmolin-cli listen: the strikes heard in a sound file, one line each.
#include <iosfwd>
#include <string>
#include <vector>

#include "listening/strikes.h"

namespace hm {

// What the listener hears in the sound, from its start (the onsets in ms from the first sample).
std::vector<Strike> listenTo(const std::vector<float>& mono48k, int instrument);
// "0.750<TAB>60 64 67 71<TAB>C  Major 7  Chord 1", or "-" for a strike the chord map has no entry for.
std::string strikeLine(const Strike& s, const std::string& lang, bool flats);

}  // namespace hm
