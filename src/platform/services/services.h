#pragma once
// Native services the screens use: opening addresses, the mail composer, screen capture, and
// facts about the device. (Video plays inside the app's window: platform/services/video.h.) The desktop implementation is in platform/sdl; tests use
// the recording fake of tests/harness. No call blocks the UI thread: what takes time reports
// its outcome later, on the UI thread.
#include <functional>
#include <string>
#include <vector>

#include "core/result.h"

namespace hm {

struct MailRequest {
    std::vector<std::string> to;
    std::string subject;
    std::string htmlBody;
    std::string attachmentPath;  // absolute; empty = none
};

class Services {
public:
    virtual ~Services() = default;
    virtual ServiceResult openURL(const std::string& url) = 0;
    // Opens url and tells the outcome later, on the UI thread: a program took the address, or
    // why none did (no program for its scheme, such as "market:" on a desktop; the opener
    // failed). By default: openURL's answer, at once.
    virtual void openURLThen(const std::string& url, std::function<void(ServiceResult)> onDone) {
        ServiceResult r = openURL(url);
        if (onDone) onDone(r);
    }
    // Opens the system's mail composer pre-filled and returns at once. onDone, when given,
    // runs later on the UI thread with the outcome: the composer opened, or why it did not.
    virtual void composeMail(const MailRequest& mail, std::function<void(ServiceResult)> onDone = {}) = 0;
    // Writes a JPEG of the current screen to path.
    virtual ServiceResult captureJpeg(const std::string& path) = 0;
    virtual std::string deviceModel() const = 0;   // e.g. "PC"
    virtual std::string platformName() const = 0;  // e.g. "Linux"
    // The preferred locale's language code ("it", "en"), lower case; "en" when unknown.
    virtual std::string localeLanguage() const = 0;
};

// Language code from a POSIX locale string such as "it_IT.UTF-8" ("" for "C"/"POSIX"/empty).
std::string languageFromLocaleString(const std::string& locale);

}  // namespace hm
