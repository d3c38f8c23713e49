#pragma once
// Services that reach nothing outside the app: every call is recorded and answered as
// configured. Headless runs (scripts, screenshots) use it, and tests read what was asked.
#include <functional>
#include <string>
#include <vector>

#include "core/post.h"
#include "platform/services/services.h"

namespace hm {

class RecordingServices : public Services {
public:
    // Answers.
    bool mailAvailable = true;
    bool urlsOpen = true;
    // Schemes no program opens here ("market"): their addresses fail.
    std::vector<std::string> schemesWithoutProgram;
    std::string device = "PC";
    std::string platform = "Linux";
    std::string language = "en";
    // When set, captureJpeg writes a real JPEG of the screen through it.
    std::function<ServiceResult(const std::string& path)> capture;
    // When set, outcomes are posted onto the UI thread through it, as the real services do.
    UiPoster* poster = nullptr;

    // What was asked, in order: "openURL <url>", "composeMail <subject>", "captureJpeg <path>".
    std::vector<std::string> calls;
    std::vector<std::string> urls;
    std::vector<MailRequest> mails;
    std::vector<std::string> captures;

    ServiceResult openURL(const std::string& url) override;
    void openURLThen(const std::string& url, std::function<void(ServiceResult)> onDone) override;
    void composeMail(const MailRequest& mail, std::function<void(ServiceResult)> onDone = {}) override;
    ServiceResult captureJpeg(const std::string& path) override;
    std::string deviceModel() const override { return device; }
    std::string platformName() const override { return platform; }
    std::string localeLanguage() const override { return language; }
};

}  // namespace hm
