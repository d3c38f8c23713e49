#include "platform/sdl/sdl_device.h"

#include <SDL.h>
#include <algorithm>
#include <sched.h>

namespace hm::audio {

SdlDevice::~SdlDevice() { close(); }

bool SdlDevice::open(const DeviceFormat& format, RenderFn render, void* user, std::string& why) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    render_ = render;
    user_ = user;
    SDL_AudioSpec want{}, have{};
    want.freq = format.rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(format.bufferFrames);
    want.callback = &SdlDevice::trampoline;
    want.userdata = this;
    // No allowed changes: SDL converts and re-buffers, so the callback always sees our format.
    device_ = SDL_OpenAudioDevice(format.name.empty() ? nullptr : format.name.c_str(), 0, &want, &have, 0);
    if (device_ == 0) {
        why = SDL_GetError();
        close();
        return false;
    }
    frames_ = have.samples;
    raised_ = false;
    return true;
}

void SdlDevice::start() {
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlDevice::close() {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    device_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void SdlDevice::trampoline(void* self, unsigned char* stream, int len) {
    auto* d = static_cast<SdlDevice*>(self);
    if (!d->raised_) {
        // The mixing thread is the one thread whose lateness the player hears: it asks, once,
        // for real-time scheduling, which the system grants or refuses at once (a plain system
        // call on the calling thread, no lock taken).
        d->raised_ = true;
        sched_param p{};
        p.sched_priority = std::min(sched_get_priority_max(SCHED_FIFO), 40);
        sched_setscheduler(0, SCHED_FIFO, &p);
    }
    d->render_(d->user_, reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

}  // namespace hm::audio
