/*
 * Flips the switch on a release, then reports the change.
 */
#include "platform/ui/controls/check_box.h"

namespace hm {

void CheckBox::released() {
    setOn(!on_);
    report();
}

}  // namespace hm
