#include "platform/qt/qt_resources.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cctype>

namespace zindle::platform::qt {

std::optional<std::vector<std::uint8_t>> QtResources::Load(const std::string& type, int id) const {
    // A type is one plain word; anything else could name another folder of the resources.
    const bool plainWord = !type.empty() && std::all_of(type.begin(), type.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    });
    if (!plainWord || id < 0) return std::nullopt;

    QFile file(QStringLiteral(":/%1/%2").arg(QString::fromStdString(type).toLower()).arg(id));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.readAll();
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                     reinterpret_cast<const std::uint8_t*>(data.constData()) + data.size());
}

}  // namespace zindle::platform::qt
