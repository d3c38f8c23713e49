/*
 * Provides desktop services through SDL and the xdg command-line tools: opening addresses,
 * composing mail, saving the screen and finding the user's language. openURLThen() and
 * composeMail() check the request on the calling thread, then leave the waiting to a watcher
 * thread, which posts the result through ui_. Child processes that outlast their watch go into
 * children_, guarded by mutex_, and reap() collects them at each spawn and at destruction. The
 * destructor raises stopping_, which every waiting loop checks, and joins the watchers before the
 * last reap.
 */
#include "platform/sdl/desktop_services.h"

#include <SDL.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/ui/renderer.h"

extern char** environ;

namespace hm {

namespace fs = std::filesystem;

// Returns the first executable match in PATH order, or "". A name containing a slash is refused,
// since it would be a path rather than something to search for. Empty entries are skipped:
// "/usr/bin::/bin" tries /usr/bin, then /bin.
std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path || program.empty() || program.find('/') != std::string::npos) return "";
    std::string p = path;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (!dir.empty()) {
            std::string full = dir + "/" + program;
            if (access(full.c_str(), X_OK) == 0) return full;
        }
        start = end + 1;
    }
    return "";
}

namespace {

std::string lowered(std::string s) {
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of attribute `name` in a tag's inside ("a href='x'"), or "".
std::string attribute(const std::string& tag, const std::string& name) {
    // Lowering keeps every position, so an index found in the copy fits tag too, and the value is
    // cut from tag with its case intact. name must be given in lower case.
    const std::string low = lowered(tag);
    size_t at = low.find(name);
    // A match counts only after white space. In "a data-href='x' href='y'" the first href follows
    // a '-' and is passed over, so the result is y.
    while (at != std::string::npos && at > 0 && !std::isspace(static_cast<unsigned char>(low[at - 1])))
        at = low.find(name, at + 1);
    if (at == std::string::npos) return "";
    size_t i = at + name.size();
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || tag[i] != '=') return "";
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size()) return "";
    if (tag[i] == '\'' || tag[i] == '"') {
        const size_t end = tag.find(tag[i], i + 1);
        // A quote that is never closed takes the rest of the tag.
        return tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    }
    size_t end = i;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end]))) ++end;
    return tag.substr(i, end - i);
}

// One pass from left to right, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;",
// not "<". Entities outside the table stay as written.
std::string decodeEntities(const std::string& s) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&')
            for (const auto& [name, text] : kNamed)
                if (s.compare(i, std::strlen(name), name) == 0) {
                    out += text;
                    i += std::strlen(name);
                    done = true;
                    break;
                }
        if (!done) out += s[i++];
    }
    return out;
}

}  // namespace

// Walks the HTML once, dropping tags, folding white space and keeping line breaks and link
// targets. For example, <p>See <a href="u">this</a></p> becomes "See this (u)" and a newline.
std::string plainTextOfHtml(const std::string& html) {
    std::string out;
    bool space = false;  // white space seen since the last character written
    std::string href, linkWords;
    bool inLink = false;
    // Writes one word, preceded by a single blank if white space was pending. A pending blank is
    // dropped at the start of the text and after a newline. Inside a link the words are gathered
    // in linkWords as well, to compare with the address at its end.
    auto put = [&](const std::string& text) {
        if (text.empty()) return;
        if (space && !out.empty() && out.back() != '\n') {
            out += ' ';
            if (inLink && !linkWords.empty()) linkWords += ' ';
        }
        space = false;
        out += text;
        if (inLink) linkWords += text;
    };
    auto lineBreak = [&] {
        space = false;
        out += '\n';
    };
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            size_t end = html.find('>', i);
            // A tag that is never closed swallows the rest of the input.
            if (end == std::string::npos) end = html.size();
            std::string inside = html.substr(i + 1, end - i - 1);
            i = end + 1;
            // The name ends at a blank or a slash, so "br/" gives "br". A closing tag begins with
            // the slash and gives an empty name, which the next line rebuilds: "/P" becomes "/p".
            std::string name = lowered(inside.substr(0, inside.find_first_of(" \t\r\n/")));
            if (name.empty() && !inside.empty() && inside[0] == '/') name = "/" + lowered(inside.substr(1));
            if (!name.empty() && name.back() == '/') name.pop_back();
            if (name == "br" || name == "/p" || name == "/div") {
                lineBreak();
            } else if ((name == "p" || name == "div") && !out.empty() && out.back() != '\n') {
                lineBreak();  // a paragraph starts on a line of its own
            } else if (name == "a") {
                href = decodeEntities(attribute(inside, "href"));
                linkWords.clear();
                inLink = !href.empty();
            } else if (name == "/a" && inLink) {
                inLink = false;
                // A link whose words are its own address is not followed by that address again.
                if (linkWords != href) {
                    space = true;
                    put("(" + href + ")");
                }
            }
            continue;
        }
        size_t end = html.find('<', i);
        if (end == std::string::npos) end = html.size();
        // Entities are decoded only after the tags have been found, so an escaped "&lt;b&gt;"
        // comes out as the text <b> instead of being dropped as a tag.
        const std::string text = decodeEntities(html.substr(i, end - i));
        i = end;
        std::string word;
        for (char c : text) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                put(word);
                word.clear();
                space = true;
            } else {
                word += c;
            }
        }
        // The last word is written without marking a blank, so a word split by a tag, as in
        // bo<b>ld</b>, stays whole.
        put(word);
    }
    // No blank at the end of a line.
    std::string clean;
    for (size_t k = 0; k < out.size(); ++k) {
        if (out[k] == ' ' && (k + 1 == out.size() || out[k + 1] == '\n')) continue;
        clean += out[k];
    }
    return clean;
}

