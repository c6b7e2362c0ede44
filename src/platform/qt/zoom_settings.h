#pragma once
// The player's own settings file ($XDG_CONFIG_HOME/zindle/settings.ini), as far as the
// zoom of the table window goes: [display] zoom=Z.

#include <QString>

namespace zindle::platform::qt {

// The file's path; it may not exist yet.
QString SettingsFilePath();
// The stored zoom; 1 when the file, the key or a sound value is missing.
double ReadZoom(const QString& path);
// Stores the zoom, keeping the file's other settings; false when it could not be written.
bool WriteZoom(const QString& path, double zoom);

}  // namespace zindle::platform::qt
