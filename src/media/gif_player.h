#pragma once
// The animated GIF player of the table window (the table's `result`, `opPlayer` and
// `UcDiZhu`).
//
// A player drives one Picture control of a window. It decodes the GIF, composes its
// frames onto a canvas with the disposal rules, animates them with its own timers and
// publishes the frame shown as a live picture (media/gif/live_pictures.h): the control's
// picture id is the live picture's (negative) id, and the live picture holds the canvas
// (already mirrored) and the size to draw it at.
//
// Move, resize, show and hide the control through the player, not the control: the
// player sizes the control to its Stretch mode and pauses while hidden.
//
// Event handlers may call the player (load, Action, hide...) but must not destroy it.
// The timer factory and the live pictures must outlive the player.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/gif/gif_decoder.h"
#include "media/gif/live_pictures.h"
#include "media/gif/remote_fetch.h"
#include "platform/timer.h"
#include "platform/window_model.h"

namespace zindle::media {

class GifPlayer {
public:
    GifPlayer(platform::Window& window, platform::Control& picture, platform::TimerFactory& timers,
              LivePictures& pictures, RemoteFetch* remote = nullptr);
    virtual ~GifPlayer();
    GifPlayer(const GifPlayer&) = delete;
    GifPlayer& operator=(const GifPlayer&) = delete;

    // ---- Loading ----
    // True when the bytes hold a GIF that loads; otherwise the player is left empty.
    // After these two loads (and a completed remote load) a Stretch of 1, 3 or 4 sizes
    // the control to the picture.
    //
    // `density` is how many of the GIF's pixels each way make one layout pixel: 1 for the
    // designed art, platform::Resources::kFineDensity for its fine set. The picture's size
    // in layout pixels is its canvas divided by it, and every size, scale and Stretch
    // below is in layout pixels, so a fine GIF plays exactly as its designed one would;
    // only the live picture holds more pixels. A canvas that does not divide by the
    // density, or a density below 1, does not load.
    bool LoadAnimatedGIF_Array(std::span<const std::uint8_t> bytes, int density = 1);
    bool LoadAnimatedGIF_File(const std::string& path);
    // Starts a download (nothing for an empty path). The result arrives as
    // onRemoteLoadComplete (then the bytes load unless the handler cancels) or
    // onRemoteLoadFailure. A later load of any kind supersedes a pending download.
    void LoadAnimatedGIF_Remote(const std::string& url);
    // The still picture of the frame shown: that frame alone, in its own size and
    // colours (mirrored as shown), as a single-frame GIF89a. Empty when nothing is shown.
    // Its pixels are the loaded GIF's, so a fine GIF gives a fine frame.
    std::vector<std::uint8_t> AnimatedGIF() const;
    // Loads the bytes as the animation (empty bytes drop the animation); no sizing.
    bool SetAnimatedGIF(std::span<const std::uint8_t> bytes, int density = 1);
    // The reason the last load failed, one line; empty after a load that succeeded.
    const std::string& LastError() const { return lastError_; }

    // Paints the frame shown again.
    void Refresh();

    // ---- State ----
    int FrameCount() const { return image_ ? static_cast<int>(image_->frames.size()) : 0; }
    int CurrentFrame() const { return currentFrame_; }  // 1-based; 0 nothing shown
    // The picture's size in layout pixels.
    int ActualWidth() const { return image_ ? image_->canvasWidth / density_ : 0; }
    int ActualHeight() const { return image_ ? image_->canvasHeight / density_ : 0; }
    // The density of the GIF loaded (1 when none is).
    int Density() const { return density_; }
    double DrawScaleX() const { return scaleX_; }
    double DrawScaleY() const { return scaleY_; }

    // 0 stopped, 1 playing, 2 paused. Setting: 0 stop (nothing shown until a new load),
    // 1 play, 2 pause, 3 step one frame and pause, 4 restart from frame 1; other values
    // and any value while nothing is shown do nothing.
    int Action() const { return action_; }
    void SetAction(int action);

    // 0 clip at scale 1, 1 fit keeping the aspect, 2 fill the control, 3 shrink to fit
    // only, 4 scale 1 with the control sized to the picture. Other values are ignored.
    int Stretch() const { return stretch_; }
    void SetStretch(int mode);

    // Shortest time a frame stays, 10..32700 ms.
    int MinFrameDelay() const { return minFrameDelay_; }
    void SetMinFrameDelay(int ms);

    // Plays wanted; 0 endless. Setting takes the absolute value. Each load takes the
    // GIF's own NETSCAPE2.0 count when it has one and keeps the value otherwise.
    int Loops() const { return loops_; }
    void SetLoops(int loops);
    int LoopCount() const { return loopCount_; }
    // -1 when nothing is shown; Loops - LoopCount when Loops is not 0; else 0.
    int LoopsRemaining() const;

    // Bit 0 mirrors left-right, bit 1 top-bottom. Other values are ignored.
    int Mirrored() const { return mirrored_; }
    void SetMirrored(int mode);

    // 0: play at once after a load. 1: show frame 1, start playing 20 ms later. 2 and 3:
    // show frame 1 and wait for Action 1 or for the control being shown.
    int DelayAnimation() const { return delayAnimation_; }
    void SetDelayAnimation(int mode);

    // Mouse input on or off (the control's Enabled).
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // ---- The control ----
    void Move(double left, double top);
    void Resize(double width, double height);
    // Hiding pauses (Action 2); showing plays on from the frame shown.
    void SetVisible(bool visible);
    bool Visible() const;
    platform::Control& Picture() { return picture_; }
    int LivePictureId() const { return pictureId_; }

    // ---- Events ----
    std::function<void()> onLoopsEnded;
    std::function<void(int curFrame)> onReportOver;  // after the last frame is painted
    std::function<void(int gifWidth, int gifHeight, bool& cancel)> onRemoteLoadComplete;
    std::function<void()> onRemoteLoadFailure;

protected:
    // Stops everything and drops the animation. `clearPicture` false leaves the picture
    // last painted on the control (as a screen would keep it).
    void Release(bool clearPicture);

    platform::Window& window_;

private:
    bool Load(std::span<const std::uint8_t> bytes, bool sizeControl, int density);
    void Paint();
    void Publish(bool pixelsChanged);
    void StartPlaying();
    void Arm();
    void StopTimers();
    void Tick();
    void DelayElapsed();
    void ComputeScales(double& sx, double& sy) const;
    void SizeToStretch();
    // The loaded picture's size in layout pixels (an image must be loaded).
    double LayoutWidth() const;
    double LayoutHeight() const;
    int FrameInterval() const;

    platform::Control& picture_;
    LivePictures& pictures_;
    RemoteFetch* remote_;
    int pictureId_;
    std::unique_ptr<platform::Timer> frameTimer_;
    std::unique_ptr<platform::Timer> delayTimer_;

    std::unique_ptr<gif::Image> image_;
    std::unique_ptr<gif::Compositor> compositor_;
    int density_ = 1;
    int currentFrame_ = 0;
    int action_ = 0;
    int loopCount_ = 0;
    int loops_ = 0;
    int minFrameDelay_ = 50;
    int stretch_ = 1;
    int mirrored_ = 0;
    int delayAnimation_ = 1;
    double scaleX_ = 1;
    double scaleY_ = 1;
    std::uint64_t generation_ = 0;  // bumped by every release; stale callbacks check it
    std::string lastError_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // guards download callbacks
    std::uint64_t remoteSerial_ = 0;
};

}  // namespace zindle::media
