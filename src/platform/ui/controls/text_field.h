#pragma once
// A single-line text field. It reports four phases:
//   began      it took the key focus (a press on it, or focus())
//   editing    its text changed by typing, deleting, cutting or pasting; the event carries the
//              new and the old text, and the owner may set another text back at once
//   ended      it lost the key focus without a submit (a press elsewhere, Escape, blur())
//   submitted  Return; the field keeps the focus, the owner decides what follows
// Text is UTF-8 throughout; the caret and the selection move by whole characters. An input
// method's composition shows at the caret, underlined, and is not part of the text until it
// is committed. Keys: Left/Right (Ctrl: by word, Shift: select), Home/End, Backspace/Delete
// (Ctrl: a word), Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V (also Shift+Insert), Return, Escape. A
// press places the caret; a drag selects.
#include <functional>
#include <string>

#include "platform/ui/controls/control.h"

namespace hm {

class TextField;

struct TextFieldEvent {
    enum class Phase { Began, Editing, Ended, Submitted } phase;
    std::string text;          // the field's text
    // Editing only: what changed.
    std::string oldText;
    size_t start = 0;          // byte offset of the change
    size_t numDeleted = 0;     // bytes removed there
    std::string newCharacters;
};
const char* textFieldPhaseName(TextFieldEvent::Phase p);  // "began", "editing", "ended", "submitted"

struct TextFieldOptions {
    std::string name;
    float x = 0, y = 0;  // centre
    float width = 400, height = 40;
    std::string text, placeholder;
    TextStyle style{"system", 24, Color{0, 0, 0, 1}, TextAlign::Left, 0};
    Color background{1, 1, 1, 1};
    Color border{0.6f, 0.6f, 0.6f, 1}, focusBorder{0.2f, 0.45f, 0.95f, 1};
    Color placeholderColor{0.6f, 0.6f, 0.6f, 1};
    Color selectionColor{0.6f, 0.78f, 1, 1};
    Color caretColor{0, 0, 0, 1};
    float padding = 8;
    size_t maxBytes = 4096;  // a sanity cap on what typing and pasting can put in
    std::function<void(TextField&, const TextFieldEvent&)> onEvent;
};

class TextField : public Control {
public:
    static constexpr double kBlinkMs = 530;

    explicit TextField(TextFieldOptions opts);

    const std::string& text() const { return text_; }
    // Replaces the text (cleaned and capped), the caret at its end; reports nothing.
    void setText(const std::string& text);
    size_t caret() const { return caret_; }  // byte offset
    void setCaret(size_t byteOffset);
    bool hasSelection() const { return anchor_ != caret_; }
    std::string selectedText() const;
    void selectAll();
    const std::string& composition() const { return composition_; }
    // What the field shows: the text with the composition at the caret.
    std::string shownText() const;
    bool caretVisible() const;
    // As Return does.
    void submit();

    bool acceptsTextInput() const override { return enabled(); }
    bool handleKey(const KeyEvent& e) override;
    bool handleText(const TextEvent& e) override;
    void advance(double nowMs) override;

protected:
    void pressBegan(const TouchEvent& e) override;
    void pressMoved(const TouchEvent& e, bool inside) override;
    void focusChanged(bool focused) override;
    bool yieldsDrags() const override { return false; }

private:
    // Replaces the bytes [from, to) with s and reports the change.
    void edit(size_t from, size_t to, const std::string& s);
    void insert(const std::string& s);
    void deleteBack(bool word);
    void deleteForward(bool word);
    void moveCaret(size_t to, bool select);
    void copy(bool cut);
    void paste();
    void report(TextFieldEvent::Phase phase);
    void layout();
    float widthOf(const std::string& s) const;
    size_t offsetAt(float stageX) const;
    void restartBlink();
    TextFieldOptions opts_;
    std::string text_, composition_;
    int compositionCursor_ = 0;  // characters into the composition
    size_t caret_ = 0, anchor_ = 0;
    float scroll_ = 0;
    double blinkFrom_ = -1, nowMs_ = 0;
    RoundedRect* box_ = nullptr;
    Group* inner_ = nullptr;
    Rect* selection_ = nullptr;
    Text* shown_ = nullptr;
    Text* placeholder_ = nullptr;
    Rect* underline_ = nullptr;
    Rect* caretBar_ = nullptr;
};

}  // namespace hm
