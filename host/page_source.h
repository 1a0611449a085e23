#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace host {

// The bytes of a page named by a file path or an http(s) URL; nothing, with the reason in
// `error`, when it cannot be read.
std::optional<QByteArray> ReadPage(const QString& location, QString& error);

} // namespace host