// Builds the argument list for xdg-email. An empty list means the request was refused, with the
// reason in why if that is given. Each value is an argument of its own and spawn() uses no shell,
// so nothing needs quoting.
std::vector<std::string> mailCommand(const MailRequest& mail, std::string* why) {
    std::vector<std::string> args{"xdg-email", "--utf8"};
    if (!mail.subject.empty()) {
        args.push_back("--subject");
        args.push_back(mail.subject);
    }
    if (!mail.htmlBody.empty()) {
        args.push_back("--body");
        args.push_back(plainTextOfHtml(mail.htmlBody));
    }
    if (!mail.attachmentPath.empty()) {
        std::error_code ec;
        if (!fs::is_regular_file(mail.attachmentPath, ec)) {
            if (why) *why = "the attachment " + mail.attachmentPath + " does not exist";
            return {};
        }
        args.push_back("--attach");
        args.push_back(mail.attachmentPath);
    }
    for (const std::string& to : mail.to) {
        if (to.empty()) continue;
        // An address with a leading '-' would be read by xdg-email as an option.
        if (to[0] == '-') {
            if (why) *why = "not a mail address: " + to;
            return {};
        }
        args.push_back(to);
    }
    return args;
}

DesktopServices::~DesktopServices() {
    // Raised before the joins, so the watchers leave their waiting loops early instead of running
    // to the time limit. They use this object's members and may still add to children_, so they
    // must end before reap() and before the members go.
    stopping_ = true;
    for (auto& t : watchers_)
        if (t.joinable()) t.join();
    reap();
}

void DesktopServices::reap() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        // waitpid gives 0 while the child still runs, and only then is it kept. A collected child
        // and an error (-1) both drop the entry. Only listed pids are asked for, so a child that a
        // watcher is waiting on is left to it.
        if (waitpid(*it, &status, WNOHANG) != 0)
            it = children_.erase(it);
        else
            ++it;
    }
}

// Starts args[0], looked up on PATH, so args must not be empty. With pidOut the caller takes over
// waiting for the child; without it the pid goes to children_. A stdoutFd of zero or more becomes
// the child's standard output.
ServiceResult DesktopServices::spawn(const std::vector<std::string>& args, int* pidOut, int stdoutFd) {
    reap();
    std::vector<char*> argv;
    // These pointers borrow from args, which outlives the call to posix_spawnp.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return ServiceResult::failure(args[0] + " could not be started");
    if (pidOut) {
        *pidOut = pid;
    } else {
        std::lock_guard<std::mutex> lock(mutex_);
        children_.push_back(pid);
    }
    return ServiceResult::success();
}

