/*
 * Edits one line of UTF-8 text, with caret_ and anchor_ as byte offsets whose span is the
 * selection. Typing, pasting and deleting all pass through edit(), which applies the size limit,
 * redraws and reports; setText() bypasses it and reports nothing. Text still being composed by an
 * input method stays in composition_ and is merged only for display. layout() derives scroll,
 * caret, selection and underline from this state, so it must run after each change to it.
 */
#include "platform/ui/controls/text_field.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/controls/utf8.h"

namespace hm {

const char* textFieldPhaseName(TextFieldEvent::Phase p) {
    switch (p) {
    case TextFieldEvent::Phase::Began: return "began";
    case TextFieldEvent::Phase::Editing: return "editing";
    case TextFieldEvent::Phase::Ended: return "ended";
    case TextFieldEvent::Phase::Submitted: return "submitted";
    }
    return "?";
}

TextField::TextField(TextFieldOptions opts) : opts_(std::move(opts)) {
    setName(opts_.name);
    setPosition(opts_.x, opts_.y);
    setFocusable(true);
    const float w = opts_.width, h = opts_.height;
    Group::setSize(w, h);
    setClipsChildren(true);
    box_ = addRoundedRect(w / 2, h / 2, w, h, 6, opts_.background);
    box_->setStroke(opts_.border, 1.5f);
    box_->setName(opts_.name + ".box");
    // Whatever scrolls with the text sits in this group, so layout() shifts it all with one
    // setX(); the box stays put outside it.
    inner_ = addGroup();
    inner_->setName(opts_.name + ".inner");
    selection_ = inner_->addRect(0, h / 2, 0, opts_.style.size * 1.2f, opts_.selectionColor);
    // Anchored at its left edge, so layout() can place the bar by its start and then set only its
    // width.
    selection_->setAnchor(0, 0.5f);
    selection_->setName(opts_.name + ".selection");
    TextStyle ps = opts_.style;
    ps.color = opts_.placeholderColor;
    ps.wrapWidth = 0;
    placeholder_ = inner_->addText(opts_.placeholder, 0, h / 2, ps);
    placeholder_->setAnchor(0, 0.5f);
    placeholder_->setName(opts_.name + ".placeholder");
    TextStyle ts = opts_.style;
    ts.wrapWidth = 0;
    shown_ = inner_->addText("", 0, h / 2, ts);
    shown_->setAnchor(0, 0.5f);
    shown_->setName(opts_.name + ".text");
    underline_ = inner_->addRect(0, h / 2 + opts_.style.size * 0.6f, 0, 2, opts_.style.color);
    underline_->setAnchor(0, 0.5f);
    underline_->setName(opts_.name + ".composition");
    caretBar_ = inner_->addRect(0, h / 2, 2, opts_.style.size * 1.1f, opts_.caretColor);
    caretBar_->setName(opts_.name + ".caret");
    // Comes last because setText() runs layout(), which touches all the objects created above.
    setText(opts_.text);
}

void TextField::setText(const std::string& text) {
    text_ = std::string(utf8::clip(utf8::cleanLine(text), opts_.maxBytes));
    caret_ = anchor_ = text_.size();
    layout();
}

void TextField::setCaret(size_t byteOffset) { moveCaret(utf8::floorBoundary(text_, byteOffset), false); }

std::string TextField::selectedText() const {
    size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    return text_.substr(a, b - a);
}

void TextField::selectAll() {
    anchor_ = 0;
    caret_ = text_.size();
    layout();
}

// The composition is shown at the caret without being part of text_, so offsets into text_ beyond
// the caret do not fit this string.
std::string TextField::shownText() const {
    if (composition_.empty()) return text_;
    return text_.substr(0, caret_) + composition_ + text_.substr(caret_);
}

bool TextField::caretVisible() const {
    if (!hasKeyFocus() || hasSelection() || !enabled()) return false;
    if (blinkFrom_ < 0) return true;
    // Shown for the first kBlinkMs of each double period and hidden for the second.
    return std::fmod(nowMs_ - blinkFrom_, 2 * kBlinkMs) < kBlinkMs;
}

// The blink starts over, shown, from the next frame.
void TextField::restartBlink() { blinkFrom_ = -1; }

float TextField::widthOf(const std::string& s) const {
    if (s.empty()) return 0;
    if (MediaInfo* m = mediaInfo()) return m->measureText(s, shown_->style()).x;
    // Without a media measure, a rough width per character: 10 characters at size 20 count as 110.
    return 0.55f * opts_.style.size * static_cast<float>(utf8::count(s));
}

void TextField::layout() {
    const std::string shown = shownText();
    shown_->setText(shown);
    placeholder_->setVisible(shown.empty());
    const float h = opts_.height, avail = std::max(1.0f, opts_.width - 2 * opts_.padding);

    // compositionCursor_ counts characters while caret_ counts bytes, hence the conversion.
    const size_t caretAt = caret_ + utf8::offsetOfChar(composition_, static_cast<size_t>(compositionCursor_));
    const float caretX = widthOf(shown.substr(0, caretAt));
    const float total = widthOf(shown);
    // Scrolls only as far as the caret needs. With 180 available and the caret at the end of a 300
    // wide text, scroll_ goes from 0 to 120.
    if (total <= avail) scroll_ = 0;
    else if (caretX - scroll_ > avail) scroll_ = caretX - avail;
    else if (caretX < scroll_) scroll_ = caretX;
    // Pulls the text back after it shrinks: if the total drops from 300 to 220 with 180 available,
    // a scroll of 120 becomes 42 and no large gap stays at the right.
    scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, total - avail + 2));
    inner_->setX(opts_.padding - scroll_);
    caretBar_->setPosition(caretX, h / 2);
    caretBar_->setVisible(caretVisible());

    if (hasSelection() && composition_.empty()) {
        const float x0 = widthOf(text_.substr(0, std::min(anchor_, caret_)));
        const float x1 = widthOf(text_.substr(0, std::max(anchor_, caret_)));
        selection_->setSize(x1 - x0, opts_.style.size * 1.2f);
        selection_->setX(x0);
        selection_->setVisible(true);
    } else {
        selection_->setVisible(false);
    }
    if (!composition_.empty()) {
        const float x0 = widthOf(shown.substr(0, caret_));
        const float x1 = widthOf(shown.substr(0, caret_ + composition_.size()));
        underline_->setSize(x1 - x0, 2);
        underline_->setX(x0);
        underline_->setVisible(true);
    } else {
        underline_->setVisible(false);
    }
    box_->setStroke(hasKeyFocus() ? opts_.focusBorder : opts_.border, hasKeyFocus() ? 2.5f : 1.5f);
}

