#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

namespace vxsim {

// Where the image server's JPEG frames come from.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The JPEG of frame `number` (frames repeat in a cycle).
    virtual QByteArray Frame(uint32_t number) = 0;
};

// The JPEG files of a folder, in name order, over and over. Null and `error` set when the folder
// holds none.
std::unique_ptr<FrameSource> MakeJpegFolderSource(const QString& dir, QString* error);
// A moving test pattern of `size` with the frame number (modulo 256) drawn on it.
std::unique_ptr<FrameSource> MakePatternSource(const QSize& size);

} // namespace vxsim
