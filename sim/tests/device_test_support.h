/*
 * Inline helpers shared by the device tests. Package and Firmware build the bytes an upload
 * carries, and Sha256 and Text turn values into std::string for comparison with the device's JSON
 * state.
 */
#pragma once

#include "sim/tests/raw_ftp_client.h"
#include "tests/support/netns.h"
#include "tests/support/vxdevice.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QtEndian>
#include <string>

namespace vxsimtest {

// The 32-byte header and the file behind it, as the updater sends them.
inline std::string Package(const std::string& name, const std::string& body, uint32_t code) {
    std::string header(32, '\0');
    // A name of up to 12 characters, such as CUR1.bmp, fits the field as is; longer names keep
    // their first 8 and last 4 characters.
    const std::string field = name.size() <= 12 ? name : name.substr(0, 8) + name.substr(name.size() - 4);
    header.replace(0, field.size(), field);
    // Bytes 16 to 19 hold the body length and bytes 20 to 23 the code, both little-endian; the
    // other bytes stay zero.
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(body.size()), header.data() + 16);
    qToLittleEndian<uint32_t>(code, header.data() + 20);
    return header + body;
}

// A firmware image that names `version` at offset 21.
inline std::string Firmware(const std::string& version) {
    // The prefix is 21 characters long, which puts the version at offset 21, and a NUL byte ends
    // the version.
    return "VXT4-CPU-FIRMWARE ver" + version + std::string(1, '\0') + std::string(500, 'F');
}

inline std::string Sha256(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

inline std::string Text(const QJsonValue& value) {
    return value.toString().toStdString();
}

} // namespace vxsimtest
