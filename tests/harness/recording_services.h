#pragma once
// A Services fake that records every call and answers as configured.
#include <string>
#include <vector>

#include "platform/services.h"

namespace hm {

class Renderer;

class RecordingServices : public Services {
public:
    // Answers.
    bool mailAvailable = true;
    bool urlsOpen = true;
    std::string device = "PC";
    std::string platform = "Linux";
    std::string language = "en";
    // When set, captureJpeg writes a real JPEG of the screen through it.
    Renderer* renderer = nullptr;

    // What was asked, in order: "openURL <url>", "composeMail <subject>", "captureJpeg <path>",
    // "playVideo <path>".
    std::vector<std::string> calls;
    std::vector<std::string> urls;
    std::vector<MailRequest> mails;
    std::vector<std::string> captures;
    std::vector<std::string> videos;

    ServiceResult openURL(const std::string& url) override;
    ServiceResult composeMail(const MailRequest& mail) override;
    ServiceResult captureJpeg(const std::string& path) override;
    ServiceResult playVideo(const std::string& path, std::function<void()> onDone = {}) override;
    std::string deviceModel() const override { return device; }
    std::string platformName() const override { return platform; }
    std::string localeLanguage() const override { return language; }
};

}  // namespace hm
