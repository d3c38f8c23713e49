#include "sequencer/player.h"

#include "sequencer/recorder.h"

namespace hm {

namespace {

// Events that neither sound nor stop the cursor: what a file of another program carries
// between its notes (a program change, a text). The end marker stops the cursor.
bool passable(const ScoreEvent& e) {
    return e.kind != EventKind::Note && e.kind != EventKind::EndMarker;
}

}  // namespace

void ScorePlayer::playTick(const Score& score, int64_t t, double dueMs) {
    const auto& ev = score.events;
    while (cursor_ < ev.size() && passable(ev[cursor_]) && ev[cursor_].tick <= t) ++cursor_;
    if (cursor_ < ev.size() && ev[cursor_].kind == EventKind::Note && ev[cursor_].tick <= t) {
        release();
        const size_t first = sounding_.size();
        bool leadOff = false;
        while (cursor_ < ev.size() && ev[cursor_].tick <= t &&
               (ev[cursor_].kind == EventKind::Note || passable(ev[cursor_]))) {
            const ScoreEvent& e = ev[cursor_++];
            if (e.kind != EventKind::Note) continue;
            // Only the group's first note is lit in the touch colour, and only when it is a bar.
            if (onKeyboard(e.pitch)) sounding_.push_back({e.pitch - 52, e.end()});
            else if (sounding_.size() == first) leadOff = true;
        }
        if (kb_ && sounding_.size() > first) {
            std::vector<int> bars;
            for (size_t i = first; i < sounding_.size(); ++i) bars.push_back(sounding_[i].pos);
            SoundCue cue;
            cue.origin = NoteOrigin::Score;
            cue.dueMs = dueMs;
            kb_->soundBars(bars, cue);
            for (size_t i = first; i < sounding_.size(); ++i)
                kb_->lightBar(sounding_[i].pos, i == first && !leadOff ? kTouchColor : kGold);
        }
    }
    if (!sounding_.empty() && sounding_.front().offLen <= t) release();
}

void ScorePlayer::release() {
    if (kb_)
        for (const Sounding& s : sounding_) kb_->unlightBar(s.pos);
    sounding_.clear();
}

void ScorePlayer::rewind(const Score& score) { cursor_ = score.firstNoteIndex(); }

}  // namespace hm
