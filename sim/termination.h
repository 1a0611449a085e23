#pragma once

namespace vxsim {

// Makes SIGTERM and SIGINT end the event loop, so that the device shuts down in order.
void QuitEventLoopOnTermination();

} // namespace vxsim
