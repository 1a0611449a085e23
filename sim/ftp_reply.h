#pragma once

#include <QByteArray>
#include <QList>

namespace vxsim {

// One reply on the control connection. Several lines make a multi-line reply: "123-first",
// ..., "123 last". A reply may also be raw bytes (a broken reply on purpose) or nothing at all.
struct FtpReply {
    int code = 0;
    QList<QByteArray> lines;
    QByteArray raw;

    static FtpReply Line(int code, const QByteArray& text) { return {code, {text}, {}}; }
    static FtpReply Lines(int code, const QList<QByteArray>& lines) { return {code, lines, {}}; }
    static FtpReply Raw(const QByteArray& bytes) { return {0, {}, bytes}; }
    static FtpReply None() { return {}; }

    bool IsNone() const { return lines.isEmpty() && raw.isEmpty(); }
    QByteArray Wire() const {
        if (!raw.isEmpty())
            return raw;
        QByteArray bytes;
        const QByteArray number = QByteArray::number(code);
        for (int i = 0; i < lines.size(); ++i)
            bytes += number + (i + 1 < lines.size() ? "-" : " ") + lines[i] + "\r\n";
        return bytes;
    }
};

} // namespace vxsim
