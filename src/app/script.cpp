/*
 * Parses a text script of touches, keys, waits, checks and captures, and plays it against a
 * running Application. runScript parses the whole file first and runs nothing if any line is bad,
 * then goes on either headless on a virtual clock or in a window. Both ways drive a ScriptPlayer
 * through advance(), which runs the steps that are due and returns the time of the next. Targets
 * are looked up on the display only when their step runs, so a label need not exist before then.
 * The first step that fails ends the script, and its line and reason become the outcome.
 */
#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "core/atomic_file.h"
#include "core/folders.h"
#include "platform/audio/audio_engine.h"
#include "platform/sdl/key_names.h"
#include "platform/services/recording_services.h"
#include "app/script_video.h"
#include "platform/ui/captions.h"
#include "platform/ui/frame_loop.h"
#include "platform/ui/renderer.h"
#include "platform/ui/video_player.h"
#include "platform/ui/widgets.h"

namespace hm {

namespace fs = std::filesystem;

// ---- parsing ----

namespace {

// Whether the text was quoted must survive tokenizing: "12" in quotes is a label, while a bare 12
// is a coordinate.
struct Token {
    std::string text;
    bool quoted = false;
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// Well-formed UTF-8 without control characters (tabs aside).
bool cleanUtf8(std::string_view s, std::string* why) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7f) {
                *why = "the line holds a control character";
                return false;
            }
            ++i;
            continue;
        }
        // n is the number of bytes that must follow: 0xc3 needs 1, 0xe2 needs 2, 0xf0 needs 3. A
        // byte from 0x80 to 0xbf cannot begin a character and gives -1.
        int n = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : -1;
        // i + n is the index of the character's last byte, so this also refuses a character cut
        // off by the end of the line and keeps the loop below inside it.
        if (n < 0 || c > 0xf4 || i + n >= s.size()) {
            *why = "the line is not valid UTF-8";
            return false;
        }
        // The mask keeps the lead byte's payload bits: 0x1f for n = 1, 0x0f for 2, 0x07 for 3. For
        // the bytes c3 a9 it leaves 3, and the loop makes (3 << 6) | 0x29 = 0xe9.
        uint32_t cp = c & (0x3f >> n);
        for (int k = 1; k <= n; ++k) {
            auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xc0) != 0x80) {
                *why = "the line is not valid UTF-8";
                return false;
            }
            cp = (cp << 6) | (t & 0x3f);
        }
        // The smallest code point that needs n further bytes. Anything lower is an overlong form:
        // c0 af would decode to 0x2f, below 0x80, and is refused.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            *why = "the line is not valid UTF-8";
            return false;
        }
        i += n + 1;
    }
    return true;
}

// Splits the arguments of a line into bare words and quoted texts; a word that starts with
// '#' begins a comment.
bool tokenize(std::string_view s, std::vector<Token>& out, std::string* why) {
    size_t i = 0;
    while (i < s.size()) {
        if (blank(s[i])) {
            ++i;
            continue;
        }
        if (s[i] == '#') return true;
        Token t;
        if (s[i] == '"') {
            // Empty quotes still yield a token. target() refuses it, while expect NAME "" uses it
            // to check for an empty text.
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                char c = s[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= s.size() || (s[i] != '"' && s[i] != '\\')) {
                        *why = "inside quotes a backslash goes only before \" or \\";
                        return false;
                    }
                    // The escaped character is consumed here, so the loop never sees an escaped
                    // quote as the closing one.
                    c = s[i++];
                }
                t.text.push_back(c);
            }
            if (!closed) {
                *why = "a quote is not closed";
                return false;
            }
            // Without this, "a"b would quietly become two tokens.
            if (i < s.size() && !blank(s[i])) {
                *why = "a closing quote must be followed by a blank";
                return false;
            }
        } else {
            while (i < s.size() && !blank(s[i])) t.text.push_back(s[i++]);
            if (t.text.find('"') != std::string::npos) {
                *why = "a quote inside a word: put the whole text in quotes";
                return false;
            }
        }
        out.push_back(std::move(t));
    }
    return true;
}

