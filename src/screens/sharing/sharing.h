#pragma once
// Posting to Twitter and Facebook: the Coach's chord (with a picture of the Coach) and the
// menu's announcement of the app (with its icon). Every outcome is told in an alert.
#include <functional>
#include <string>

#include "state/context.h"

namespace hm {

class Display;

// The chord picture, in the documents folder; each chord post replaces it.
inline constexpr const char* kChordPicture = "HarmolinChord.jpg";
// The icon the menu's tweet carries, in the resource folder.
inline constexpr const char* kAppTweetImage = "images/HLIcon256.png";

enum class Network { Twitter = 1, Facebook = 2 };

// The chord as a post names it: the chord name line, except for the Rotator's, which shows only
// its step ("1" to "4"): that chord is named by its notes ("the Rotator chord C - E - D - G").
std::string chordPostName(const std::string& chordLine, const std::string& notesLine);

// The posted texts.
std::string chordTweetText(const std::string& chordName, const std::string& account, const std::string& productUrl);
std::string chordFacebookMessage(const std::string& chordName, const std::string& productUrl);
std::string appTweetText(const std::string& productUrl);

// The Coach's post of the chord it shows (after it has closed an open picker). chordName
// reads the chord name label as it is now: it is read to decide whether there is a chord,
// and again when the post is made, after the login.
void postChord(AppContext& ctx, Display& display, Network network, std::function<std::string()> chordName);

// The menu's tweet of the app; done runs once its outcome is told.
void postApp(AppContext& ctx, Display& display, std::function<void()> done = {});

}  // namespace hm
