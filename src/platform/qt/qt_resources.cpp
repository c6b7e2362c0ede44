/*
 * Reads picture data out of Qt's resource system by type and number. Both Load and LoadFine refuse
 * a type that is not a single word of letters, digits and underscores, and they refuse a negative
 * id. They then build a path such as :/gif/123 or :/gif/123@2x and read the whole file. LoadFine
 * first registers the extra resource file, once per object, and does not try again whether or not
 * that registration worked.
 */
#include "platform/qt/qt_resources.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QResource>
#include <QString>

#include <algorithm>
#include <cctype>

namespace zindle::platform::qt {

namespace {

constexpr const char* kFineFileName = "pictures@2x.rcc";

// A type is one plain word; anything else could name another folder of the resources.
bool PlainWord(const std::string& type) {
    return !type.empty() && std::all_of(type.begin(), type.end(), [](char c) {
        // The cast to unsigned char keeps isalnum defined for bytes above 127.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    });
}

std::optional<std::vector<std::uint8_t>> ReadResource(const QString& path) {
    QFile file(path);
    // A missing resource gives nullopt; an empty one gives an empty vector.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.readAll();
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                     reinterpret_cast<const std::uint8_t*>(data.constData()) + data.size());
}

QString PathOf(const std::string& type, int id, const char* suffix) {
    // For example, type "GIF", id 7 and suffix "@2x" give :/gif/7@2x.
    return QStringLiteral(":/%1/%2%3").arg(QString::fromStdString(type).toLower()).arg(id).arg(QLatin1String(suffix));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> QtResources::Load(const std::string& type, int id) const {
    if (!PlainWord(type) || id < 0) return std::nullopt;
    return ReadResource(PathOf(type, id, ""));
}

std::optional<std::vector<std::uint8_t>> QtResources::LoadFine(const std::string& type, int id) const {
    if (!PlainWord(type) || id < 0) return std::nullopt;
    if (!fineTried_) {
        // Mapped once, and only when a fine screen asks: a plain screen never loads it.
        fineTried_ = true;
        const QString file = fineFile_.empty()
                                 ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kFineFileName)
                                 : QString::fromStdString(fineFile_);
        QResource::registerResource(file);
    }
    return ReadResource(PathOf(type, id, "@2x"));
}

}  // namespace zindle::platform::qt
