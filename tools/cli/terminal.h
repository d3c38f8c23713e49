#pragma once
// Text for a terminal: what a file or a name brings along is shown, never obeyed.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace hm {

// s with backslashes, control characters (C0, DEL, C1) and bytes that are not UTF-8 escaped
// ("\n", "\t", "\r", "\\", else "\xHH" per byte), so it stays on one line and sends no
// terminal codes. Valid UTF-8 text passes unchanged.
std::string printable(std::string_view s);

// A length as hours, minutes and seconds: "1:02:03".
std::string clockText(double ms);

// A one-line progress bar on a terminal, redrawn in place. It appears only once the work has
// taken a couple of seconds, so short work prints nothing; disabled, it never prints.
class ProgressBar {
public:
    // nowSeconds: a monotonic wall clock (the steady clock when empty).
    ProgressBar(std::ostream& out, bool enabled, std::function<double()> nowSeconds = {});
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(double doneMs, double totalMs);
    // Clears the bar's line, if it was shown.
    void finish();
    bool shown() const { return shown_; }

    static constexpr double kDelaySeconds = 2.0;
    static constexpr double kRedrawSeconds = 0.1;
    static constexpr int kWidth = 30;

private:
    std::ostream& out_;
    bool enabled_;
    std::function<double()> now_;
    double start_ = 0, lastDraw_ = -1;
    bool shown_ = false;
};

}  // namespace hm
