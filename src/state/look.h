/*
 * Supplies the starting values for language, fonts, colours and button images. The struct has no
 * methods and enforces nothing itself, so code that sets a field has to keep it valid. Normal and
 * pressed faces are separate neighbouring fields, and a new look needs both of a pair changed.
 */
#pragma once
// myapp's slice for the platform, the language and the look of every screen.
#include <string>

#include "state/colors.h"
#include "core/version.h"

namespace hm {

struct LookState {
    // checkInvariants accepts only "en" and "it" here; chooseLanguage turns any other locale code,
    // such as "de", into "en".
    std::string language = "en";
    std::string device;
    std::string platformName;
    std::string fontName = "Digitalism";
    std::string fontSymb = "LL_Record";
    double version = kVersionNumber;
    Color labelColorNormal{1, 1, 1, 1}, labelColorPressed{0, 0, 0, 1};    // labelColorTable
    // Both faces are white, so a label using this pair keeps its colour while pressed, unlike the
    // pair above, which goes from white to black.
    Color labelColor2Normal{1, 1, 1, 1}, labelColor2Pressed{1, 1, 1, 1};  // labelColorTable2
    Color pickerColor = kGold;
    std::string appStore = "google";

    // Button and icon images ("def" = normal face, "over" = pressed face)
    std::string defButtonFileName = "widget_ios/button/blackLarge/default.png";
    std::string overButtonFileName = "widget_ios/button/blackLarge/over.png";
    std::string defButtonRedFileName = "widget_ios/button/redLarge/default.png";
    std::string overButtonRedFileName = "widget_ios/button/redLarge/over.png";
    std::string defRepeatBtnIcon = "widget_ios/button/HLLarge/default.png";
    std::string overRepeatBtnIcon = "widget_ios/button/HLLarge/over.png";
    std::string defMetroBtnIcon = "widget_ios/button/HLLarge/defMetro.png";
    std::string overMetroBtnIcon = "widget_ios/button/HLLarge/overMetro.png";
    std::string defMetroSetIcon = "widget_ios/button/HLLarge/defMetroSet.png";
    std::string overMetroSetIcon = "widget_ios/button/HLLarge/overMetroSet.png";
    std::string defBBPlayOnOff = "widget_ios/button/HLLarge/defBBOnOff.png";
    std::string overBBPlayOnOff = "widget_ios/button/HLLarge/overBBOnOff.png";
    std::string defPlayBtn = "widget_ios/button/blackLargeGreen/default.png";
    std::string overPlayBtn = "widget_ios/button/blackLargeGreen/over.png";
    std::string fbDef = "images/fb_default.png", fbOver = "images/fb_over.png";
    std::string twDef = "images/tw_default.png", twOver = "images/tw_over.png";
};

}  // namespace hm
