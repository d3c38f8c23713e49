#pragma once
// The desktop implementation of Services: SDL for addresses, platform and locale; xdg-email
// (started directly, never through a shell) for mail.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/post.h"
#include "platform/services/services.h"

namespace hm {

class Renderer;

// Full path of an executable found on $PATH, or "" when there is none.
std::string findOnPath(const std::string& program);
// The text a reader sees of an HTML mail body, for a composer that takes plain text: lines
// where <br> breaks them, tags left out, a link's address written after its words (once, when
// they are the address), the common entities read, white space as HTML shows it.
std::string plainTextOfHtml(const std::string& html);
// The argument list given to xdg-email for a mail (program name first), the body as plain
// text (xdg-email hands composers plain text). Empty, with `why` set, when the request cannot
// be passed safely (a recipient that looks like an option, an attachment that does not exist).
std::vector<std::string> mailCommand(const MailRequest& mail, std::string* why);

class DesktopServices : public Services {
public:
    // Outcomes of work that takes time come back through `ui` (which must outlive this).
    DesktopServices(Renderer* renderer, UiPoster& ui) : renderer_(renderer), ui_(ui) {}
    ~DesktopServices() override;
    ServiceResult openURL(const std::string& url) override;
    // Through xdg-open, watched for a quick failure; an address of a scheme other than http
    // or https needs a program registered for it (xdg-mime), else it fails at once.
    void openURLThen(const std::string& url, std::function<void(ServiceResult)> onDone) override;
    void composeMail(const MailRequest& mail, std::function<void(ServiceResult)> onDone = {}) override;
    ServiceResult captureJpeg(const std::string& path) override;
    std::string deviceModel() const override { return "PC"; }
    std::string platformName() const override;
    std::string localeLanguage() const override;

    // How long a mail program or xdg-open may take to report a failure before it counts as
    // having opened what it was given.
    static constexpr int kMailReportMs = 2000;

private:
    ServiceResult spawn(const std::vector<std::string>& args, int* pidOut, int stdoutFd = -1);
    // Waits for a spawned program to end (at most kMailReportMs): its exit code, or -1 when it
    // runs on (it is then reaped later).
    int awaitExit(int pid);
    void reap();
    Renderer* renderer_;
    UiPoster& ui_;
    std::mutex mutex_;
    std::vector<int> children_;
    std::vector<std::thread> watchers_;
    std::atomic<bool> stopping_{false};
};

}  // namespace hm