// Polls until the child exits, kMailReportMs has passed or the object is stopping. Gives the exit
// status, 128 if a signal ended the child, or -1 if it was not collected in time; in that case
// children_ takes the pid so that reap() can collect it later.
int DesktopServices::awaitExit(int pid) {
    for (int waited = 0; waited < kMailReportMs && !stopping_; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    children_.push_back(pid);
    return -1;
}

void DesktopServices::openURLThen(const std::string& url, std::function<void(ServiceResult)> onDone) {
    // Immediate refusals are posted through ui_ as well, rather than calling onDone from here.
    auto report = [this, onDone](ServiceResult r) {
        if (onDone) ui_.post([onDone, r] { onDone(r); });
    };
    // An address is one argument; one that begins like an option is none.
    if (url.empty() || url[0] == '-') {
        report(ServiceResult::failure("not an address: " + url));
        return;
    }
    if (findOnPath("xdg-open").empty()) {
        report(ServiceResult::failure("no program opens addresses on this system (xdg-open)"));
        return;
    }
    // "MAILTO:x" gives "mailto"; without a colon the whole string is taken as the scheme.
    std::string scheme = url.substr(0, url.find(':'));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Everything but this is captured by value, since the arguments are gone by the time the
    // thread runs. The object itself stays because the destructor joins the thread.
    watchers_.emplace_back([this, url, scheme, report] {
        // A browser takes web pages even where none is registered; other schemes need their own.
        if (scheme != "http" && scheme != "https") {
            int out[2];
            std::string handler;
            if (pipe(out) == 0) {
                int pid = 0;
                ServiceResult started =
                    spawn({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme}, &pid, out[1]);
                // The parent's copy of the write end must be closed, or read() would never report
                // the end of the output.
                close(out[1]);
                if (started) {
                    char buf[256];
                    pollfd p{out[0], POLLIN, 0};
                    // Never longer than a failure may take to be told, nor past quitting.
                    for (int waited = 0; waited < kMailReportMs && !stopping_; waited += 50) {
                        // The short timeout lets the loop notice stopping_ even when the child
                        // writes nothing.
                        if (poll(&p, 1, 50) <= 0) continue;
                        const ssize_t n = read(out[0], buf, sizeof buf);
                        if (n <= 0) break;
                        handler.append(buf, static_cast<size_t>(n));
                    }
                    // Called to collect the child; its exit status is not used, since an empty
                    // handler already means that none was found.
                    awaitExit(pid);
                }
                close(out[0]);
            }
            while (!handler.empty() && std::isspace(static_cast<unsigned char>(handler.back()))) handler.pop_back();
            if (handler.empty()) {
                report(ServiceResult::failure("no program on this computer opens " + scheme + ": addresses"));
                return;
            }
        }
        int pid = 0;
        ServiceResult started = spawn({"xdg-open", url}, &pid);
        if (!started) {
            report(started);
            return;
        }
        const int code = awaitExit(pid);
        if (stopping_) return;
        // A code of -1, meaning xdg-open was still running at the limit, counts as success: it may
        // stay alive as long as the program it started.
        if (code > 0)
            report(ServiceResult::failure("no program could open " + url));
        else
            report(ServiceResult::success());
    });
}

// Success means only that SDL passed the request on, not that the page was opened.
ServiceResult DesktopServices::openURL(const std::string& url) {
    if (url.empty()) return ServiceResult::failure("no address");
    if (SDL_OpenURL(url.c_str()) != 0) return ServiceResult::failure(std::string("could not open: ") + SDL_GetError());
    return ServiceResult::success();
}

// Checks the tool and the request and starts xdg-email on the calling thread; only the wait for
// its exit moves to a watcher. All outcomes reach onDone through ui_.post, except that one still
// undecided when the object is stopping is not reported.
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
        for (int waited = 0; waited < kMailReportMs && !stopping_; waited += 20) {
            int status = 0;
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
            // Still running, so the pid is handed to reap(); otherwise it would stay a zombie
            // after its exit.
            std::lock_guard<std::mutex> lock(mutex_);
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

// Tries SDL's first preferred locale, then the environment variables in the order POSIX ranks
// them, then "en". A value that languageFromLocaleString() turns into "" falls through to the next
// source.
std::string DesktopServices::localeLanguage() const {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // The language is taken into a string of its own before SDL_free releases the list.
        std::string lang = locales[0].language ? languageFromLocaleString(locales[0].language) : "";
        SDL_free(locales);
        if (!lang.empty()) return lang;
    }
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
