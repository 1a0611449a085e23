#pragma once

#include "platform/vcl/thread.h"

class TVXFarsend;

// One update run against the device; created suspended by the main window's Update command,
// freed when Execute returns.
class UpdateFiles : public vcl::TThread {
public:
    explicit UpdateFiles(TVXFarsend& form);

protected:
    void Execute() override;

private:
    TVXFarsend& form_;
};
