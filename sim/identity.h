#pragma once

#include <QByteArray>

namespace vxsim {

// The identity text runs from "VX": model to position 7, the firmware version's four dotted
// parts from there, the camera-head code at position 34.
constexpr int kVersionPosition = 7;
constexpr int kCameraCodePosition = 34;

// The four-part version at position 7; its fourth part ends at its last letter or digit.
QByteArray IdentityVersion(const QByteArray& identity);
// The identity with a new version. A version of one part replaces part 1 only. The camera-head
// code keeps its position.
QByteArray WithVersion(const QByteArray& identity, const QByteArray& version);
// The identity with another camera-head code at position 34.
QByteArray WithCameraCode(const QByteArray& identity, const QByteArray& code);

} // namespace vxsim