size_t TextField::offsetAt(float stageX) const {
    // Only x matters, so y is taken from the group's own origin.
    const Point o = inner_->localToStage({0, 0});
    const float x = inner_->stageToLocal({stageX, o.y}).x;
    const size_t n = utf8::count(text_);
    // The first character boundary at or past x, then whichever of it and the one before is nearer.
    size_t lo = 0, hi = n;
    // Binary search works because the width grows with the prefix. With boundaries at 0, 10 and 20
    // and x = 13 it stops at 2; 13 is 3 past the boundary before and 7 short of this one, so the
    // answer steps back to 1. An exact middle stays with the later boundary, and a point past the
    // end gives the end.
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (widthOf(text_.substr(0, utf8::offsetOfChar(text_, mid))) < x) lo = mid + 1;
        else hi = mid;
    }
    if (lo > 0) {
        float after = widthOf(text_.substr(0, utf8::offsetOfChar(text_, lo)));
        float before = widthOf(text_.substr(0, utf8::offsetOfChar(text_, lo - 1)));
        if (x - before < after - x) --lo;
    }
    return utf8::offsetOfChar(text_, lo);
}

void TextField::report(TextFieldEvent::Phase phase) {
    TextFieldEvent ev;
    ev.phase = phase;
    ev.text = text_;
    auto cb = opts_.onEvent;
    if (cb) cb(*this, ev);
}

