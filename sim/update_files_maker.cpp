/*
 * Builds a folder of sample update files on disk for the simulator. MakeUpdateFiles creates
 * DIR/UPDATEFILES, fills a table of file names and contents from small generators, and writes the
 * entries in order, stopping at the first file that cannot be written. The generators make seeded
 * random bytes, a firmware image with a fixed prefix and version text, coloured pictures with a
 * number drawn in segment digits, a minimal HTML page, and comma-separated number tables. Because
 * the noise and table generators use fixed seeds, their files come out the same on every run.
 */
#include "sim/update_files_maker.h"

#include "sim/segment_digits.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <utility>
#include <vector>

namespace vxsim {

namespace {

// 21 bytes, so that the version text begins at offset 21.
constexpr const char kFirmwareMagic[] = "VXT4-CPU-FIRMWARE ver";
// sizeof counts the terminating NUL, hence the minus one. FirmwareVersion reads the version from
// offset 21, so a magic text of any other length fails the build here instead of breaking the
// version lookup.
static_assert(sizeof kFirmwareMagic - 1 == 21);

// The smallest GIF: one transparent pixel (Qt writes no GIF).
constexpr unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04,
                                  0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                  0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

// A fixed seed gives the same byte sequence on every run. bounded(256) yields 0 to 255, which
// covers every byte value.
QByteArray Noise(int size, quint32 seed) {
    QRandomGenerator generator(seed);
    // The bytes are left uninitialized because the loop below overwrites each one.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

// The layout is 21 magic bytes, then the version text at offset 21, then one NUL that stops
// FirmwareVersion's scan, then 4096 noise bytes. With the 15-character sample version the image is
// 21 + 15 + 1 + 4096 = 4133 bytes.
QByteArray Firmware() {
    return QByteArray(kFirmwareMagic) + kSampleFirmwareVersion + QByteArray(1, '\0') + Noise(4096, 1);
}

// A plain picture with a number on it.
QByteArray Picture(const QSize& size, const QColor& colour, int number, const char* format) {
    // RGB888 has no alpha channel, so the fill gives an opaque background.
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QPainter painter(&image);
    // The digit call gets a fifth of the height twice and three fifths as `height`, with integer
    // division. For a 16-pixel icon that is 3, 3 and 9.
    const int height = size.height() * 3 / 5;
    DrawSegmentDigits(painter, QString::number(number), size.height() / 5, size.height() / 5, height,
                      Qt::white);
    // Painting is ended before saving, so every drawn digit is in the image when it is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format name selects Qt's encoder, and the encoded bytes reach `bytes` through the
    // buffer.
    image.save(&buffer, format);
    return bytes;
}

// Both placeholders are filled in a single arg call, so a % sign in the title cannot be taken as a
// placeholder when the body is substituted.
QByteArray Page(const QString& title, const QString& body) {
    return QStringLiteral("<html><head><title>%1</title></head><body>%2</body></html>\r\n")
        .arg(title, body)
        .toLatin1();
}

// Writes numbers from 0 to 1023 separated by commas, with CR LF after every 16th entry. 256
// entries give 16 lines that each end in CR LF, and 128 entries give 8.
QByteArray Table(int entries, quint32 seed) {
    QByteArray bytes;
    QRandomGenerator generator(seed);
    for (int i = 0; i < entries; ++i)
        bytes += QByteArray::number(generator.bounded(1024)) + (i % 16 == 15 ? "\r\n" : ",");
    return bytes;
}

} // namespace

bool MakeUpdateFiles(const QString& dir, QString* error) {
    const QDir folder(QDir(dir).filePath("UPDATEFILES"));
    // mkpath also succeeds when the folder already exists, so a rerun writes over files of the
    // same names, because WriteOnly truncates them.
    if (!QDir().mkpath(folder.path())) {
        *error = "cannot create " + folder.path();
        return false;
    }
    const QString viewerPage =
        Page("VX-T4", "<object classid=\"clsid:T4.ImageView\" width=\"640\" height=\"480\">"
                      "<param name=\"ServerAddress\" value=\"127.0.0.1\">"
                      "<param name=\"ServerPort\" value=\"10001\">"
                      "<param name=\"MulticastAddress\" value=\"224.0.0.1\">"
                      "<param name=\"RecvPort\" value=\"10002\"></object>");
    // Each name must be found by its own category's search and by no other, so renaming a file can
    // make a category pick the wrong file or none. The seeds 1 to 9 are all different, so no two
    // noise or table files are the same.
    const std::vector<std::pair<QString, QByteArray>> files = {
        {"VXT4_B41001.cpu", Firmware()},                   // CPU
        {"KFPGA_V2.BIN", Noise(8192, 2)},                  // FPGA
        {"RFPGA_V2.BIN", Noise(6144, 3)},                  // RESIZE
        {"oem_top_page.htm", Page("OEM", "OEM top page")}, // WEB0
        {"oemlogo.gif", QByteArray(reinterpret_cast<const char*>(kGif), sizeof kGif)},
        {"oemback.jpg", Picture({64, 48}, Qt::darkBlue, 1, "JPG")},
        {"INDEX.HTM", viewerPage.toLatin1()}, // WEB1
        {"title.gif", QByteArray(reinterpret_cast<const char*>(kGif), sizeof kGif)},
        {"photo.jpg", Picture({64, 48}, Qt::darkGreen, 2, "JPG")},
        {"T4.cab", Noise(2048, 4)},
        {"viewer.jar", Noise(1024, 5)},
        {"CUR1.bmp", Picture({32, 32}, Qt::black, 1, "BMP")}, // CURSOR
        {"CUR2.bmp", Picture({32, 32}, Qt::black, 2, "BMP")},
        {"CUR10.bmp", Picture({32, 32}, Qt::black, 10, "BMP")},
        {"ICON01.bmp", Picture({16, 16}, Qt::darkRed, 1, "BMP")}, // ICON
        {"ICON02.bmp", Picture({16, 16}, Qt::darkRed, 2, "BMP")},
        {"SHADE01.sdt", Noise(2048, 6)},                           // SDT
        {"GAMMA01.tbl", Table(256, 7)},                            // GAMMA
        {"MCS01.cst", Table(128, 8)},                              // SCENE
        {"LOGO.BMP", Picture({120, 40}, Qt::darkBlue, 4, "BMP")},  // LOGO
        {"SIPDT1.bmp", Picture({48, 24}, Qt::darkGray, 1, "BMP")}, // SIP
        {"SIPDT2.bmp", Picture({48, 24}, Qt::darkGray, 2, "BMP")},
        {"FONT01.orz", Noise(4096, 9)}, // FONT
    };
    // Files are written in table order. On the first failure the function returns, and files
    // already written stay on disk.
    for (const auto& [name, bytes] : files) {
        QFile file(folder.filePath(name));
        // A short write is refused just like a failed open. Each QFile closes when its loop
        // iteration ends.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            *error = "cannot write " + file.fileName() + ": " + file.errorString();
            return false;
        }
    }
    return true;
}

} // namespace vxsim
