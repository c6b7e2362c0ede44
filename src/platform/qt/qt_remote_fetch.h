#pragma once
// Downloads for the animated pictures' remote loads, with Qt's network stack. Only web
// addresses are fetched; a copy kept in the disk cache stands in when the network fails.

#include <QNetworkAccessManager>

#include "media/gif/remote_fetch.h"

namespace zindle::platform::qt {

class QtRemoteFetch final : public media::RemoteFetch {
public:
    // `cacheDir` empty: no disk cache.
    explicit QtRemoteFetch(const QString& cacheDir = {});
    bool Fetch(const std::string& url, Done done) override;

private:
    QNetworkAccessManager manager_;
};

}  // namespace zindle::platform::qt
