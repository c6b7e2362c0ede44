/*
 * Fetches web addresses through one QNetworkAccessManager, backed by a disk cache in the given
 * folder when one is named. When the reply finishes, the callback receives the body or nothing.
 */
#include "platform/qt/qt_remote_fetch.h"

#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace zindle::platform::qt {

QtRemoteFetch::QtRemoteFetch(const QString& cacheDir) {
    if (!cacheDir.isEmpty()) {
        auto* cache = new QNetworkDiskCache(&manager_);
        cache->setCacheDirectory(cacheDir);
        manager_.setCache(cache);
    }
}

bool QtRemoteFetch::Fetch(const std::string& url, Done done) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // Only valid http or https addresses with a host are accepted; any other returns false, and
    // the callback is never called.
    if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty()) return false;
    QNetworkRequest request(address);
    // A copy in the cache is used when one is present; otherwise the network is asked.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = manager_.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A status of 0 (no HTTP status) passes; any other status outside 200 to 299 fails, so a
        // 404 gives nullopt.
        if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))) {
            done(std::nullopt);
            return;
        }
        const QByteArray body = reply->readAll();
        done(std::vector<std::uint8_t>(body.begin(), body.end()));
    });
    return true;
}

}  // namespace zindle::platform::qt
