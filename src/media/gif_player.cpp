/*
 * Implements the player: every load goes through Load, which decodes the bytes, checks the
 * density, builds the image and its compositor, sizes the control and paints frame 1 before
 * starting the timers. Paint has the compositor show the current frame, and Publish copies that
 * canvas, mirrored, into the live picture and bumps its revision so the window redraws. The frame
 * timer calls Tick to advance frames and count plays, and the delay timer gives the one-shot start
 * pause. Event handlers run from inside Paint and the load callbacks, so generation_ detects a
 * release made by a handler, and remoteSerial_ with alive_ drop stale downloads.
 */
#include "media/gif_player.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "media/gif/gif_encoder.h"

namespace zindle::media {

namespace {

// The one-shot pause between showing frame 1 and starting to play (DelayAnimation 1..3).
constexpr int kStartDelayMs = 20;
// The range SetMinFrameDelay clamps to.
constexpr int kMinDelayFloor = 10;
constexpr int kMinDelayCeiling = 32700;

// The six-byte signature is compared without regard to case: "GIF89a" lowercases to "gif89a" and
// matches.
bool HasGifSignature(std::span<const std::uint8_t> b) {
    if (b.size() < 6) return false;
    std::string sig;
    for (std::size_t i = 0; i < 6; ++i) sig.push_back(static_cast<char>(std::tolower(b[i])));
    return sig == "gif89a" || sig == "gif87a";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// GifPlayer

GifPlayer::GifPlayer(platform::Window& window, platform::Control& picture, platform::TimerFactory& timers,
                     LivePictures& pictures, RemoteFetch* remote)
    : window_(window),
      picture_(picture),
      pictures_(pictures),
      remote_(remote),
      pictureId_(pictures.Add()),
      frameTimer_(timers.CreateTimer()),
      delayTimer_(timers.CreateTimer()) {
    // The timers call back into this object; the destructor stops both before the player goes.
    frameTimer_->onTimeout = [this] { Tick(); };
    delayTimer_->onTimeout = [this] { DelayElapsed(); };
    picture_.SetPicture(pictureId_);
}

GifPlayer::~GifPlayer() {
    frameTimer_->Stop();
    delayTimer_->Stop();
    // The control may already be gone with its window; the renderer draws nothing for
    // an id it cannot find.
    pictures_.Remove(pictureId_);
}

// ---- Loading ----

void GifPlayer::Release(bool clearPicture) {
    // Timers stop first, because Tick reads image_. The generation bump lets Load and SetAction
    // see that a handler released the player during their Paint.
    StopTimers();
    action_ = 0;
    currentFrame_ = 0;
    loopCount_ = 0;
    compositor_.reset();
    image_.reset();
    density_ = 1;
    ++generation_;
    if (clearPicture) Publish(true);
}

bool GifPlayer::Load(std::span<const std::uint8_t> bytes, bool sizeControl, int density) {
    // Bumped before anything else, so a download finishing later sees a different serial and drops
    // its bytes.
    ++remoteSerial_;  // a pending download no longer applies
    Release(true);
    if (density < 1) {
        lastError_ = "density " + std::to_string(density) + " is below 1";
        return false;
    }
    gif::DecodeResult r = gif::Decode(bytes);
    if (!r.Ok()) {
        lastError_ = r.error;
        return false;
    }
    // Half a layout pixel cannot be laid out: such a picture is not the fine art it
    // claims to be.
    if (r.image.canvasWidth % density != 0 || r.image.canvasHeight % density != 0) {
        // A canvas of 100 x 60 at density 2 is 50 x 30 layout pixels; 101 x 60 fails here.
        lastError_ = "a canvas of " + std::to_string(r.image.canvasWidth) + " x " + std::to_string(r.image.canvasHeight) +
                     " is no whole number of layout pixels at density " + std::to_string(density);
        return false;
    }
    lastError_.clear();
    density_ = density;
    image_ = std::make_unique<gif::Image>(std::move(r.image));
    compositor_ = std::make_unique<gif::Compositor>(*image_);
    // A negative count means the GIF has no loop extension, and loops_ then keeps the value set
    // before.
    if (image_->loops >= 0) loops_ = image_->loops;
    currentFrame_ = 1;
    // Only Stretch 1, 3 and 4 resize the control on load; other modes just compute the draw scales
    // for the current control size.
    if (sizeControl && (stretch_ == 1 || stretch_ == 3 || stretch_ == 4)) {
        SizeToStretch();
    } else {
        ComputeScales(scaleX_, scaleY_);
    }
    // A one-frame GIF fires onReportOver inside Paint, and its handler may stop or reload the
    // player; either change is caught here, and the timers are then left alone.
    const std::uint64_t gen = generation_;
    Paint();
    if (gen != generation_ || currentFrame_ == 0) return true;  // a handler moved on
    // A single frame never starts the timers.
    if (FrameCount() > 1) {
        if (delayAnimation_ == 0) {
            StartPlaying();
        } else {
            // DelayAnimation 1, 2 and 3 all arm the delay timer; DelayElapsed decides whether play
            // actually starts.
            delayTimer_->SetInterval(kStartDelayMs);
            delayTimer_->Start();
        }
    }
    return true;
}

bool GifPlayer::LoadAnimatedGIF_Array(std::span<const std::uint8_t> bytes, int density) {
    return Load(bytes, true, density);
}

bool GifPlayer::LoadAnimatedGIF_File(const std::string& path) {
    std::error_code ec;
    std::vector<std::uint8_t> bytes;
    // The error_code overload reports failure through ec rather than throwing.
    bool readable = std::filesystem::is_regular_file(path, ec);
    if (readable) {
        try {
            std::ifstream in(path, std::ios::binary);
            readable = static_cast<bool>(in);
            if (readable) {
                // Reads to end of file; bad() separates a read error from the normal end-of-file
                // state.
                bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                readable = !in.bad();
            }
        } catch (const std::exception&) {
            readable = false;
        }
    }
    if (!readable) {
        // A file that cannot be read still supersedes a pending download and empties the player,
        // as a failed Load would.
        ++remoteSerial_;
        Release(true);
        lastError_ = "cannot read " + path;
        return false;
    }
    return Load(bytes, true, 1);
}

bool GifPlayer::SetAnimatedGIF(std::span<const std::uint8_t> bytes, int density) {
    // Empty bytes drop the animation and count as success, with no error kept.
    if (bytes.empty()) {
        ++remoteSerial_;
        Release(true);
        lastError_.clear();
        return true;
    }
    return Load(bytes, false, density);
}

void GifPlayer::LoadAnimatedGIF_Remote(const std::string& url) {
    if (url.empty()) return;
    // Any later load bumps remoteSerial_, so this captured serial no longer matches.
    const std::uint64_t serial = ++remoteSerial_;
    const auto fail = [this] {
        if (onRemoteLoadFailure) onRemoteLoadFailure();
    };
    if (remote_ == nullptr) {
        fail();
        return;
    }
    // The weak pointer expires when the player, the only owner of alive_, is destroyed.
    std::weak_ptr<int> alive = alive_;
    const bool started = remote_->Fetch(url, [this, alive, serial](std::optional<std::vector<std::uint8_t>> bytes) {
        if (alive.expired() || serial != remoteSerial_) return;  // gone, or superseded
        if (!bytes || bytes->size() < 15 || !HasGifSignature(*bytes)) {
            if (onRemoteLoadFailure) onRemoteLoadFailure();
            return;
        }
        // The width and height are the logical screen size, little-endian: bytes 0x40 0x01 give
        // 320.
        const int w = (*bytes)[6] | ((*bytes)[7] << 8);
        const int h = (*bytes)[8] | ((*bytes)[9] << 8);
        bool cancel = false;
        if (onRemoteLoadComplete) onRemoteLoadComplete(w, h, cancel);
        // Checked again after the handler, which may have started another load or cancelled this
        // one.
        if (alive.expired() || cancel || serial != remoteSerial_) return;
        // The header looked right but the file may still not load: say so rather than
        // leave the handler believing the animation is in.
        if (!Load(*bytes, true, 1) && onRemoteLoadFailure) onRemoteLoadFailure();
    });
    if (!started) fail();
}

std::vector<std::uint8_t> GifPlayer::AnimatedGIF() const {
    if (currentFrame_ == 0 || !image_) return {};
    // currentFrame_ is 1-based, and the check above guarantees it is not 0.
    const gif::Frame& f = image_->frames[static_cast<std::size_t>(currentFrame_ - 1)];
    gif::EncodeFrame e;
    e.width = f.width;
    e.height = f.height;
    e.pixels.resize(f.indices.size());
    // Each output pixel reads its mirrored source. The transparent index becomes 0, which the
    // encoder treats as transparent, and an index past the palette becomes opaque black.
    const bool flipX = (mirrored_ & 1) != 0;
    const bool flipY = (mirrored_ & 2) != 0;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const int sx = flipX ? f.width - 1 - x : x;
            const int sy = flipY ? f.height - 1 - y : y;
            const int i = f.indices[static_cast<std::size_t>(sy) * static_cast<std::size_t>(f.width) + static_cast<std::size_t>(sx)];
            std::uint32_t p = 0;
            if (i != f.transparentIndex) {
                p = 0xFF000000u | (static_cast<std::size_t>(i) < f.palette.size() ? f.palette[static_cast<std::size_t>(i)] : 0u);
            }
            e.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width) + static_cast<std::size_t>(x)] = p;
        }
    }
    // The frame is written at offset 0 on a canvas of its own size, with the default loop value,
    // so no loop extension is written.
    gif::EncodeOptions o;
    o.canvasWidth = f.width;
    o.canvasHeight = f.height;
    return gif::EncodeGif(o, {e});
}

