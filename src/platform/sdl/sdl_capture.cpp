/*
 * Lists SDL's capture devices and records mono float samples from one of them into the caller's
 * sink. open() first closes what was open, then starts SDL's audio, picks a device by name and
 * unpauses it. From then on SDL calls trampoline on its own audio thread, which passes each block
 * and the time to the sink. close() undoes this and may be called when nothing is open.
 */
#include "platform/sdl/sdl_capture.h"

#include <SDL.h>

namespace hm {

namespace {
constexpr int kBlockFrames = 256;  // 5.3 ms

std::vector<std::string> listCapture() {
    std::vector<std::string> out;
    const int n = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < n; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) out.emplace_back(name);
    return out;
}
}  // namespace

std::vector<std::string> sdlCaptureDevices(std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = SDL_GetError();
        return {};
    }
    std::vector<std::string> out = listCapture();
    // SDL counts the starts of a subsystem, so this gives back only the start made above and
    // leaves sound used elsewhere running.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return out;
}

SdlCapture::~SdlCapture() { close(); }

bool SdlCapture::initAudio(std::string& why) {
    // At most one start is held per object, which close() gives back.
    if (subsystem_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    return true;
}

std::vector<std::string> SdlCapture::devices() {
    std::string why;
    if (!initAudio(why)) return {};
    return listCapture();
}

bool SdlCapture::open(const std::string& name, Sink sink, std::string& why) {
    close();
    if (!initAudio(why)) return false;
    // A device named exactly, else the first whose name holds the text given.
    std::string chosen;
    if (!name.empty()) {
        const std::vector<std::string> all = listCapture();
        for (const std::string& d : all)
            if (d == name) chosen = d;
        if (chosen.empty())
            for (const std::string& d : all)
                if (d.find(name) != std::string::npos) {
                    chosen = d;
                    break;
                }
        if (chosen.empty()) {
            why = "no capture device is called \"" + name + "\"";
            return false;
        }
    } else if (SDL_GetNumAudioDevices(1) <= 0) {
        why = "there is no capture device";
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBlockFrames;
    want.callback = &SdlCapture::trampoline;
    want.userdata = this;
    sink_ = std::move(sink);
    // A null name asks for the default device. The final 0 allows no changes to the format, so SDL
    // converts and the callback gets what `want` describes.
    device_ = SDL_OpenAudioDevice(chosen.empty() ? nullptr : chosen.c_str(), 1, &want, &have, 0);
    if (device_ == 0) {
        why = SDL_GetError();
        sink_ = nullptr;
        return false;
    }
    name_ = chosen.empty() ? "default" : chosen;
    // A device opens paused; by now the sink and the name are in place.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlCapture::close() {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    device_ = 0;
    // Cleared only after the device is closed, since the callback uses it from another thread.
    sink_ = nullptr;
    name_.clear();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void SdlCapture::trampoline(void* self, unsigned char* stream, int len) {
    auto* c = static_cast<SdlCapture*>(self);
    // `len` counts bytes: 1024 bytes are 256 samples.
    const auto n = static_cast<size_t>(len) / sizeof(float);
    // The block has just filled: its last sample was heard about now.
    if (c->sink_) c->sink_(reinterpret_cast<const float*>(stream), n, c->clock_.nowMs());
}

}  // namespace hm
