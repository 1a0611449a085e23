/*
 * Checks uploaded package files and extracts firmware version text. CheckPackage reads a fixed
 * 32-byte little-endian header: a 16-byte NUL-padded name field, then the length, the category
 * code and two reserved words at offsets 16, 20, 24 and 28. It returns either the parsed header or
 * the first fault it finds, so the order of the checks decides which reason is reported.
 * FirmwareVersion separately parses version text from offset 21 of an image.
 */
#include "sim/upload_package.h"

#include <QList>
#include <QtEndian>
#include <algorithm>

namespace vxsim {

namespace {

constexpr int kHeaderSize = 32;
constexpr int kNameFieldSize = 16;
constexpr int kVersionOffset = 21;
constexpr int kLongestVersionPart = 15;

// Names longer than 12 characters keep their first 8 and last 4. For example, "VXT4_B41001.cpu"
// (15 characters) becomes "VXT4_B41.cpu".
QByteArray HeaderNameFor(const QByteArray& name) {
    return name.size() <= 12 ? name : name.left(8) + name.right(4);
}

// Accepts ASCII letters and digits only, independent of the locale.
bool IsAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The caller must ensure that offset + 4 is within the array. CheckPackage does this by refusing
// files under 32 bytes first.
uint32_t ReadUint32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<uint32_t>(bytes.constData() + offset);
}

} // namespace

std::variant<PackageHeader, PackageFault> CheckPackage(const QByteArray& file, const QByteArray& storedName,
                                                       uint32_t code) {
    if (file.size() < kHeaderSize)
        return PackageFault{QStringLiteral("shorter than its 32-byte header")};
    const QByteArray field = file.left(kNameFieldSize);
    // indexOf gives -1 when there is no NUL and 0 when the field starts with one. Both of these
    // are refused, and so is a name of 13 to 15 characters.
    const int nameLength = field.indexOf('\0');
    if (nameLength <= 0 || nameLength > 12)
        return PackageFault{QStringLiteral("name field is not 1 to 12 characters and NUL")};
    // Every byte from the first NUL to the end of the 16 bytes must be NUL. For a 10-character
    // name, all 6 remaining bytes are counted.
    if (field.mid(nameLength).count('\0') != kNameFieldSize - nameLength)
        return PackageFault{QStringLiteral("name field is not NUL-padded")};
    PackageHeader header;
    header.name = field.left(nameLength);
    if (header.name.compare(HeaderNameFor(storedName), Qt::CaseInsensitive) != 0)
        return PackageFault{QStringLiteral("name field \"%1\" does not name \"%2\"")
                                .arg(QString::fromLatin1(header.name), QString::fromLatin1(storedName))};
    header.length = ReadUint32(file, 16);
    header.code = ReadUint32(file, 20);
    // This subtraction cannot go negative, because files under 32 bytes were already refused.
    if (header.length != static_cast<uint32_t>(file.size() - kHeaderSize))
        return PackageFault{QStringLiteral("length %1 but %2 bytes follow")
                                .arg(header.length)
                                .arg(file.size() - kHeaderSize)};
    if (header.code != code)
        return PackageFault{
            QStringLiteral("category code %1, selected category has %2").arg(header.code).arg(code)};
    if (ReadUint32(file, 24) != 0 || ReadUint32(file, 28) != 0)
        return PackageFault{QStringLiteral("reserved fields are not zero")};
    return header;
}

// With the sample image, the tail starts "410.12.3.B41001" followed by a NUL. The first dot is at
// 3, so part 1 is "410". The scan stops at the NUL, the four parts are all non-empty, and all 15
// bytes are returned.
QByteArray FirmwareVersion(const QByteArray& image) {
    const QByteArray tail = image.mid(kVersionOffset);
    const int firstDot = tail.indexOf('.');
    // Returns empty when there is no dot (-1), when a dot sits right at offset 21 (0), or when
    // part 1 is longer than 15 characters.
    if (firstDot <= 0 || firstDot > kLongestVersionPart)
        return {};
    const QByteArray part1 = tail.left(firstDot);
    if (!std::all_of(part1.begin(), part1.end(), IsAlphanumeric))
        return {};
    int end = firstDot;
    // The bounds test comes first, so tail[end] is never read past the end. The scan stops at the
    // first byte that is not a letter, digit or dot.
    while (end < tail.size() && (IsAlphanumeric(tail[end]) || tail[end] == '.'))
        ++end;
    const QList<QByteArray> parts = tail.left(end).split('.');
    const bool fourParts =
        parts.size() == 4 &&
        std::none_of(parts.begin(), parts.end(), [](const QByteArray& part) { return part.isEmpty(); });
    // "410.12" yields only "410". A trailing dot, as in "1.2.3.4.", makes an empty fifth part, so
    // only part 1 is returned.
    return fourParts ? tail.left(end) : part1;
}

} // namespace vxsim
