#pragma once
// The player's zoom joins the scale factor Qt applies to every window: the layout stays in
// its own pixels, and each of them covers zoom x the screen's pixels. Qt takes the factor
// only as the application object is made, so a zoom chosen while playing waits for the
// next start.

#include <QByteArray>
#include <QString>

namespace zindle::platform::qt {

struct StartZoom {
    QString settingsPath;
    double userFactor = 1.0;  // QT_SCALE_FACTOR as the user set it (1: none)
    bool userSetFactor = false;
    QByteArray userText;      // the variable's own text
    double zoom = 1.0;        // the player's zoom the program runs at
};

// Before the QApplication: reads the player's zoom and sets QT_SCALE_FACTOR to the user's
// factor times it.
StartZoom ApplyZoomBeforeStart();
// After it: whether the primary screen holds the framed table at that zoom (a zoom kept
// from a larger screen may not fit this one).
bool ZoomFitsScreen(const StartZoom& zoom);
// Back to zoom 1, for an application object made again.
void DropZoom(StartZoom& zoom);
// QT_SCALE_FACTOR as the user had it, for the programs the client starts.
void RestoreUserFactor(const StartZoom& zoom);

}  // namespace zindle::platform::qt