void GifPlayer::Refresh() { Paint(); }

// ---- Painting ----

void GifPlayer::Paint() {
    // With nothing shown the live picture is emptied and the control shows what lies behind it.
    if (currentFrame_ == 0 || !compositor_) {
        Publish(true);
        return;
    }
    compositor_->Show(static_cast<std::size_t>(currentFrame_ - 1));
    Publish(true);
    // Fired after publishing, so a handler sees the last frame already on the picture.
    if (currentFrame_ == FrameCount()) {
        if (onReportOver) onReportOver(currentFrame_);
    }
}

void GifPlayer::Publish(bool pixelsChanged) {
    LivePicture* lp = pictures_.Find(pictureId_);
    if (lp == nullptr) return;
    // An empty player clears the picture only when asked to; with pixelsChanged false it returns
    // before bumping the revision.
    if (currentFrame_ == 0 || !image_ || !compositor_) {
        if (!pixelsChanged) return;
        lp->width = 0;
        lp->height = 0;
        lp->pixels.clear();
        lp->drawWidth = 0;
        lp->drawHeight = 0;
        lp->smooth = false;
    } else {
        const int w = image_->canvasWidth;
        const int h = image_->canvasHeight;
        if (pixelsChanged) {
            const std::vector<std::uint32_t>& canvas = compositor_->Canvas();
            lp->width = w;
            lp->height = h;
            lp->pixels.resize(canvas.size());
            const bool flipX = (mirrored_ & 1) != 0;
            const bool flipY = (mirrored_ & 2) != 0;
            for (int y = 0; y < h; ++y) {
                // A top-bottom flip reads row h-1-y; a left-right flip copies the row reversed.
                const std::uint32_t* src = canvas.data() + static_cast<std::size_t>(flipY ? h - 1 - y : y) * static_cast<std::size_t>(w);
                std::uint32_t* dst = lp->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
                if (flipX) {
                    std::reverse_copy(src, src + w, dst);
                } else {
                    std::copy(src, src + w, dst);
                }
            }
        }
        // Drawn at the layout size, whatever the density of the pixels; finer pixels
        // are averaged onto the screen (one to one where its ratio is the density).
        lp->drawWidth = LayoutWidth() * scaleX_;
        lp->drawHeight = LayoutHeight() * scaleY_;
        // Averaging is needed whenever the pixels do not map one to one onto layout pixels.
        lp->smooth = scaleX_ != 1.0 || scaleY_ != 1.0 || density_ != 1;
    }
    // The new revision, together with SetPicture, is what makes the renderer redraw the control.
    ++lp->revision;
    picture_.SetPicture(pictureId_);  // tells the window something changed
}

