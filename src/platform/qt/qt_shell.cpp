/*
 * Opens only http and https addresses that parse strictly and have a host, passing them to
 * QDesktopServices.
 */
#include "platform/qt/qt_shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace zindle::platform::qt {

namespace {
// Spaces at either end are trimmed before the strict parse, the same way for the check and for the
// open.
QUrl Parse(const std::string& url) { return QUrl(QString::fromStdString(url).trimmed(), QUrl::StrictMode); }
}  // namespace

bool QtShell::IsWebAddress(const std::string& url) {
    const QUrl parsed = Parse(url);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    const QString scheme = parsed.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool QtShell::OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) return false;
    return QDesktopServices::openUrl(Parse(url));
}

}  // namespace zindle::platform::qt
