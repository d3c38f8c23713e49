#pragma once
// What a screen needs of a microphone that listens: start and stop it, the strikes it hears
// (on the UI thread) and its level for a meter. The app provides one
// (listening/audio/mic_listener.h) when there is a microphone; tests bring their own.
#include <functional>
#include <string>

#include "listening/strikes.h"

namespace hm {

class HeardStrikes {
public:
    virtual ~HeardStrikes() = default;
    // Listens for the instrument (1 silver vibraphone, 2 gold vibraphone, 3 marimba). False,
    // with the reason, when the microphone cannot be opened.
    virtual bool start(int instrument, std::string& why) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
    // The level of the last 50 ms heard, dB of full scale (-120 for silence).
    virtual float levelDb() const = 0;

    // Each strike heard, on the UI thread.
    std::function<void(const Strike&)> onStrike;
};

}  // namespace hm
