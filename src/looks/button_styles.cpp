/*
 * Builds the set of button styles from a look's face files and label colours. buttonStyles picks
 * the pair of faces and the pair of colours for each style, and faces fills in the ButtonStyle,
 * giving every one the same cap inset.
 */
#include "looks/button_styles.h"

namespace hm {

namespace {
constexpr float kLabelSize = 24;

ButtonStyle faces(const std::string& normal, const std::string& pressed, Color label, Color labelPressed,
                  float size = kLabelSize) {
    ButtonStyle s;
    s.defaultFile = normal;
    s.overFile = pressed;
    s.labelDefault = label;
    s.labelOver = labelPressed;
    s.fontSize = size;
    s.faceCapInset = kLargeFaceCorner;
    return s;
}
}  // namespace

ButtonStyles buttonStyles(const LookState& look) {
    const Color white{1, 1, 1, 1};
    ButtonStyles st;
    st.black = faces(look.defButtonFileName, look.overButtonFileName, look.labelColorNormal, look.labelColorPressed);
    st.blackRed = faces(look.defButtonFileName, look.defButtonRedFileName, look.labelColorNormal, look.labelColorPressed);
    // White is fixed here, so the Back label keeps its colour whatever label colours the look
    // carries.
    st.back = faces(look.defButtonFileName, look.defButtonRedFileName, white, white);
    st.red = faces(look.defButtonRedFileName, look.overButtonRedFileName, look.labelColorNormal, look.labelColorPressed);
    // The 28 replaces the default kLabelSize of 24.
    st.redTopic = faces(look.defButtonRedFileName, look.overButtonRedFileName, look.labelColor2Normal,
                        look.labelColor2Pressed, 28);
    st.green = faces(look.defPlayBtn, look.overPlayBtn, look.labelColorNormal, look.labelColorPressed);
    return st;
}

}  // namespace hm
