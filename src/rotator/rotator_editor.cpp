/*
 * Holds the state behind editing a Rotator preset and previewing it by touch. The nine numbers in
 * values_ are the parallel interval at 0, voice 1's four steps at 1 to 4 and voice 2's at 5 to 8.
 * Edits flow from values_ into the working preset, while a change of selection flows back through
 * fromWorkingPreset. Edits, mutes and selection moves set rotorCnt to 0, so the next chord starts
 * at step 1.
 */
#include "rotator/rotator_editor.h"

#include <algorithm>

#include "rotator/generator.h"

namespace hm {

std::string intervalText(int semitones) {
    return semitones > 0 ? "+" + std::to_string(semitones) : std::to_string(semitones);
}

RotatorEditor::RotatorEditor(RotatorState& app) : app_(app) { open(); }

void RotatorEditor::fromWorkingPreset() {
    const PresetBody& p = app_.rotCurrentPreset;
    values_[0] = p.parallel;
    for (size_t s = 0; s < 4; ++s) {
        values_[1 + s] = p.voice1[s];
        values_[5 + s] = p.voice2[s];
    }
    previewParallel_ = p.parallel;
    preview1_ = p.voice1;
    preview2_ = p.voice2;
}

void RotatorEditor::open() {
    fromWorkingPreset();
    deleteShown_ = !app_.isFactory;
    previewing_ = false;
}

void RotatorEditor::shown() { app_.rotorCnt = 0; }

RotatorEditor::Voice RotatorEditor::voiceOf(int index) {
    return index <= 0 ? Voice::Parallel : index <= 4 ? Voice::One : Voice::Two;
}

void RotatorEditor::nudge(int index, int delta) {
    if (index < 0 || index >= kValues) return;
    int& v = values_[static_cast<size_t>(index)];
    // Only the sign of delta counts: +5 still moves the value by 1. At a limit the value stays
    // put, but the rotor is reset all the same.
    if ((delta > 0 && v < kMax) || (delta < 0 && v > kMin)) v += delta > 0 ? 1 : -1;
    PresetBody body;
    body.parallel = values_[0];
    for (size_t s = 0; s < 4; ++s) {
        body.voice1[s] = values_[1 + s];
        body.voice2[s] = values_[5 + s];
    }
    app_.rotCurrentPreset = body;
    // previewParallel_ is left alone here; beginPreview takes it from values_[0] when the next
    // preview starts.
    preview1_ = body.voice1;
    preview2_ = body.voice2;
    app_.rotorCnt = 0;
}

bool RotatorEditor::muted(Voice v) const {
    switch (v) {
    case Voice::Parallel: return !app_.playPar;
    case Voice::One: return !app_.playIntv1;
    case Voice::Two: return !app_.playIntv2;
    }
    return false;
}

void RotatorEditor::setMuted(Voice v, bool m) {
    switch (v) {
    case Voice::Parallel: app_.playPar = !m; break;
    case Voice::One: app_.playIntv1 = !m; break;
    case Voice::Two: app_.playIntv2 = !m; break;
    }
    app_.rotorCnt = 0;
}

void RotatorEditor::chooseMode(bool factory) {
    switchMode(app_, factory);
    fromWorkingPreset();
    deleteShown_ = !factory;
    app_.rotorCnt = 0;
}

void RotatorEditor::stepPreset(int delta) {
    app_.rotorCnt = 0;
    // The hm:: prefix is needed because the member of the same name hides the free function.
    hm::stepPreset(app_, delta);
    fromWorkingPreset();
}

bool RotatorEditor::answer(const PresetAlert& alert, const std::string& button) {
    // A refused or declined alert returns before the reload, so the numbers on display stay as
    // they were.
    if (!applyAlertChoice(app_, alert, button)) return false;
    fromWorkingPreset();
    deleteShown_ = !app_.isFactory && app_.userPresets.size() > 1;
    return true;
}

RotatorEditor::PreviewStep RotatorEditor::beginPreview() {
    previewParallel_ = values_[0];
    PreviewStep out;
    // The step must advance before play, since the generator reads rotorCnt. At step 3, s is 2 and
    // the entries looked at are 0, 3 and 7.
    out.step = advanceRotor(app_);
    const size_t s = static_cast<size_t>(out.step - 1);
    // Mutes leave the colouring alone: the display shows what the step holds.
    out.lit[0] = values_[0] != 0;
    out.lit[1 + s] = preview1_[s] != 0;
    out.lit[5 + s] = preview2_[s] != 0;
    previewing_ = true;
    play(TouchPhase::Began);
    return out;
}

void RotatorEditor::continuePreview(TouchPhase phase) {
    if (!previewing_) return;
    // The flag drops before the release is passed on, so a second Ended or Cancelled is ignored
    // until another preview begins.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) previewing_ = false;
    play(phase);
}

void RotatorEditor::play(TouchPhase phase) {
    // Whatever keyboard scene lies beneath installed its own generator; without one the
    // preview is silent.
    if (app_.playRotor) app_.playRotor(kPreviewBar, previewParallel_, preview1_, preview2_, phase, false);
}

}  // namespace hm