// ---- Playing ----

int GifPlayer::FrameInterval() const {
    const gif::Frame& f = image_->frames[static_cast<std::size_t>(currentFrame_ - 1)];
    // A frame's own delay never goes below the minimum: a delay of 0 with the default minimum
    // gives 50 ms.
    return std::max(f.delayMs, minFrameDelay_);
}

void GifPlayer::StopTimers() {
    frameTimer_->Stop();
    delayTimer_->Stop();
}

void GifPlayer::Arm() {
    frameTimer_->SetInterval(FrameInterval());
    frameTimer_->Start();
    action_ = 1;
}

void GifPlayer::StartPlaying() {
    if (currentFrame_ == 0 || FrameCount() <= 1) return;
    // Avoids restarting a running timer, which would restart the current frame's wait.
    if (action_ == 1 && frameTimer_->IsActive()) return;
    delayTimer_->Stop();
    Arm();
}

void GifPlayer::DelayElapsed() {
    delayTimer_->Stop();
    // Values 2 and 3 wait for Action 1 or for being shown; a pause or a step taken
    // meanwhile is not overridden.
    if ((delayAnimation_ & 2) == 0 && action_ == 0) StartPlaying();
}

void GifPlayer::Tick() {
    // The timer is stopped here and re-armed with the next frame's own interval.
    frameTimer_->Stop();
    if (currentFrame_ == 0) return;
    bool playDone = false;
    // Moving past the last frame wraps to frame 1 and counts one completed play.
    if (++currentFrame_ > FrameCount()) {
        currentFrame_ = 1;
        playDone = true;
    }
    if (playDone && loops_ != 0) {
        ++loopCount_;
        // At or past the plays wanted (Loops may have been lowered during the play).
        if (loopCount_ >= loops_) {
            action_ = 0;
            currentFrame_ = 0;
            loopCount_ = 0;
            Paint();
            if (onLoopsEnded) onLoopsEnded();
            return;
        }
    }
    // Armed before Paint, so a handler in Paint that pauses or stops also stops this timer.
    Arm();
    Paint();
}

