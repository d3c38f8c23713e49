#pragma once
// Scripts of input run against the application: `harmolin --script FILE`.
//
// One command a line; `#` starts a comment; coordinates are logical units:
//   wait MS                   let MS milliseconds pass
//   pause MS                  headless: let MS milliseconds of real time pass with no frame,
//                             for work the app does in the background; in a window, as wait
//   down|move|up|tap TARGET   TARGET: X Y, "LABEL" (the visible control or text showing
//                             exactly LABEL) or NAME (the named display object)
//   drag FROM TO MS           press at FROM, move to TO in per-frame steps over MS, let go
//   key KEY                   press and release a key (SDL's names: Return, Escape, space, a)
//   type TEXT                 the rest of the line, typed into the focused field (UTF-8)
//   shot FILE.png             a screenshot
//   layout FILE.json          where the named objects and the texts on the screen are
//   expect "TEXT"             some visible text shows exactly TEXT
//   expect NAME "TEXT"        the named text (or control's label) shows exactly TEXT
//   expect [NAME] like "PAT"  as expect, PAT with "*" standing for any text ("Ready to Play: *")
//   await [NAME] [like] "TEXT" MS  as expect, but first lets frames run until the screen
//                             shows it, for at most MS milliseconds (headless in real time as
//                             well, so that work done in the background can end)
//   caption "TEXT" | caption  a caption banner along the bottom of the screen; alone, none
//   mark TARGET "LABEL" | mark  a round mark with LABEL on TARGET; alone, every mark goes
//   quit                      end the run here
//
// The whole script is parsed before anything runs. Headless, time is the virtual clock's and
// each frame lasts 1000/60 ms; in a window, the same steps happen in real time while the
// frame loop runs as usual.
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "platform/ui/display.h"

namespace hm {

// Where a touch goes.
struct ScriptTarget {
    enum class Kind { Point, Label, Name };
    Kind kind = Kind::Point;
    float x = 0, y = 0;  // Point
    std::string text;    // Label: the text shown; Name: the object's name
    bool operator==(const ScriptTarget&) const = default;
};

enum class ScriptOp { Wait, Pause, Down, Move, Up, Tap, Drag, Key, Type, Shot, Layout, Expect, Await, Quit, Caption, Mark };

struct ScriptCommand {
    ScriptOp op = ScriptOp::Wait;
    int line = 0;        // 1-based line number in the script
    std::string source;  // the line as written (without its line end), for messages
    double ms = 0;       // wait, pause, drag; await: the longest it waits
    ScriptTarget at;     // down, move, up, tap; where a drag starts
    ScriptTarget to;     // where a drag ends
    std::string name;    // expect, await NAME "TEXT": the object (empty for expect "TEXT")
    bool like = false;   // expect, await: the text is a pattern, "*" for any text
    std::string text;    // key: SDL's name of the key; type: the text; shot, layout: the file;
                         // expect: the text looked for; caption, mark: the words (empty: clear)
};

struct ScriptLineError {
    int line = 0;
    std::string source;
    std::string message;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::vector<ScriptLineError> errors;  // every bad line, in order
    bool ok() const { return errors.empty(); }
};

// The longest wait or drag a script may ask for, and the longest pause.
constexpr double kScriptMaxMs = 3600.0 * 1000;
constexpr double kScriptMaxPauseMs = 60.0 * 1000;

ParsedScript parseScript(std::string_view text);

// "FILE:LINE: SOURCE: MESSAGE" (the source is left out when the line is empty).
std::string describeLine(const std::string& file, int line, const std::string& source, const std::string& message);

// Where a target lies on the screen now, in stage coordinates.
struct TargetPoint {
    bool ok = false;
    Point at;
    std::string error;  // why there is no point
};
// A label is looked up among the visible texts that a touch at their centre would reach
// (not beneath a modal popup or overlay); a control's label stands for the control.
TargetPoint locateTarget(Display& display, const ScriptTarget& target);

// Where things are on the screen, as JSON, for pictures made from screenshots (the help
// pages' callouts): {"width": W, "height": H, "objects": {NAME: [x0, y0, x1, y1], ...},
// "texts": {TEXT: [x0, y0, x1, y1], ...}} in logical units. Objects are the named ones that can
// be seen; texts are the visible texts by what they show, a control's label standing for its
// control. The first (topmost) of equal names or texts is kept.
std::string screenLayout(Display& display);

// Empty when the screen shows what `expect` asks for; otherwise what it shows instead. With
// `like`, text is a pattern in which "*" stands for any text (none included).
std::string checkExpect(Display& display, const std::string& name, const std::string& text, bool like = false);
// Whether text matches pattern, "*" standing for any run of characters.
bool matchesPattern(const std::string& text, const std::string& pattern);

// Plays a parsed script against a started application, step by step on a timeline that
// starts at 0: a caller (the headless loop or the real-time input source) asks it to run
// every step due by a time and is told when the next one is due.
class ScriptPlayer {
public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    ScriptPlayer(std::vector<ScriptCommand> commands, Application& app, std::string fileName);

    // Runs every step due at or before elapsedMs + toleranceMs; returns the time of the next
    // step, or kNever once the script has ended (at its end, a quit or a failure).
    double advance(double elapsedMs, double toleranceMs);

    bool finished() const { return done_; }
    bool failed() const { return !failure_.empty(); }
    bool quitAsked() const { return quit_; }
    // Why the script stopped early, naming the file and the line.
    const std::string& failure() const { return failure_; }

private:
    double runStep();  // the current step; returns how long after it the next one is due
    void next();       // on to the next command
    bool resolve(const ScriptTarget& t, Point* out);
    void touch(TouchPhase phase, Point p);
    void key(bool down);
    void fail(const std::string& why);

    std::vector<ScriptCommand> commands_;
    Application& app_;
    std::string file_;
    size_t index_ = 0;
    int part_ = 0;      // the step within a tap, drag or key
    int dragSteps_ = 0;
    Point from_, to_;
    double due_ = 0;
    double awaitStartMs_ = 0;        // await: the script's time it began
    double awaitStartWallMs_ = 0;    // and the wall clock's
    bool done_ = false, quit_ = false;
    std::string failure_;
};

struct ScriptOutcome {
    int exitCode = 0;
    std::string message;  // what went wrong, for the console; empty on success
};

// Runs opts.script: headless (opts.headless: virtual clock, offline engine, services that
// reach nothing outside, a temporary documents folder unless one is given; the engine's
// output goes to opts.audioOut when set, and the run is recorded as an MP4 to opts.videoOut
// when set) or in a window in real time.
ScriptOutcome runScript(AppOptions opts);

}  // namespace hm
