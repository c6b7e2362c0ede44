/*
 * Turns a decoded Image into the files gifdump writes: the raw RGBA bytes of each composed frame
 * and a JSON summary. The summary names the same files through FrameFileName, so the two always
 * agree.
 */
#include "gifdump/gif_dump.h"

#include <vector>

namespace zindle::media::gif {

// Index 0 gives "frame-1.rgba".
std::string FrameFileName(std::size_t index) { return "frame-" + std::to_string(index + 1) + ".rgba"; }

void ForEachComposedFrame(const Image& image,
                          const std::function<void(std::size_t index, std::span<const std::uint8_t> rgba)>& sink) {
    // One Compositor draws every frame in order, because each canvas builds on the frames before
    // it. The buffer is reused, so the span handed to `sink` is valid only during that call.
    Compositor comp(image);
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < image.frames.size(); ++i) {
        const std::vector<std::uint32_t>& canvas = comp.Show(i);
        rgba.resize(canvas.size() * 4);
        std::uint8_t* out = rgba.data();
        // Each canvas pixel holds alpha in its top byte, then red, green and blue, as the shifts
        // show: 0x80FF2000 gives the bytes FF 20 00 80.
        for (const std::uint32_t p : canvas) {
            *out++ = static_cast<std::uint8_t>(p >> 16);
            *out++ = static_cast<std::uint8_t>(p >> 8);
            *out++ = static_cast<std::uint8_t>(p);
            *out++ = static_cast<std::uint8_t>(p >> 24);
        }
        sink(i, rgba);
    }
}

std::string FramesJson(const Image& image) {
    std::string s = "{\"width\":" + std::to_string(image.canvasWidth) + ",\"height\":" +
                    std::to_string(image.canvasHeight) + ",\"loops\":" + std::to_string(image.loops) + ",\"frames\":[";
    for (std::size_t i = 0; i < image.frames.size(); ++i) {
        const Frame& f = image.frames[i];
        if (i > 0) s += ',';
        // Disposal is written as the enum's integer value; left, top and the frame's width and
        // height describe the frame's own rectangle, not the canvas.
        s += "{\"file\":\"" + FrameFileName(i) + "\",\"delay_ms\":" + std::to_string(f.delayMs) +
             ",\"disposal\":" + std::to_string(static_cast<int>(f.disposal)) + ",\"left\":" + std::to_string(f.left) +
             ",\"top\":" + std::to_string(f.top) + ",\"frame_width\":" + std::to_string(f.width) +
             ",\"frame_height\":" + std::to_string(f.height) + "}";
    }
    s += "]}\n";
    return s;
}

}  // namespace zindle::media::gif
