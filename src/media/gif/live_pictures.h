#pragma once
// Pictures that the game code changes while they are on screen (the GIF players' frames).
//
// A control whose picture id is negative shows the live picture of that id instead of a
// resource. The renderer looks the id up here on every repaint of the window (a change of
// a live picture bumps the window's revision through its control) and draws:
//  - nothing when the id is unknown or the picture is empty (width or height 0): what
//    lies behind the control shows;
//  - otherwise `pixels` (width * height, row by row, 0xAARRGGBB, alpha 0 or 255, a
//    transparent pixel is 0, so the data is valid premultiplied too) at the control's
//    top-left corner, scaled to drawWidth x drawHeight layout pixels (averaging when
//    `smooth`, pixel for pixel otherwise) and clipped to the control's rectangle.
//    Transparent pixels show what lies behind the control. The pixels may be finer than
//    the layout (a fine GIF's, twice as many each way as drawn): on a screen with as
//    many pixels per layout pixel they land one to one.

#include <cstdint>
#include <map>
#include <vector>

namespace zindle::media {

struct LivePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    double drawWidth = 0;
    double drawHeight = 0;
    bool smooth = false;
    std::uint64_t revision = 0;  // bumped on every change
};

// One per client; everything on the user-interface thread.
class LivePictures {
public:
    // A new empty picture; ids are -1, -2, ... and never reused.
    int Add() {
        const int id = next_--;
        items_[id];
        return id;
    }
    void Remove(int id) { items_.erase(id); }
    LivePicture* Find(int id) {
        const auto it = items_.find(id);
        return it == items_.end() ? nullptr : &it->second;
    }
    const LivePicture* Find(int id) const {
        const auto it = items_.find(id);
        return it == items_.end() ? nullptr : &it->second;
    }

private:
    std::map<int, LivePicture> items_;
    int next_ = -1;
};

}  // namespace zindle::media
