/*
 * Reads and rewrites the fixed-position fields of the device identity text: the dotted firmware
 * version from kVersionPosition and the camera-head code at kCameraCodePosition.
 */
#include "sim/identity.h"

namespace vxsim {

namespace {

bool IsAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

QByteArray IdentityVersion(const QByteArray& identity) {
    int end = kVersionPosition;
    int dots = 0;
    while (end < identity.size()) {
        const char c = identity[end];
        if (c == '.' && dots < 3) {
            ++dots;
        } else if (!IsAlphanumeric(c) || (dots == 3 && c == '.')) {
            break;
        }
        ++end;
    }
    return identity.mid(kVersionPosition, end - kVersionPosition);
}

QByteArray WithVersion(const QByteArray& identity, const QByteArray& version) {
    const QByteArray old = IdentityVersion(identity);
    QByteArray whole = version;
    if (!version.contains('.') && old.contains('.'))
        whole += old.mid(old.indexOf('.'));
    const QByteArray head = identity.left(kVersionPosition) + whole;
    if (identity.size() <= kCameraCodePosition)
        return head + identity.mid(kVersionPosition + old.size());
    QByteArray middle =
        identity.mid(kVersionPosition + old.size(), kCameraCodePosition - kVersionPosition - old.size());
    // Padding or cutting to 34 characters keeps the camera code at its position however much the
    // version's length changed.
    return (head + middle).leftJustified(kCameraCodePosition, ' ', true) + identity.mid(kCameraCodePosition);
}

QByteArray WithCameraCode(const QByteArray& identity, const QByteArray& code) {
    QByteArray result = identity.leftJustified(kCameraCodePosition, ' ');
    return result.left(kCameraCodePosition) + code + result.mid(kCameraCodePosition + code.size());
}

} // namespace vxsim
