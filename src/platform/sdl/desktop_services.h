#pragma once
// The desktop implementation of Services: SDL for addresses, platform and locale; xdg-email
// and xdg-open (started directly, never through a shell) for mail and video.
#include <string>
#include <vector>

#include "platform/services.h"

namespace hm {

class Renderer;

// Full path of an executable found on $PATH, or "" when there is none.
std::string findOnPath(const std::string& program);
// The argument list given to xdg-email for a mail (program name first). Empty, with `why`
// set, when the request cannot be passed safely (a recipient that looks like an option, an
// attachment that does not exist).
std::vector<std::string> mailCommand(const MailRequest& mail, std::string* why);

class DesktopServices : public Services {
public:
    explicit DesktopServices(Renderer* renderer) : renderer_(renderer) {}
    ~DesktopServices() override;
    ServiceResult openURL(const std::string& url) override;
    ServiceResult composeMail(const MailRequest& mail) override;
    ServiceResult captureJpeg(const std::string& path) override;
    ServiceResult playVideo(const std::string& path, std::function<void()> onDone = {}) override;
    std::string deviceModel() const override { return "PC"; }
    std::string platformName() const override;
    std::string localeLanguage() const override;

private:
    ServiceResult spawn(const std::vector<std::string>& args, bool waitBriefly);
    void reap();
    Renderer* renderer_;
    std::vector<int> children_;
};

}  // namespace hm
