#pragma once

#include <QString>

namespace vxsim {

// The firmware version that the sample firmware image names at offset 21.
constexpr const char* kSampleFirmwareVersion = "410.12.3.B41001";

// Writes DIR/UPDATEFILES with sample files of all thirteen categories, each named so that the
// updater's search for its category finds it and no other. False and `error` set on failure.
bool MakeUpdateFiles(const QString& dir, QString* error);

} // namespace vxsim
