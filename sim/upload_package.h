#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace vxsim {

// The fields of a sound 32-byte package header.
struct PackageHeader {
    QByteArray name;
    uint32_t length = 0;
    uint32_t code = 0;
};

// Why a package was refused, in words for the reply and the state file.
struct PackageFault {
    QString reason;
};

// Checks a stored file as a package of the category with `code`, stored under `storedName`:
// the header's name field (the stored name, shortened to its first 8 and last 4 characters when
// longer than 12, compared without regard to case, NUL-padded), the length equal to the bytes
// that follow, the category code, and both reserved fields zero.
std::variant<PackageHeader, PackageFault> CheckPackage(const QByteArray& file, const QByteArray& storedName,
                                                       uint32_t code);

// The firmware version that an image names: the bytes from offset 21 up to the first "." give
// part 1; when three more dotted parts of letters and digits follow, they are part of it too.
// Empty when the image holds no version there.
QByteArray FirmwareVersion(const QByteArray& image);

} // namespace vxsim
