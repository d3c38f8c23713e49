/*
 * Connects the app to the desktop: it opens addresses, composes mail through the external
 * xdg-email program, captures the screen and finds the user's language. Each started child process
 * has to be collected with waitpid, and its pid has one owner at a time: a watcher thread, or the
 * children_ list guarded by mutex_, which reap() empties without blocking. Mail results are posted
 * through ui_, since they may come from a watcher thread.
 */
#include "platform/sdl/desktop_services.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/ui/renderer.h"

// POSIX leaves this declaration to the program; it is passed on so that children inherit the
// environment.
extern char** environ;

namespace hm {

namespace fs = std::filesystem;

// Returns the first match in PATH order, or an empty string. A name with a slash is refused,
// because it would not be looked up on PATH.
std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path || program.empty() || program.find('/') != std::string::npos) return "";
    std::string p = path;
    size_t start = 0;
    // The bound includes size() so that the last entry, which has no colon after it, is handled.
    // For "/usr/bin:/bin" start goes 0, 9, 14 and the loop ends, as the length is 13.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        // An empty entry traditionally means the current directory; it is skipped here.
        if (!dir.empty()) {
            std::string full = dir + "/" + program;
            if (access(full.c_str(), X_OK) == 0) return full;
        }
        start = end + 1;
    }
    return "";
}

// Builds the argument list for spawn(). No shell reads it, so subjects and paths need no quoting.
// An empty result means the request was refused, with the reason in why if given.
std::vector<std::string> mailCommand(const MailRequest& mail, std::string* why) {
    std::vector<std::string> args{"xdg-email", "--utf8"};
    if (!mail.subject.empty()) {
        args.push_back("--subject");
        args.push_back(mail.subject);
    }
    if (!mail.htmlBody.empty()) {
        args.push_back("--body");
        args.push_back(mail.htmlBody);
    }
    if (!mail.attachmentPath.empty()) {
        std::error_code ec;
        // The overload with an error code does not throw; a path that cannot be examined counts as
        // missing.
        if (!fs::is_regular_file(mail.attachmentPath, ec)) {
            if (why) *why = "the attachment " + mail.attachmentPath + " does not exist";
            return {};
        }
        args.push_back("--attach");
        args.push_back(mail.attachmentPath);
    }
    for (const std::string& to : mail.to) {
        if (to.empty()) continue;
        // A leading dash would be read by xdg-email as an option instead of an address.
        if (to[0] == '-') {
            if (why) *why = "not a mail address: " + to;
            return {};
        }
        args.push_back(to);
    }
    return args;
}

DesktopServices::~DesktopServices() {
    // Set before the joins so that watchers leave their loop at the next 20 ms step. reap() comes
    // after them, because a leaving watcher may still add its pid to children_.
    stopping_ = true;
    for (auto& t : watchers_)
        if (t.joinable()) t.join();
    reap();
}

void DesktopServices::reap() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        // Zero means the child is still running. A pid means it has been collected and -1 that it
        // cannot be waited for; both are dropped from the list.
        if (waitpid(*it, &status, WNOHANG) != 0)
            it = children_.erase(it);
        else
            ++it;
    }
}

// Starts args[0], looked up on PATH, without waiting for it; args must not be empty. With pidOut
// the caller takes over the pid and must collect it; otherwise reap() does so on a later call.
ServiceResult DesktopServices::spawn(const std::vector<std::string>& args, int* pidOut) {
    reap();
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the call; the cast is only for the
    // C signature.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, so zero is the only success.
    if (rc != 0) return ServiceResult::failure(args[0] + " could not be started");
    if (pidOut) {
        *pidOut = pid;
    } else {
        std::lock_guard<std::mutex> lock(mutex_);
        children_.push_back(pid);
    }
    return ServiceResult::success();
}

ServiceResult DesktopServices::openURL(const std::string& url) {
    if (url.empty()) return ServiceResult::failure("no address");
    if (SDL_OpenURL(url.c_str()) != 0) return ServiceResult::failure(std::string("could not open: ") + SDL_GetError());
    return ServiceResult::success();
}

void DesktopServices::composeMail(const MailRequest& mail, std::function<void(ServiceResult)> onDone) {
    auto report = [this, onDone](ServiceResult r) {
        if (onDone) ui_.post([onDone, r] { onDone(r); });
    };
    if (findOnPath("xdg-email").empty()) {
        report(ServiceResult::failure("no mail composer (xdg-email) on this system"));
        return;
    }
    std::string why;
    std::vector<std::string> args = mailCommand(mail, &why);
    if (args.empty()) {
        report(ServiceResult::failure(why));
        return;
    }
    int pid = 0;
    ServiceResult started = spawn(args, &pid);
    if (!started) {
        report(started);
        return;
    }
    // xdg-email hands the mail to the composer and exits; a quick failure is reported. One
    // that keeps running has opened the composer. The app never waits for either.
    watchers_.emplace_back([this, pid, report, program = args[0]] {
        // Time is counted in sleeps of 20 ms, so the real wait is slightly longer than
        // kMailReportMs.
        for (int waited = 0; waited < kMailReportMs && !stopping_; waited += 20) {
            int status = 0;
            // Zero here means still running. Once the pid is returned the child is collected, so
            // it must not go into children_ as well.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    report(ServiceResult::success());
                else
                    report(ServiceResult::failure(program + " failed (no mail composer is set up?)"));
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Still running: the pid passes to reap(), so the child does not stay a zombie when it
            // exits later.
            children_.push_back(pid);
        }
        if (!stopping_) report(ServiceResult::success());
    });
}

ServiceResult DesktopServices::captureJpeg(const std::string& path) {
    if (!renderer_) return ServiceResult::failure("no screen to capture");
    return renderer_->saveJpeg(path);
}

std::string DesktopServices::platformName() const { return SDL_GetPlatform(); }

std::string DesktopServices::localeLanguage() const {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // The text is copied into lang before the list is freed. SDL ends the list with an entry
        // that has no language, so an empty list is caught by the null test.
        std::string lang = locales[0].language ? languageFromLocaleString(locales[0].language) : "";
        SDL_free(locales);
        if (!lang.empty()) return lang;
    }
    // In the order POSIX gives them precedence; a value that yields no language falls through to
    // the next, and finally to English.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string lang = languageFromLocaleString(v);
            if (!lang.empty()) return lang;
        }
    }
    return "en";
}

}  // namespace hm
