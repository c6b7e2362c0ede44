#include "platform/qt/lobby_channel_path.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace zindle::platform::qt {

std::string ZindleRuntimeDir() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg != nullptr && *xdg != '\0') return std::string(xdg) + "/zindle";
    return "/tmp/zindle-" + std::to_string(geteuid());
}

bool EnsurePrivateRuntimeDir(std::string* dirOut) {
    const std::string dir = ZindleRuntimeDir();
    if (dirOut != nullptr) *dirOut = dir;

    // mkdir never follows a link planted at the path, and EEXIST (someone was first, maybe
    // another user in /tmp) is settled by the checks below.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;

    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0) return false;
    return true;
}

std::string LobbySocketPath(const std::string& titleUtf8) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(titleUtf8.data(), static_cast<qsizetype>(titleUtf8.size())),
        QCryptographicHash::Sha256);
    const QByteArray hex = digest.toHex().left(16);
    return ZindleRuntimeDir() + "/lobby-" + hex.toStdString() + ".sock";
}

}  // namespace zindle::platform::qt