// Replaces the bytes from..to with s. In "hello", replacing 1 to 3 with "EY" gives "hEYlo",
// reported as start 1 with 2 deleted, and the caret at 3. The offsets must be ordered and lie on
// character boundaries.
void TextField::edit(size_t from, size_t to, const std::string& s) {
    // What the limit leaves once the replaced bytes are gone: 8 bytes with 3 replaced under a
    // limit of 10 leave room for 5. The inner min keeps the unsigned subtraction from wrapping.
    const size_t room = opts_.maxBytes - std::min(opts_.maxBytes, text_.size() - (to - from));
    const std::string add(utf8::clip(s, room));
    // Nothing removed and nothing that fits: no event is sent. Deleting still goes through with an
    // empty add.
    if (from == to && add.empty()) return;
    TextFieldEvent ev;
    ev.phase = TextFieldEvent::Phase::Editing;
    ev.oldText = text_;
    ev.start = from;
    ev.numDeleted = to - from;
    ev.newCharacters = add;
    text_.replace(from, to - from, add);
    caret_ = anchor_ = from + add.size();
    ev.text = text_;
    restartBlink();
    layout();
    // The owner may set another text from inside.
    auto cb = opts_.onEvent;
    if (cb) cb(*this, ev);
}

void TextField::insert(const std::string& s) {
    edit(std::min(anchor_, caret_), std::max(anchor_, caret_), utf8::cleanLine(s));
}

void TextField::deleteBack(bool word) {
    if (hasSelection()) return edit(std::min(anchor_, caret_), std::max(anchor_, caret_), "");
    if (caret_ == 0) return;
    edit(word ? utf8::prevWord(text_, caret_) : utf8::prev(text_, caret_), caret_, "");
}

void TextField::deleteForward(bool word) {
    if (hasSelection()) return edit(std::min(anchor_, caret_), std::max(anchor_, caret_), "");
    if (caret_ >= text_.size()) return;
    edit(caret_, word ? utf8::nextWord(text_, caret_) : utf8::next(text_, caret_), "");
}

void TextField::moveCaret(size_t to, bool select) {
    caret_ = std::min(to, text_.size());
    // When selecting, anchor_ stays behind and the span between the two becomes the selection.
    if (!select) anchor_ = caret_;
    restartBlink();
    layout();
}

void TextField::copy(bool cut) {
    if (!hasSelection()) return;
    if (Display* d = display()) d->setClipboardText(selectedText());
    // With a selection present deleteBack() removes just that, and the owner hears of the cut as
    // an ordinary edit.
    if (cut) deleteBack(false);
}

void TextField::paste() {
    Display* d = display();
    if (!d) return;
    std::string t = d->clipboardText();
    // Goes through insert(), so pasted text replaces the selection and meets the same cleaning and
    // size limit as typing.
    if (!t.empty()) insert(t);
}

void TextField::submit() { report(TextFieldEvent::Phase::Submitted); }

