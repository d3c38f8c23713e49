#pragma once
// A Beat Box step cell or run marker, painted by the running clock while the Beat Box shows.
#include <memory>

#include "core/color.h"

namespace hm {
class StepLamp {
public:
    virtual ~StepLamp() = default;
    virtual void setColor(Color c) = 0;
    virtual void setVisible(bool v) = 0;
};
using StepLampPtr = std::shared_ptr<StepLamp>;
}  // namespace hm
