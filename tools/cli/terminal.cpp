/*
 * Escapes text for a single terminal line, formats lengths of time and draws a progress bar in
 * place. printable() walks its input and hands bytes from 0x80 up to utf8Length(); what that
 * rejects goes to hexByte(). ProgressBar takes its start time on construction, and update() and
 * finish() share shown_ to know whether a line needs clearing.
 */
#include "terminal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace hm {

namespace {

void hexByte(std::string& out, unsigned char c) {
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
}

// Length of the well-formed UTF-8 sequence at s[i] (2 to 4), or 0.
size_t utf8Length(std::string_view s, size_t i, char32_t& cp) {
    // No bounds check here: the caller keeps i below s.size(), and later bytes are read only after
    // the length test.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    size_t n = 0;
    // This range narrows for the second byte alone; later ones use the full 0x80 to 0xBF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;       // overlong
        if (c == 0xED) hi = 0x9F;       // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;       // overlong
        if (c == 0xF4) hi = 0x8F;       // above U+10FFFF
    } else
        return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char t = b(k);
        if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
        cp = (cp << 6) | (t & 0x3F);
    }
    return n;
}

}  // namespace

std::string clockText(double ms) {
    // Rounding before the split lets seconds carry: 59600 ms becomes 0:01:00. Negative lengths
    // show as zero.
    const long long s = std::max(0LL, static_cast<long long>(std::llround(ms / 1000)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

std::string printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7F) hexByte(out, c);
        else if (c < 0x80) out += static_cast<char>(c);
        else {
            char32_t cp = 0;
            const size_t n = utf8Length(s, i, cp);
            if (n == 0) {
                // Only this byte is consumed, so the next is examined afresh: E2 41 becomes \xe2A.
                hexByte(out, c);
            } else {
                // C1 controls: some terminals take U+009B as the start of an escape sequence.
                const bool control = cp >= 0x80 && cp <= 0x9F;
                for (size_t k = 0; k < n; ++k) {
                    if (control) hexByte(out, static_cast<unsigned char>(s[i + k]));
                    else out += s[i + k];
                }
                i += n;
                // i is already past the whole sequence; the shared increment would skip a byte.
                continue;
            }
        }
        ++i;
    }
    return out;
}

ProgressBar::ProgressBar(std::ostream& out, bool enabled, std::function<double()> nowSeconds)
    : out_(out), enabled_(enabled), now_(std::move(nowSeconds)) {
    if (!now_)
        now_ = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    start_ = now_();
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(double doneMs, double totalMs) {
    if (!enabled_) return;
    const double t = now_();
    if (t - start_ < kDelaySeconds) return;
    // Testing shown_ first exempts the first drawing from the redraw interval.
    if (shown_ && t - lastDraw_ < kRedrawSeconds) return;
    const double f = totalMs > 0 ? std::clamp(doneMs / totalMs, 0.0, 1.0) : 0.0;
    // Truncation keeps the bar short of full until f is 1: 0.99 gives 29 of 30.
    const int filled = static_cast<int>(f * kWidth);
    // The carriage return overwrites the old line, and the closing erase code removes any longer
    // remainder.
    out_ << "\r[" << std::string(static_cast<size_t>(filled), '#')
         << std::string(static_cast<size_t>(kWidth - filled), '.') << "] " << static_cast<int>(f * 100) << "%  "
         << clockText(doneMs) << " of " << clockText(totalMs) << "\x1b[K" << std::flush;
    shown_ = true;
    lastDraw_ = t;
}

void ProgressBar::finish() {
    if (!shown_) return;
    out_ << "\r\x1b[K" << std::flush;
    shown_ = false;
}

}  // namespace hm
