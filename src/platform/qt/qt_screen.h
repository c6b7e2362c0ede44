#pragma once

#include <QString>

#include "platform/screen.h"

namespace zindle::platform::qt {

class QtScreen final : public Screen {
public:
    // The primary screen's size in Qt's device-independent pixels; 1024x768 when there is
    // no screen.
    ScreenSize PrimarySize() const override;
    // Its available geometry; the whole screen when there is none.
    ScreenArea AvailableArea() const override;
    // Screen pixels per pixel of zoom 1: Qt's ratio without the player's zoom.
    double PixelRatio() const override;

    // The zoom the program was started at (Qt scales by it) and the settings file that
    // keeps the player's choice; without a file a choice cannot be kept.
    void SetZoom(double running, const QString& settingsPath);
    double Zoom() const override { return zoom_; }
    std::vector<double> ZoomSteps() const override;
    double ChosenZoom() const override { return chosen_; }
    bool ChooseZoom(double zoom) override;

private:
    double zoom_ = 1.0;
    double chosen_ = 1.0;
    QString settingsPath_;
};

}  // namespace zindle::platform::qt
