/*
 * Builds the fixed 32-byte header sent before an uploaded file, and lowers the case of a file
 * name's last three characters.
 */
#include "updater/worker/upload_header.h"

#include <algorithm>

namespace {

constexpr std::size_t kWholeNameLimit = 12;
constexpr std::size_t kNameHead = 8;
constexpr std::size_t kNameTail = 4;
constexpr std::size_t kLengthOffset = 16;
constexpr std::size_t kCodeOffset = 20;

void PutLittleEndian(UploadHeader& header, std::size_t offset, std::uint32_t value) {
    // Byte i takes bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
    for (std::size_t i = 0; i < 4; ++i)
        header[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

UploadHeader BuildUploadHeader(std::string_view name, std::uint32_t length, std::uint32_t code) {
    UploadHeader header{};
    std::string field(name);
    // A 15-character "ABCDEFGHIJKLMNO" becomes "ABCDEFGH" + "LMNO", so the copy below writes at
    // most 12 bytes and the rest of the name field stays zero.
    if (field.size() > kWholeNameLimit)
        field = std::string(name.substr(0, kNameHead)) + std::string(name.substr(name.size() - kNameTail));
    std::copy(field.begin(), field.end(), header.begin());
    PutLittleEndian(header, kLengthOffset, length);
    PutLittleEndian(header, kCodeOffset, code);
    return header;
}

std::string LowerCaseExtension(std::string name) {
    // A name of three characters or fewer is lowered whole.
    const std::size_t from = name.size() > 3 ? name.size() - 3 : 0;
    for (std::size_t i = from; i < name.size(); ++i) {
        if (name[i] >= 'A' && name[i] <= 'Z')
            name[i] = static_cast<char>(name[i] - 'A' + 'a');
    }
    return name;
}
