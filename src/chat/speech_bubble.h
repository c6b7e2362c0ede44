#pragma once
// Speech bubbles: one frameless, always-on-top window per view seat, shaped like its bubble
// picture, that shows a quick phrase at the speaker's seat. It fades in, holds, fades out
// and then moves out of view; the next phrase of that seat starts it again.

#include <memory>
#include <string>

#include "platform/timer.h"
#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::chat {

inline constexpr const char* kBubbleCaption = "speakbox";
// The fade is counted in ticks of this timer. The game was made for a 1 ms timer that ticks
// at the system timer's resolution; 16 ms is that resolution's usual value, so a phrase
// stays about five seconds (329 ticks).
inline constexpr int kFadeTickMs = 16;

// The fade of a phrase: the counter climbs by fadeIn a tick and is the alpha while below
// perc; it holds until it passes perc + showTime; then the alpha falls by fadeOut a tick
// from perc down to the last value above 1.
struct Fade {
    int perc = 0;
    int fadeIn = 0;
    int fadeOut = 0;
    int showTime = 0;
};
inline constexpr Fade kPhraseFade{210, 8, 4, 2000};

class SpeechBubble {
public:
    SpeechBubble(int seat, platform::TimerFactory& timers);
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }
    platform::Control& Background() { return *background_; }
    platform::Control& Phrase() { return *phrase_; }
    const platform::Control& Phrase() const { return *phrase_; }
    platform::Timer& FadeTimer() { return *tmrFadeIn_; }
    const platform::Timer& FadeTimer() const { return *tmrFadeIn_; }
    int Seat() const { return seat_; }

    // The window exists (created and shaped) until a leave closes it.
    bool open = false;
    int fadeLevel = 0;
    Fade fade;  // the last values given to ShowMe; perc falls in place while fading out

private:
    int seat_;
    platform::Window window_;
    platform::Control* background_ = nullptr;  // Picture
    platform::Control* phrase_ = nullptr;      // labPhrase
    std::unique_ptr<platform::Timer> tmrFadeIn_;
};

// Creates, shapes, places and shows the bubble window of seat s unless it exists.
void EnsureBubble(client::Client& c, int s);
// Prepares seat s's window from its picture; false, changing nothing, when it exists.
// The shape is made of the runs of pixels that differ from the key colour (the top-left
// pixel's when key is below 1); a picture that does not decode leaves the window square.
bool ShapeBubbleWindow(client::Client& c, SpeechBubble& b, int s, std::int64_t key);
// Places the window at `seat`, shows the phrase and starts the fade from the beginning.
void ShowMe(client::Client& c, SpeechBubble& b, int seat, const std::string& phrase, const Fade& f);
// One tick of seat s's fade.
void FadeTick(client::Client& c, int s);

// Minimised: every bubble hides. Restored: every bubble stops, turns transparent, hides
// and goes back into the always-on-top band, so an interrupted one does not come back.
void BubblesFollowTableWindow(client::Client& c, platform::WindowState state);
// A leave and reset closes every bubble; the next phrase of a seat makes a new window.
void CloseBubbles(client::Client& c);

}  // namespace zindle::chat
