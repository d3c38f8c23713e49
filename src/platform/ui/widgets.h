#pragma once
// The controls the first screens use, in one include: buttons, the picker wheel and the
// in-app alert. Each is a Group, so it is added like any object:
//   auto* b = view.add<Button>(ButtonOptions{...});
// The whole toolkit lives in platform/ui/controls/, one control per file.
#include "platform/ui/controls/alert.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/picker_wheel.h"
