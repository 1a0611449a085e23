#pragma once

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <memory>
#include <string>

namespace fwtest {

// A message bus of the test's own, made the process's system bus before anything connects to
// it: a real firewalld on the machine is never reached.
class PrivateSystemBus {
public:
    PrivateSystemBus();
    // Empty when the bus runs, otherwise why it does not.
    const std::string& Error() const { return error_; }

    // Runs the stand-in firewalld with `arguments` until the next call or the end of the bus;
    // returns once it answers on the bus, false when it does not within 10 s.
    bool StartFirewalld(const std::vector<std::string>& arguments);
    void StopFirewalld();

private:
    vxtest::ScratchDir scratch_;
    std::unique_ptr<vxtest::ChildProcess> daemon_;
    std::unique_ptr<vxtest::ChildProcess> firewalld_;
    std::string error_;
};

} // namespace fwtest
