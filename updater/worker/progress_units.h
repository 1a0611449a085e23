#pragma once

namespace vxfarsend {

// Progress-bar units the window reserves at the start of a run for the steps the worker takes at
// its close.
inline constexpr int kDefaultSettingUnits = 30;
inline constexpr int kLogDeletionUnits = 5;

} // namespace vxfarsend
