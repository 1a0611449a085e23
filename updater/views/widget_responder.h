#pragma once

#include "platform/vcl/message_box.h"

namespace vxfarsend {

// Shows each box as a modal Qt message box with the icon and buttons its flags ask for.
class WidgetResponder : public vcl::MessageBoxResponder {
public:
    int Answer(const vcl::MessageBoxRequest& box) override;
};

} // namespace vxfarsend