void GifPlayer::SetAction(int action) {
    // Once stopped, nothing shown means even Action 1 is ignored until a new load.
    if (currentFrame_ == 0) return;
    switch (action) {
        case 0:
            StopTimers();
            action_ = 0;
            loopCount_ = 0;
            currentFrame_ = 0;
            Paint();
            break;
        case 1:
            StartPlaying();
            break;
        case 2:
            // Pauses only while playing or paused, so a frame shown before play began stays at
            // action 0.
            if (action_ != 0) {
                StopTimers();
                action_ = 2;
            }
            break;
        case 3:
            StopTimers();
            // Stepping wraps from the last frame to the first: frame 3 of 3 gives 3 % 3 + 1 = 1,
            // and no play is counted.
            currentFrame_ = currentFrame_ % FrameCount() + 1;
            action_ = 2;
            Paint();
            break;
        case 4: {
            StopTimers();
            loopCount_ = 0;
            currentFrame_ = 1;
            // Paint may run a handler that reloads; play restarts only if none did.
            const std::uint64_t gen = generation_;
            Paint();
            if (gen == generation_) StartPlaying();
            break;
        }
        default:
            break;
    }
}

// ---- Settings ----

void GifPlayer::SetStretch(int mode) {
    if (mode < 0 || mode > 4) return;
    if (!image_) {
        stretch_ = mode;
        return;
    }
    // The player is paused while the control resizes, then resumed if it had been playing.
    const int was = action_;
    SetAction(2);
    stretch_ = mode;
    SizeToStretch();
    // Back to what it was. A player that had not started (or had stopped) keeps its
    // picture: re-applying "stop" here would blank a frame that was just loaded.
    if (was == 1) StartPlaying();
    // While playing only the draw size changed, so the pixels are not copied again.
    if (action_ != 1) Paint();
    else Publish(false);
}

void GifPlayer::SetMinFrameDelay(int ms) { minFrameDelay_ = std::clamp(ms, kMinDelayFloor, kMinDelayCeiling); }

