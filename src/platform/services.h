#pragma once
// Native services the screens use: opening addresses, the mail composer, screen capture,
// video, and facts about the device. The desktop implementation lives in platform/ui; tests
// use the recording fake of tests/harness.
#include <functional>
#include <string>
#include <vector>

namespace hm {

// The result of a service call: ok, or a one-line reason it did not happen.
struct ServiceResult {
    bool ok = false;
    std::string reason;
    explicit operator bool() const { return ok; }
    static ServiceResult success() { return {true, {}}; }
    static ServiceResult failure(std::string why) { return {false, std::move(why)}; }
};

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
    // Opens the system's mail composer pre-filled; failure when there is none.
    virtual ServiceResult composeMail(const MailRequest& mail) = 0;
    // Writes a JPEG of the current screen to path.
    virtual ServiceResult captureJpeg(const std::string& path) = 0;
    // Plays a video file full screen (or hands it to the system player); onDone runs when
    // it ended or could not start.
    virtual ServiceResult playVideo(const std::string& path, std::function<void()> onDone = {}) = 0;
    virtual std::string deviceModel() const = 0;   // e.g. "PC"
    virtual std::string platformName() const = 0;  // e.g. "Linux"
    // The preferred locale's language code ("it", "en"), lower case; "en" when unknown.
    virtual std::string localeLanguage() const = 0;
};

// Language code from a POSIX locale string such as "it_IT.UTF-8" ("" for "C"/"POSIX"/empty).
std::string languageFromLocaleString(const std::string& locale);

}  // namespace hm