bool TextField::handleKey(const KeyEvent& e) {
    if (!enabled()) return false;
    // Left unhandled, so Tab can act outside the field.
    if (keyIs(e, "Tab")) return false;
    const bool ctrl = (e.mods & (kModCtrl | kModGui)) != 0, shift = (e.mods & kModShift) != 0;
    // Shortcuts the field does not know go on to the screen (Ctrl+Alt is AltGr: typing).
    const bool shortcut = ctrl && !(e.mods & kModAlt);
    if (!e.down) return !shortcut;
    // While an input method composes, the keys are its own.
    if (!composition_.empty()) return true;
    const size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    if (keyIs(e, "Return") || keyIs(e, "Keypad Enter")) {
        if (!e.repeat) submit();
    } else if (keyIs(e, "Escape")) {
        blur();
    } else if (keyIs(e, "Left")) {
        // A plain Left or Right with a selection collapses it to that side instead of moving one
        // character: with 1 to 4 selected, Left goes to 1 and Right to 4. Shift moves caret_
        // alone, and Ctrl goes by words.
        moveCaret(ctrl ? utf8::prevWord(text_, caret_) : (!shift && a != b) ? a : utf8::prev(text_, caret_), shift);
    } else if (keyIs(e, "Right")) {
        moveCaret(ctrl ? utf8::nextWord(text_, caret_) : (!shift && a != b) ? b : utf8::next(text_, caret_), shift);
    } else if (keyIs(e, "Home") || keyIs(e, "Up")) {
        moveCaret(0, shift);
    } else if (keyIs(e, "End") || keyIs(e, "Down")) {
        moveCaret(text_.size(), shift);
    } else if (keyIs(e, "Backspace")) {
        deleteBack(ctrl);
    } else if (keyIs(e, "Delete")) {
        if (shift) copy(true);
        else deleteForward(ctrl);
    } else if (keyIs(e, "Insert")) {
        if (shift) paste();
        else if (ctrl) copy(false);
    } else if (ctrl && keyIs(e, "A")) {
        selectAll();
    } else if (ctrl && keyIs(e, "C")) {
        copy(false);
    } else if (ctrl && keyIs(e, "X")) {
        copy(true);
    } else if (ctrl && keyIs(e, "V")) {
        paste();
    } else {
        // Printable keys arrive as typed text too; nothing beneath should act on them.
        return !shortcut;
    }
    return true;
}

bool TextField::handleText(const TextEvent& e) {
    if (!enabled()) return false;
    if (e.kind == TextEvent::Kind::Composition) {
        std::string c = utf8::cleanLine(e.text);
        // Composed text replaces the selection, which must be gone before caret_ can mark where
        // the composition goes. An empty composition leaves the selection alone.
        if (!c.empty() && hasSelection()) deleteBack(false);
        composition_ = std::move(c);
        compositionCursor_ = std::clamp(e.cursor, 0, static_cast<int>(utf8::count(composition_)));
        restartBlink();
        layout();
        return true;
    }
    // Cleared before the insert, or the layout inside edit() would show the finished text and its
    // composition together.
    composition_.clear();
    compositionCursor_ = 0;
    insert(e.text);
    // edit() returns without a layout when nothing was added, and the cleared composition still
    // has to leave the screen.
    layout();
    return true;
}

void TextField::pressBegan(const TouchEvent& e) {
    caret_ = anchor_ = offsetAt(e.x);
    restartBlink();
    layout();
}

void TextField::pressMoved(const TouchEvent& e, bool) {
    // anchor_ stays where the press began, so dragging selects.
    caret_ = offsetAt(e.x);
    layout();
}

void TextField::focusChanged(bool focused) {
    if (!focused) {
        // Unfinished composition is dropped, not inserted, and the selection collapses to the
        // caret.
        composition_.clear();
        compositionCursor_ = 0;
        anchor_ = caret_;
    }
    restartBlink();
    layout();
    report(focused ? TextFieldEvent::Phase::Began : TextFieldEvent::Phase::Ended);
}

void TextField::advance(double nowMs) {
    Control::advance(nowMs);
    nowMs_ = nowMs;
    // restartBlink() leaves -1 behind; the first frame after it becomes the start of the new
    // blink. Both times must be set before caretVisible() compares them.
    if (blinkFrom_ < 0) blinkFrom_ = nowMs;
    const bool v = caretVisible();
    if (caretBar_->visible() != v) caretBar_->setVisible(v);
}

}  // namespace hm
