/*
 * Supplies JPEG frames for the image server from one of two sources. One is a fixed list of files
 * read once from a folder and served in turn. The other is a generated test pattern whose 256
 * distinct pictures are encoded on first use and cached. Both wrap the frame number, so any
 * uint32_t value is valid.
 */
#include "sim/image/frame_source.h"

#include "sim/image/image_packet.h"
#include "sim/segment_digits.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <array>

namespace vxsim {

namespace {

class JpegFolderSource : public FrameSource {
public:
    explicit JpegFolderSource(std::vector<QByteArray> frames) : frames_(std::move(frames)) {}
    // frames_ is never empty here, since MakeJpegFolderSource refuses an empty folder; the modulo
    // cycles through the files.
    QByteArray Frame(uint32_t number) override { return frames_[number % frames_.size()]; }

private:
    std::vector<QByteArray> frames_;
};

// Encoding is the costly part, so each of the 256 pictures is made once and then kept.
class PatternSource : public FrameSource {
public:
    explicit PatternSource(const QSize& size) : size_(size) {}
    QByteArray Frame(uint32_t number) override {
        QByteArray& kept = cache_[number % cache_.size()];
        // An empty entry means not drawn yet; an encoding that yields no bytes would be redrawn on
        // every request.
        if (kept.isEmpty())
            kept = Draw(number % cache_.size());
        return kept;
    }

private:
    QByteArray Draw(uint32_t number) const {
        QImage image(size_, QImage::Format_RGB888);
        const int width = size_.width();
        const int height = size_.height();
        for (int y = 0; y < height; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // Red rises left to right, green top to bottom, and blue is the frame number;
                // max(1, …) avoids dividing by zero for a one-pixel side.
                row[x * 3] = static_cast<uchar>(x * 255 / std::max(1, width - 1));
                row[x * 3 + 1] = static_cast<uchar>(y * 255 / std::max(1, height - 1));
                row[x * 3 + 2] = static_cast<uchar>(number);
            }
        }
        QPainter painter(&image);
        const int bar = std::max(1, width / 16);
        // The white bar slides from the left edge at frame 0 to the right edge at frame 255.
        painter.fillRect(static_cast<int>(number * (width - bar) / 255), 0, bar, height, Qt::white);
        const int digitHeight = std::max(5, height / 4);
        // Black backing behind the three yellow digits, 2.5 digit heights wide and 4 pixels taller
        // than a digit.
        painter.fillRect(0, 0, digitHeight * 2 + digitHeight / 2, digitHeight + 4, Qt::black);
        DrawSegmentDigits(painter, QString::number(number).rightJustified(3, '0'), 2, 2, digitHeight,
                          Qt::yellow);
        painter.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 85);
        return jpeg;
    }

    QSize size_;
    std::array<QByteArray, 256> cache_;
};

} // namespace

std::unique_ptr<FrameSource> MakeJpegFolderSource(const QString& dir, QString* error) {
    const QDir folder(dir);
    std::vector<QByteArray> frames;
    for (const QString& name :
         folder.entryList({"*.jpg", "*.jpeg"}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        QFile file(folder.filePath(name));
        // One unreadable or oversized file fails the whole folder; `error` must not be null.
        if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestFrame) {
            *error = "cannot use " + file.fileName() + " (unreadable or above 5 MiB)";
            return nullptr;
        }
        frames.push_back(file.readAll());
    }
    if (frames.empty()) {
        *error = "no JPEG files in " + dir;
        return nullptr;
    }
    return std::make_unique<JpegFolderSource>(std::move(frames));
}

std::unique_ptr<FrameSource> MakePatternSource(const QSize& size) {
    return std::make_unique<PatternSource>(size);
}

} // namespace vxsim
