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
        bool first = true;
        while (cursor_ < ev.size() && ev[cursor_].tick <= t &&
               (ev[cursor_].kind == EventKind::Note || passable(ev[cursor_]))) {
            const ScoreEvent& e = ev[cursor_++];
            if (e.kind != EventKind::Note) continue;
            const bool isFirst = first;
            first = false;
            if (!onKeyboard(e.pitch)) continue;
            const int pos = e.pitch - 52;
            if (kb_) {
                kb_->playBar(pos, dueMs);
                kb_->light(pos, isFirst ? kTouchColor : kGold);
            }
            sounding_.push_back({pos, e.end()});
        }
    }
    if (!sounding_.empty() && sounding_.front().offLen <= t) release();
}

void ScorePlayer::release() {
    if (kb_)
        for (const Sounding& s : sounding_) kb_->unlight(s.pos);
    sounding_.clear();
}

void ScorePlayer::rewind(const Score& score) { cursor_ = score.firstNoteIndex(); }

}  // namespace hm