// The whole word has to be a finite number: "10px" leaves characters over, and "inf" parses but is
// not finite. A quoted text is never a number, whatever it holds.
std::optional<double> number(const Token& t) {
    if (t.quoted || t.text.empty()) return std::nullopt;
    double v = 0;
    const char* end = t.text.data() + t.text.size();
    auto [ptr, ec] = std::from_chars(t.text.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// One target from tokens[i...]; advances i past it.
bool target(const std::vector<Token>& tokens, size_t& i, ScriptTarget* out, std::string* why) {
    if (i >= tokens.size()) {
        *why = "needs a place: X Y, \"LABEL\" or NAME";
        return false;
    }
    const Token& t = tokens[i];
    if (t.quoted) {
        if (t.text.empty()) {
            *why = "an empty label";
            return false;
        }
        *out = {ScriptTarget::Kind::Label, 0, 0, t.text};
        ++i;
        return true;
    }
    // Numbers are tried before names, so a bare word that reads as a number always begins a point
    // and cannot name an object.
    if (auto x = number(t)) {
        auto y = i + 1 < tokens.size() ? number(tokens[i + 1]) : std::nullopt;
        if (!y) {
            *why = "a point needs X and Y";
            return false;
        }
        *out = {ScriptTarget::Kind::Point, static_cast<float>(*x), static_cast<float>(*y), {}};
        i += 2;
        return true;
    }
    *out = {ScriptTarget::Kind::Name, 0, 0, t.text};
    ++i;
    return true;
}

// Reads one time at tokens[i] and moves i past it; on failure both i and ms stay as they were.
// Both ends of the range are allowed.
bool duration(const std::vector<Token>& tokens, size_t& i, double* ms, std::string* why) {
    auto v = i < tokens.size() ? number(tokens[i]) : std::nullopt;
    if (!v) {
        *why = "needs a time in milliseconds";
        return false;
    }
    if (*v < 0 || *v > kScriptMaxMs) {
        *why = "needs a time from 0 to " + std::to_string(static_cast<long>(kScriptMaxMs)) + " milliseconds";
        return false;
    }
    *ms = *v;
    ++i;
    return true;
}

// There must be something before the extension, so ".png" alone fails. Only the file's ending is
// lowercased, which lets "A.PNG" pass but means ext has to be given in lower case.
bool endsWith(const std::string& f, const std::string& ext) {
    if (f.size() <= ext.size()) return false;
    std::string e = f.substr(f.size() - ext.size());
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e == ext;
}
bool endsWithPng(const std::string& f) { return endsWith(f, ".png"); }

struct Op {
    const char* word;
    ScriptOp op;
};
// Words match whole and in lower case only. A new command needs a row here, a case in parseCommand
// and in runStep, and its name in the "unknown command" message.
constexpr Op kOps[] = {{"wait", ScriptOp::Wait}, {"pause", ScriptOp::Pause}, {"down", ScriptOp::Down},
                       {"move", ScriptOp::Move}, {"up", ScriptOp::Up},     {"tap", ScriptOp::Tap},
                       {"drag", ScriptOp::Drag}, {"key", ScriptOp::Key},   {"type", ScriptOp::Type},
                       {"shot", ScriptOp::Shot}, {"layout", ScriptOp::Layout}, {"expect", ScriptOp::Expect},
                       {"quit", ScriptOp::Quit}, {"caption", ScriptOp::Caption}, {"mark", ScriptOp::Mark}};

// Parses one line that holds a command. False with a reason for a bad one.
bool parseCommand(std::string_view line, ScriptCommand& c, std::string* why) {
    size_t start = 0;
    while (start < line.size() && blank(line[start])) ++start;
    size_t end = start;
    while (end < line.size() && !blank(line[end])) ++end;
    std::string word(line.substr(start, end - start));
    auto op = std::find_if(std::begin(kOps), std::end(kOps), [&](const Op& o) { return word == o.word; });
    if (op == std::end(kOps)) {
        *why = "unknown command \"" + word +
               "\" (wait, pause, down, move, up, tap, drag, key, type, shot, layout, expect, caption, mark, quit)";
        return false;
    }
    c.op = op->op;
    std::string_view rest = line.substr(end);

    // Handled before tokenizing, so that quotes, backslashes and # are typed literally. rest
    // begins with the blank after the word, hence at least two characters are needed.
    if (c.op == ScriptOp::Type) {
        // The rest of the line after one blank, as it stands.
        if (rest.size() < 2) {
            *why = "type needs the text to type";
            return false;
        }
        c.text = std::string(rest.substr(1));
        return true;
    }

    std::vector<Token> tokens;
    if (!tokenize(rest, tokens, why)) return false;
    // i counts the tokens a command has used. Each case must move it past what it takes, because
    // the check after the switch refuses whatever is left over.
    size_t i = 0;
    bool ok = true;
    switch (c.op) {
    case ScriptOp::Wait: ok = duration(tokens, i, &c.ms, why); break;
    case ScriptOp::Pause:
        ok = duration(tokens, i, &c.ms, why);
        if (ok && c.ms > kScriptMaxPauseMs) {
            *why = "a pause lasts at most " + std::to_string(static_cast<long>(kScriptMaxPauseMs)) + " milliseconds";
            ok = false;
        }
        break;
    case ScriptOp::Down:
    case ScriptOp::Move:
    case ScriptOp::Up:
    case ScriptOp::Tap: ok = target(tokens, i, &c.at, why); break;
    case ScriptOp::Drag:
        // The && order is the reading order, with i carried along: for drag 10 20 "OK" 300 it goes
        // from 0 to 2, to 3 and to 4.
        ok = target(tokens, i, &c.at, why) && target(tokens, i, &c.to, why) && duration(tokens, i, &c.ms, why);
        break;
    case ScriptOp::Key:
        if (tokens.empty()) {
            *why = "key needs a key name (Return, Escape, space, a, ...)";
            return false;
        }
        // The canonical name is what is kept, so an unknown key is reported before anything runs
        // and playback passes the name on as it is.
        c.text = canonicalKeyName(tokens[0].text);
        if (c.text.empty()) {
            *why = "no key is called \"" + tokens[0].text + "\"";
            return false;
        }
        i = 1;
        break;
    case ScriptOp::Shot:
        if (tokens.empty() || !endsWithPng(tokens[0].text)) {
            *why = "shot needs a file name ending in .png";
            return false;
        }
        c.text = tokens[0].text;
        i = 1;
        break;
    case ScriptOp::Layout:
        if (tokens.empty() || !endsWith(tokens[0].text, ".json")) {
            *why = "layout needs a file name ending in .json";
            return false;
        }
        c.text = tokens[0].text;
        i = 1;
        break;
    case ScriptOp::Expect:
        // The form with a name is tried first. Its text may be empty, since a named object can be
        // checked for showing nothing; the form without a name needs a text to search for.
        if (tokens.size() >= 2 && !tokens[0].quoted && tokens[1].quoted) {
            c.name = tokens[0].text;
            c.text = tokens[1].text;
            i = 2;
        } else if (!tokens.empty() && tokens[0].quoted && !tokens[0].text.empty()) {
            c.text = tokens[0].text;
            i = 1;
        } else {
            *why = "expect needs \"TEXT\" or NAME \"TEXT\"";
            return false;
        }
        break;
    case ScriptOp::Caption:
        // Alone it takes the caption away.
        if (!tokens.empty()) {
            if (!tokens[0].quoted || tokens[0].text.empty()) {
                *why = "caption needs its words in quotes, or nothing to take the caption away";
                return false;
            }
            c.text = tokens[0].text;
            i = 1;
        }
        break;
    case ScriptOp::Mark:
        // Alone it takes every mark away.
        if (!tokens.empty()) {
            if (!target(tokens, i, &c.at, why)) return false;
            // Empty quotes are refused because an empty text is how runStep recognises the mark
            // command without arguments, which clears the marks.
            if (i >= tokens.size() || !tokens[i].quoted || tokens[i].text.empty()) {
                *why = "mark needs a place and its label in quotes, or nothing to take the marks away";
                return false;
            }
            c.text = tokens[i].text;
            ++i;
        }
        break;
    // quit takes no arguments, so i stays 0 and the check below refuses any word after it. type
    // has already returned above.
    case ScriptOp::Quit:
    case ScriptOp::Type: break;
    }
    if (!ok) return false;
    // Catches surplus words for each command that came through the switch, such as a third number
    // after tap 10 20.
    if (i < tokens.size()) {
        *why = "unexpected \"" + tokens[i].text + "\" at the end";
        return false;
    }
    return true;
}

}  // namespace

// Goes on after a bad line, so that one run reports the errors of the whole script. A bad line
// adds no command and leaves the touch state alone, so a malformed down also makes the up that
// follows it an error.
ParsedScript parseScript(std::string_view text) {
    ParsedScript out;
    int lineNo = 0;
    // The touch a line pressed and that is not lifted yet (0: none).
    int downLine = 0;
    size_t pos = 0;
    // The <= lets the last line through when it has no newline; pos then becomes size + 1 and ends
    // the loop. A text that ends in a newline yields one more empty line, which is skipped as
    // blank.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // Accepts files with CRLF line ends; the remaining \r would otherwise be refused as a
        // control character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string source(line);
        auto bad = [&](const std::string& why) { out.errors.push_back({lineNo, source, why}); };

        std::string why;
        if (!cleanUtf8(line, &why)) {
            bad(why);
            continue;
        }
        size_t first = 0;
        while (first < line.size() && blank(line[first])) ++first;
        // Blank and comment lines are counted in lineNo, so reported numbers match the file. They
        // have already passed the UTF-8 check, which therefore covers comments too.
        if (first == line.size() || line[first] == '#') continue;

        ScriptCommand c;
        c.line = lineNo;
        c.source = source;
        if (!parseCommand(line, c, &why)) {
            bad(why);
            continue;
        }
        // One finger: a touch is lifted before the next begins, and moves and lifts need one.
        switch (c.op) {
        case ScriptOp::Down:
        case ScriptOp::Tap:
        case ScriptOp::Drag:
            if (downLine) {
                bad("the touch pressed on line " + std::to_string(downLine) + " is still down");
                continue;
            }
            // Only down leaves a touch open; tap and drag lift their own before they end.
            if (c.op == ScriptOp::Down) downLine = lineNo;
            break;
        case ScriptOp::Move:
        case ScriptOp::Up:
            if (!downLine) {
                bad(std::string(c.op == ScriptOp::Move ? "move" : "up") + " without a down before it");
                continue;
            }
            if (c.op == ScriptOp::Up) downLine = 0;
            break;
        default: break;
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

// Gives "file:12: source: message", leaving the source out when it is empty.
std::string describeLine(const std::string& file, int line, const std::string& source, const std::string& message) {
    std::string s = file + ":" + std::to_string(line) + ": ";
    if (!source.empty()) s += source + ": ";
    return s + message;
}

// ---- what the screen shows ----

namespace {

Point centreOf(const DisplayObject& o) {
    Bounds b = o.stageBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// The edges count as on the screen, so x may equal the content width.
bool onScreen(const Display& d, Point p) {
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(d.contentWidth()) &&
           p.y <= static_cast<float>(d.contentHeight());
}

std::string pointText(Point p) {
    auto r = [](float v) { return std::to_string(static_cast<long>(std::lround(v))); };
    return r(p.x) + " " + r(p.y);
}

// The text pointer is borrowed from the display tree, so a Shown must be used before the tree
// changes.
struct Shown {
    const Text* text;
    Point centre;
    bool covered;  // beneath a modal popup or overlay: a touch there would not reach it
};

// Collects the texts showing exactly `label`, topmost first, as a touch sees the tree: an
// object only counts where it can be seen (visible, not transparent, inside every clipping
// group, on the screen), and every blocker drawn above a text covers it.
void collectShown(const std::shared_ptr<DisplayObject>& obj, const Display& d, const std::string& label, float opacity,
                  std::vector<const Group*>& clips, std::vector<const DisplayObject*>& covers, std::vector<Shown>& out) {
    // An object that is transparent but still takes touches is not skipped, because it can cover
    // what lies beneath. Its texts are not collected, since the opacity passed down is then 0.
    if (!obj->visible() || (obj->opacity() <= 0 && !obj->hitTestable())) return;
    // Opacity multiplies down the tree: a text at 0.5 in a group at 0.5 counts as 0.25, and a 0
    // anywhere above hides it.
    opacity *= obj->opacity();
    if (obj->kind() == ObjectKind::Group) {
        const auto& g = static_cast<const Group&>(*obj);
        bool clip = g.hasOwnSize() && g.clipsChildren();
        if (clip) clips.push_back(&g);
        const auto& kids = g.children();
        // The last child is drawn on top, so walking backwards means covers already holds the
        // blockers above a text when that text is reached.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectShown(*it, d, label, opacity, clips, covers, out);
        if (clip) clips.pop_back();
    } else if (obj->kind() == ObjectKind::Text && opacity > 0) {
        const auto& t = static_cast<const Text&>(*obj);
        if (t.text() == label) {
            Point c = centreOf(t);
            // Only the centre is judged, as that is where a touch would land; a text cut off at
            // the edge still counts if its centre shows. The qualified hitTest call bypasses any
            // override in Group.
            bool seen = onScreen(d, c) &&
                        std::all_of(clips.begin(), clips.end(), [&](const Group* g) { return g->DisplayObject::hitTest(c.x, c.y); });
            if (seen) {
                bool covered = std::any_of(covers.begin(), covers.end(), [&](const DisplayObject* b) { return b->hitTest(c.x, c.y); });
                out.push_back({&t, c, covered});
            }
        }
    }
    // Added after the object's own children were visited, so a popup covers what is drawn beneath
    // it but not its own texts.
    if (obj->blocksTouches() || obj->shieldsBeneath()) covers.push_back(obj.get());
}

std::vector<Shown> shownTexts(Display& d, const std::string& label) {
    std::vector<const Group*> clips;
    std::vector<const DisplayObject*> covers;
    std::vector<Shown> out;
    collectShown(d.stage().shared_from_this(), d, label, 1, clips, covers, out);
    return out;
}

// Looks at visibility and opacity along the parents only; position on the screen is a separate
// check in locateTarget.
bool seen(const DisplayObject& o) { return o.effectivelyVisible() && o.effectiveOpacity() > 0; }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Turns a target into a stage point or a reason why there is none. A label must be uncovered and
// unique; a named object only has to be visible with its centre on the screen, so a touch by name
// goes to that point even if something lies above it.
TargetPoint locateTarget(Display& display, const ScriptTarget& t) {
    TargetPoint r;
    auto fail = [&](std::string why) {
        r.error = std::move(why);
        return r;
    };
    switch (t.kind) {
    case ScriptTarget::Kind::Point:
        r.at = {t.x, t.y};
        if (!onScreen(display, r.at))
            return fail("the point " + pointText(r.at) + " lies outside the screen (" +
                        std::to_string(display.contentWidth()) + " x " + std::to_string(display.contentHeight()) + ")");
        break;
    case ScriptTarget::Kind::Name: {
        DisplayObject* o = display.find(t.text);
        if (!o) return fail("no object is named " + t.text);
        if (!seen(*o)) return fail(t.text + " is hidden");
        r.at = centreOf(*o);
        if (!onScreen(display, r.at)) return fail(t.text + " lies outside the screen, at " + pointText(r.at));
        break;
    }
    case ScriptTarget::Kind::Label: {
        std::vector<Shown> all = shownTexts(display, t.text);
        // Covered texts stay in `all` only so that the error can tell a label that is covered from
        // one that is not there.
        std::vector<Shown> reachable;
        std::copy_if(all.begin(), all.end(), std::back_inserter(reachable), [](const Shown& s) { return !s.covered; });
        if (reachable.empty())
            return fail(all.empty() ? "no visible control or text shows " + quoted(t.text)
                                    : quoted(t.text) + " is covered, by a popup, an overlay or a scene change");
        // Several matches are an error rather than a choice of the topmost, so a script never
        // presses one of two equal labels by chance. The message lists their centres, ready to use
        // as points.
        if (reachable.size() > 1) {
            std::string where;
            for (const Shown& s : reachable) where += (where.empty() ? "" : ", ") + pointText(s.centre);
            return fail(std::to_string(reachable.size()) + " visible texts show " + quoted(t.text) + " (at " + where +
                        "): use a name or a point");
        }
        r.at = reachable.front().centre;
        // A button's label stands for the button.
        if (auto* b = dynamic_cast<const Button*>(reachable.front().text->parent());
            b && b->labelText() == reachable.front().text)
            r.at = centreOf(*b);
        break;
    }
    }
    r.ok = true;
    return r;
}

namespace {

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string boxJson(const Bounds& b) {
    auto n = [](float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
        return std::string(buf);
    };
    return "[" + n(b.xMin) + ", " + n(b.yMin) + ", " + n(b.xMax) + ", " + n(b.yMax) + "]";
}

// Topmost first, as a touch sees the tree: only what can be seen counts.
void collectLayout(const std::shared_ptr<DisplayObject>& obj, std::vector<std::pair<std::string, Bounds>>& named,
                  std::vector<std::pair<std::string, Bounds>>& texts) {
    // Skipping a transparent group drops its whole subtree, so inherited opacity needs no tracking
    // here. Unlike collectShown, this does not test clipping, covering or the screen's edges, so
    // such objects are listed too.
    if (!obj->visible() || obj->opacity() <= 0) return;
    if (obj->kind() == ObjectKind::Group) {
        const auto& kids = static_cast<const Group&>(*obj).children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectLayout(*it, named, texts);
    } else if (obj->kind() == ObjectKind::Text) {
        const auto& t = static_cast<const Text&>(*obj);
        if (!t.text().empty()) {
            // A button's label is listed with the button's box, in line with locateTarget, which
            // aims at the button's centre for its label.
            const auto* b = dynamic_cast<const Button*>(t.parent());
            texts.emplace_back(t.text(), b && b->labelText() == &t ? b->stageBounds() : t.stageBounds());
        }
    }
    // Comes after the children, so if a group and something inside it share a name, the inner one
    // is listed first and is the one layoutObject keeps.
    if (!obj->name().empty()) named.emplace_back(obj->name(), obj->stageBounds());
}

std::string layoutObject(const std::vector<std::pair<std::string, Bounds>>& list) {
    std::set<std::string> seen;
    std::string out = "{";
    for (const auto& [key, box] : list) {
        // JSON keys should be unique, so the first entry for a key wins, which is the topmost one.
        // As the key is already inserted here, a size above 1 on the next line means a comma is
        // due.
        if (!seen.insert(key).second) continue;
        out += (seen.size() > 1 ? ",\n    " : "\n    ") + jsonString(key) + ": " + boxJson(box);
    }
    return out + (seen.empty() ? "}" : "\n  }");
}

}  // namespace

std::string screenLayout(Display& display) {
    std::vector<std::pair<std::string, Bounds>> named, texts;
    collectLayout(display.stage().shared_from_this(), named, texts);
    return "{\n  \"width\": " + std::to_string(display.contentWidth()) + ",\n  \"height\": " +
           std::to_string(display.contentHeight()) + ",\n  \"objects\": " + layoutObject(named) +
           ",\n  \"texts\": " + layoutObject(texts) + "\n}\n";
}

// Returns "" when the expectation holds, otherwise the reason. Without a name any visible text
// will do, even one beneath a popup, because the covered flag is not looked at here.
std::string checkExpect(Display& display, const std::string& name, const std::string& text) {
    if (name.empty()) return shownTexts(display, text).empty() ? "no visible text shows " + quoted(text) : "";
    DisplayObject* o = display.find(name);
    if (!o) return "no object is named " + name;
    const Text* t = dynamic_cast<const Text*>(o);
    // A button is checked through its label. The text is compared before visibility, so a hidden
    // object with the wrong text is reported for its text.
    if (auto* b = dynamic_cast<const Button*>(o)) t = b->labelText();
    if (!t) return name + " is not a text or a control with a label";
    if (t->text() != text) return name + " shows " + quoted(t->text());
    if (!seen(*t)) return name + " shows " + quoted(text) + " but is hidden";
    return "";
}

// ---- playing ----

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, Application& app, std::string fileName)
    : commands_(std::move(commands)), app_(app), file_(std::move(fileName)) {
    done_ = commands_.empty();
}

// due_ is the script time of the next step, and each step adds its own delay to it rather than to
// the current time, so late calls do not add up: a wait of 100 that was due at 50 ends at 150 even
// if it ran at 52. Steps with no delay all run in the same call. A failed step sets done_, which
// stops the loop at once.
double ScriptPlayer::advance(double elapsedMs, double toleranceMs) {
    while (!done_ && index_ < commands_.size() && due_ <= elapsedMs + toleranceMs) due_ += runStep();
    // The last step's time (a closing wait) passes before the script ends.
    if (index_ >= commands_.size() && due_ <= elapsedMs + toleranceMs) done_ = true;
    return done_ ? kNever : due_;
}

// Ends a command. part_ must return to 0, because tap, drag and key read it to tell their first
// step from the later ones.
void ScriptPlayer::next() {
    part_ = 0;
    ++index_;
}

// Reads the current command for the message, so it must be called before next() moves on.
void ScriptPlayer::fail(const std::string& why) {
    const ScriptCommand& c = commands_[index_];
    failure_ = describeLine(file_, c.line, c.source, why);
    done_ = true;
}

// On failure the script has already been failed here, so the caller only has to return.
bool ScriptPlayer::resolve(const ScriptTarget& t, Point* out) {
    TargetPoint p = locateTarget(app_.display(), t);
    if (!p.ok) {
        fail(p.error);
        return false;
    }
    *out = p.at;
    return true;
}

void ScriptPlayer::touch(TouchPhase phase, Point p) {
    TouchEvent e;
    e.phase = phase;
    e.x = p.x;
    e.y = p.y;
    // The stamp comes from the app's own clock, which headless is the virtual one, so input times
    // agree with the frames.
    e.timeMs = app_.context().clock->nowMs();
    app_.injectTouch(e);
}

void ScriptPlayer::key(bool down) {
    KeyEvent e;
    e.down = down;
    // Takes the key from the current command, so the release must be sent before next().
    e.key = commands_[index_].text;
    e.timeMs = app_.context().clock->nowMs();
    app_.injectKey(e);
}

// Runs one step and returns how many milliseconds later the next one is due. A command that spans
// frames keeps index_ and counts its progress in part_; the others finish in one call.
double ScriptPlayer::runStep() {
    constexpr double kFrame = FrameLoop::kFrameMs;
    const ScriptCommand& c = commands_[index_];
    Point p;
    switch (c.op) {
    // c still refers to this command after next() has moved index_, so c.ms is this command's own
    // time.
    case ScriptOp::Wait: next(); return c.ms;
    case ScriptOp::Pause:
        next();
        // Headless, the virtual clock stands still while the app's own threads get real time;
        // in a window, time is real anyway.
        if (!app_.options().headless) return c.ms;
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(c.ms));
        // Real time has passed but no script time, so the next step is due at the same virtual
        // moment.
        return 0;
    case ScriptOp::Down:
    case ScriptOp::Move:
    case ScriptOp::Up:
        if (!resolve(c.at, &p)) return 0;
        touch(c.op == ScriptOp::Down ? TouchPhase::Began : c.op == ScriptOp::Move ? TouchPhase::Moved : TouchPhase::Ended, p);
        next();
        return 0;
    case ScriptOp::Tap:
        if (part_ == 0) {
            // The point is kept in from_, so the lift lands where the press did even if the press
            // moved or removed the object.
            if (!resolve(c.at, &from_)) return 0;
            touch(TouchPhase::Began, from_);
            part_ = 1;
            // A frame passes between press and lift, so the app runs with the touch down.
            return kFrame;
        }
        touch(TouchPhase::Ended, from_);
        next();
        return 0;
    case ScriptOp::Drag:
        if (part_ == 0) {
            // Both ends are looked up before the press, so a missing destination fails without
            // leaving a touch down.
            if (!resolve(c.at, &from_) || !resolve(c.to, &to_)) return 0;
            // The time is rounded up to whole frames: 2.5 frames' worth gives 3 steps, and 0 ms
            // still gives 1. The small subtraction keeps an exact multiple from gaining a step
            // through rounding noise.
            dragSteps_ = std::max(1, static_cast<int>(std::ceil(c.ms / kFrame - 1e-9)));
            touch(TouchPhase::Began, from_);
            part_ = 1;
            return kFrame;
        } else {
            // part_ runs from 1 to dragSteps_, so with 4 steps f is 0.25, 0.5, 0.75 and 1. The
            // last move is therefore at the destination, and the lift follows in the same step.
            float f = static_cast<float>(part_) / static_cast<float>(dragSteps_);
            Point at{from_.x + (to_.x - from_.x) * f, from_.y + (to_.y - from_.y) * f};
            touch(TouchPhase::Moved, at);
            if (part_ < dragSteps_) {
                ++part_;
                return kFrame;
            }
            touch(TouchPhase::Ended, to_);
            next();
            return 0;
        }
    case ScriptOp::Key:
        // The first call presses and the second, a frame later, releases.
        key(part_ == 0);
        if (part_ == 0) {
            part_ = 1;
            return kFrame;
        }
        next();
        return 0;
    case ScriptOp::Type: {
        // One character at a time, as a typist's keys come: a field that refuses a character
        // (the file name's 23-byte limit) keeps what came before it, as it does when typing.
        const double now = app_.context().clock->nowMs();
        const std::string& t = c.text;
        for (size_t i = 0; i < t.size();) {
            // Bytes of the form 10xxxxxx belong to the character before them, so a two-byte letter
            // is sent as one event. The parser has already refused malformed UTF-8.
            size_t n = 1;
            while (i + n < t.size() && (static_cast<unsigned char>(t[i + n]) & 0xC0) == 0x80) ++n;
            TextEvent e;
            e.text = t.substr(i, n);
            e.timeMs = now;
            app_.injectText(e);
            i += n;
        }
        next();
        return 0;
    }
    case ScriptOp::Shot: {
        // What the screen shows now, not at the last frame.
        if (Renderer* r = app_.renderer()) r->draw(app_.display());
        std::error_code ec;
        fs::path parent = fs::path(c.text).parent_path();
        // The error code is not looked at: if the folder could not be made, saving fails next and
        // gives the reason.
        if (!parent.empty()) fs::create_directories(parent, ec);
        ServiceResult saved = app_.saveScreenshot(c.text);
        if (!saved) {
            fail("the screenshot was not written: " + saved.reason);
            return 0;
        }
        next();
        return 0;
    }
    case ScriptOp::Layout: {
        std::error_code ec;
        fs::path parent = fs::path(c.text).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        std::string why;
        // As with the screenshot, a folder that could not be made shows up here as a failed write.
        if (!writeFileAtomically(c.text, screenLayout(app_.display()), &why)) {
            fail("the layout was not written: " + why);
            return 0;
        }
        next();
        return 0;
    }
    case ScriptOp::Expect: {
        std::string wrong = checkExpect(app_.display(), c.name, c.text);
        if (!wrong.empty()) {
            fail(wrong);
            return 0;
        }
        next();
        return 0;
    }
    case ScriptOp::Quit:
        // Kept apart from done_ so that runInWindow can tell a script that asked to quit, which
        // closes the window, from one that merely ended.
        quit_ = true;
        done_ = true;
        return 0;
    case ScriptOp::Caption:
        setCaption(app_.display(), c.text);
        next();
        return 0;
    case ScriptOp::Mark:
        if (c.text.empty()) {
            clearMarks(app_.display());
        } else {
            if (!resolve(c.at, &p)) return 0;
            addMark(app_.display(), p, c.text);
        }
        next();
        return 0;
    }
    return 0;
}

// ---- running ----

namespace {

// A folder of our own, removed when done.
struct TempDir {
    // Empty when no folder could be made; the destructor then removes nothing. It uses the form of
    // remove_all that reports through an error code, so a file system error does not throw there.
    std::string path = makeTemporaryFolder("harmolin-script-");
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

ScriptOutcome failure(std::string message) { return {1, std::move(message)}; }

ScriptOutcome runHeadless(AppOptions opts, std::vector<ScriptCommand> commands) {
    // Checked before anything runs, so that a long script does not play to its end only to find
    // its sound cannot be written.
    if (!opts.audioOut.empty())
        if (std::string why = outputFolderProblem(opts.audioOut); !why.empty())
            return failure("harmolin: " + opts.audioOut + " cannot be written: " + why);
    std::unique_ptr<TempDir> docs;
    const char* envDocs = std::getenv("HARMOLIN_DOCUMENTS");
    // A temporary folder is used only when neither the options nor the environment names one,
    // which keeps a script's files out of the user's documents. docs is declared outside the app's
    // block, so the folder outlives the app.
    if (opts.documentsDir.empty() && !(envDocs && *envDocs)) {
        docs = std::make_unique<TempDir>();
        if (docs->path.empty()) return failure("harmolin: no temporary documents folder could be made");
        opts.documentsDir = docs->path;
    }
    VirtualClock clock(0);
    AudioEngine::Config cfg;
    cfg.offline = true;
    // The sound is kept only when a sound or video file will need it.
    cfg.keepOutput = !opts.audioOut.empty() || !opts.videoOut.empty();
    AudioEngine engine(cfg);
    RecordingServices services;
    // English unless asked, so that a script's labels read the same on every machine.
    services.language = opts.language.empty() ? "en" : opts.language;
    // opts now borrows these locals. They are declared before the app's block, so the app is gone
    // before they are.
    opts.clock = &clock;
    opts.audio = &engine;
    opts.services = &services;

    ScriptOutcome out;
    {
        Application app(opts);
        std::string why;
        if (!app.start(&why)) return failure("harmolin: " + why);
        services.poster = &app.frames();
        // Nothing sees the frames between screenshots, and `shot` draws its own.
        if (opts.drawOnlyShots) app.frames().setDrawStep([] {});
        services.capture = [r = app.renderer()](const std::string& path) { return r->saveJpeg(path); };

        std::unique_ptr<ScriptRecording> recording;
        if (!opts.videoOut.empty()) {
            recording = ScriptRecording::start(app, opts.videoOut, &why);
            if (!recording) return failure("harmolin: " + opts.videoOut + " cannot be made: " + why);
        }

        ScriptPlayer player(std::move(commands), app, opts.script);
        // Script time counts from here, not from the clock's zero.
        const double start = clock.nowMs();
        // A video plays on the wall clock: while one shows, frames keep to real time, so that
        // a script's waits and shots see it play.
        SteadyClock wall;
        // Negative means no video was showing at the last frame, so the first frame of a video
        // does not wait for an earlier one.
        double lastWall = -1;
        auto keepPace = [&] {
            if (!currentVideoPlayer(app.display())) {
                lastWall = -1;
                return;
            }
            if (lastWall >= 0) {
                double left = lastWall + FrameLoop::kFrameMs - wall.nowMs();
                if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
            }
            lastWall = wall.nowMs();
        };
        for (;;) {
            // The tolerance stops rounding in the summed frame times from costing an extra frame.
            // Steps run only between whole frames, but due times are kept exactly: after a wait of
            // 2.5 frames the next step runs after the third frame, still counted from 2.5.
            double next = player.advance(clock.nowMs() - start, 1e-6);
            if (player.finished() || app.frames().quitRequested()) break;
            while (clock.nowMs() - start < next - 1e-6 && !app.frames().quitRequested()) {
                keepPace();
                // The order matters: the clock moves first, the sound is rendered up to the new
                // time, the app runs its frame at that time, and only then does the recording take
                // the finished frame.
                clock.advance(FrameLoop::kFrameMs);
                engine.renderUntilMs(clock.nowMs());
                app.runFrame();
                if (recording && !recording->frameDone(&why))
                    return failure("harmolin: " + opts.videoOut + " cannot be made: " + why);
            }
        }
        if (player.failed()) out = failure(player.failure());
        // Only a whole run becomes a video.
        if (recording && !out.exitCode && !recording->finish(engine, &why))
            out = failure("harmolin: " + opts.videoOut + " cannot be made: " + why);
        if (!opts.screenshot.empty()) {
            // Taken after a failed line too. A script's own failure is kept as the outcome; a
            // failed screenshot is reported only if nothing went wrong before.
            ServiceResult r = app.saveScreenshot(opts.screenshot);
            if (!r && !out.exitCode) out = failure("harmolin: the screenshot was not written: " + r.reason);
        }
        // The capture function holds the app's renderer, so it must not outlive the app, which
        // ends with this block.
        services.capture = nullptr;
    }
    // Written also after a failed line: what sounded up to it helps to find out why.
    std::string wavWhy;
    // The write stands before the exit code test in the condition, so it is done either way; only
    // its error gives way to an earlier one.
    if (!opts.audioOut.empty() && !engine.writeWav(opts.audioOut, &wavWhy) && !out.exitCode)
        out = failure("harmolin: " + opts.audioOut + " could not be written" + (wavWhy.empty() ? "" : ": " + wavWhy));
    return out;
}

// Plays the script in real time: the app's loop calls the input source, which runs the due steps
// and answers when it wants to be called again. The callback refers to player and start, so both
// must live until run() returns.
ScriptOutcome runInWindow(AppOptions opts, std::vector<ScriptCommand> commands) {
    Application app(opts);
    std::string why;
    if (!app.start(&why)) return failure("harmolin: " + why);
    ScriptPlayer player(std::move(commands), app, opts.script);
    double start = -1;
    app.setInputSource([&](double now) {
        // Set at the first call, so the time taken to open the window is not counted as script
        // time.
        if (start < 0) start = now;
        // Steps within a millisecond of now run now: the event wait has that resolution.
        double next = player.advance(now - start, 1.0);
        // advance() works in time since the start, while the loop is given a time on its own
        // clock.
        if (!player.finished()) return start + next;
        // At its end the script hands the window to the player, unless it said quit.
        if (player.failed() || player.quitAsked()) app.quit();
        return ScriptPlayer::kNever;
    });
    int rc = app.run();
    // A failed line takes precedence over the exit code of the run.
    if (player.failed()) return failure(player.failure());
    return {rc, ""};  // run() has told why it failed
}

}  // namespace

ScriptOutcome runScript(AppOptions opts) {
    std::optional<std::string> text = readWholeFile(opts.script);
    if (!text) return failure("harmolin: the script " + opts.script + " cannot be read");
    ParsedScript parsed = parseScript(*text);
    if (!parsed.ok()) {
        std::string msg;
        // Each bad line is listed on a line of its own, so they can be mended in one go.
        for (const ScriptLineError& e : parsed.errors) msg += describeLine(opts.script, e.line, e.source, e.message) + "\n";
        return failure(msg + "harmolin: nothing was run");
    }
    if (opts.headless) return runHeadless(std::move(opts), std::move(parsed.commands));
    return runInWindow(std::move(opts), std::move(parsed.commands));
}

}  // namespace hm
