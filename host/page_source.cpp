/*
 * Reads a page by downloading http and https URLs through Qt's network classes, or by reading a
 * file for anything else. Either way the result is the bytes, or nullopt with a message in error.
 * Download blocks its caller by running a nested event loop until the reply reports that it has
 * finished.
 */
#include "host/page_source.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace host {

namespace {

// Thirty seconds, after which Qt aborts the transfer if no bytes have moved.
constexpr int kTransferTimeoutMs = 30000;

std::optional<QByteArray> Download(const QUrl& url, QString& error) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Returns once finished is emitted, which also happens on errors and time-outs, so these end
    // up in the error check below.
    loop.exec();
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        error = url.toString() + ": " + reply->errorString();
        return std::nullopt;
    }
    return reply->readAll();
}

} // namespace

std::optional<QByteArray> ReadPage(const QString& location, QString& error) {
    const QUrl url(location);
    if (url.scheme() == "http" || url.scheme() == "https")
        return Download(url, error);
    // A file: URL is turned into its local path; a plain path with no scheme is opened exactly as
    // given.
    QFile file(url.isLocalFile() ? url.toLocalFile() : location);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.fileName() + ": " + file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace host