// The absolute value of INT_MIN overflows, so it maps to INT_MAX.
void GifPlayer::SetLoops(int loops) { loops_ = loops == INT_MIN ? INT_MAX : std::abs(loops); }

int GifPlayer::LoopsRemaining() const {
    if (currentFrame_ == 0) return -1;
    return loops_ != 0 ? loops_ - loopCount_ : 0;
}

void GifPlayer::SetMirrored(int mode) {
    if (mode < 0 || mode > 3) return;
    // With nothing shown the mode is only stored; Publish applies it to the next frame painted.
    if (currentFrame_ == 0) {
        mirrored_ = mode;  // applied at the next load
        return;
    }
    const bool playing = action_ == 1;
    SetAction(2);
    mirrored_ = mode;
    if (playing) {
        StartPlaying();
        // Republishing rather than calling Paint redraws the mirrored canvas without firing
        // onReportOver again.
        Publish(true);
    } else {
        Paint();
    }
}

void GifPlayer::SetDelayAnimation(int mode) {
    if (mode < 0 || mode > 3) return;
    delayAnimation_ = mode;
}

bool GifPlayer::Enabled() const { return picture_.Enabled(); }
void GifPlayer::SetEnabled(bool enabled) { picture_.SetEnabled(enabled); }

// ---- The control ----

void GifPlayer::ComputeScales(double& sx, double& sy) const {
    sx = 1;
    sy = 1;
    if (!image_ || image_->canvasWidth <= 0 || image_->canvasHeight <= 0) return;
    // The ratios of control size to picture size: a 200 x 100 control on a 100 x 100 picture gives
    // rx 2 and ry 1.
    const double rx = picture_.Geom().width / LayoutWidth();
    const double ry = picture_.Geom().height / LayoutHeight();
    switch (stretch_) {
        case 1:
            // In the example, fit gives 1 and 1, while fill gives 2 and 1.
            sx = sy = std::min(rx, ry);
            break;
        case 2:
            sx = rx;
            sy = ry;
            break;
        case 3:
            // Shrink-only keeps scale 1 when the picture fits both ways and otherwise fits as mode
            // 1 does.
            if (!(rx > 1 && ry > 1)) sx = sy = std::min(rx, ry);
            break;
        default:
            break;
    }
}

void GifPlayer::SizeToStretch() {
    ComputeScales(scaleX_, scaleY_);
    if (!image_) return;
    const double w = LayoutWidth();
    const double h = LayoutHeight();
    const platform::Geometry& g = picture_.Geom();
    double nw = g.width;
    double nh = g.height;
    switch (stretch_) {
        case 0:
            // Mode 0 shrinks the control to the picture but never grows it.
            nw = std::min(g.width, w);
            nh = std::min(g.height, h);
            break;
        case 1:
        case 3:
            // The fitted picture size, rounded to whole layout pixels.
            nw = std::round(scaleX_ * w);
            nh = std::round(scaleY_ * h);
            break;
        case 4:
            nw = w;
            nh = h;
            break;
        default:
            break;
    }
    // The control is resized only when the size differs from the one it has.
    if (nw != g.width || nh != g.height) picture_.Resize(nw, nh);
}

double GifPlayer::LayoutWidth() const { return static_cast<double>(image_->canvasWidth) / density_; }
double GifPlayer::LayoutHeight() const { return static_cast<double>(image_->canvasHeight) / density_; }

void GifPlayer::Move(double left, double top) { picture_.Move(left, top); }

void GifPlayer::Resize(double width, double height) {
    picture_.Resize(width, height);
    // The stretch mode may resize the control again: Stretch 4 puts it back to the picture's size.
    if (!image_) return;
    SizeToStretch();
    Publish(false);
}

void GifPlayer::SetVisible(bool visible) {
    // Nothing happens when the state is unchanged, so showing a visible control does not resume a
    // player that was paused on purpose.
    if (visible == picture_.Visible()) return;
    picture_.SetVisible(visible);
    if (!visible) {
        SetAction(2);
    } else if (currentFrame_ != 0 && FrameCount() > 1) {
        StartPlaying();
    }
}

bool GifPlayer::Visible() const { return picture_.Visible(); }

}  // namespace zindle::media
