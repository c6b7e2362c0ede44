/*
 * Encodes generated frames to GIF bytes, decodes them again and checks that each decoded frame
 * matches its input: position, size, delay rounded to tens of milliseconds, disposal, interlacing
 * and every pixel. A fixed-seed generator makes the noisy frames, so each run tests the same data.
 * Argb and Expected bring both sides to 0xAARRGGBB with transparent pixels as 0, so whole frames
 * compare as vectors. A second test encodes a gradient with far more colours than one table holds
 * and bounds the mean and the worst channel error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/gif/gif_decoder.h"
#include "media/gif/gif_encoder.h"

namespace zindle::media::gif {
namespace {

// A small deterministic generator, so the frames are the same on every run.
struct Lcg {
    std::uint32_t s;
    // One linear congruential step; unsigned arithmetic wraps it modulo 2^32, and s must be set by
    // the caller, as in Lcg{7}.
    std::uint32_t Next() { return s = s * 1664525u + 1013904223u; }
};

EncodeFrame Noise(Lcg& rng, int left, int top, int w, int h, int colours, bool holes) {
    std::vector<std::uint32_t> palette;
    // Each palette entry is opaque and takes the upper 24 bits of a draw as its colour.
    for (int i = 0; i < colours; ++i) palette.push_back(0xFF000000u | (rng.Next() >> 8));
    EncodeFrame f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    for (int i = 0; i < w * h; ++i) {
        const std::uint32_t r = rng.Next();
        // One draw per pixel: its top four bits are zero one time in sixteen, giving a hole with
        // alpha 0x40, which Expected treats as transparent; otherwise bits 8 and up pick the
        // palette entry.
        f.pixels.push_back(holes && (r >> 28) == 0 ? 0x40FFFFFFu : palette[(r >> 8) % static_cast<std::uint32_t>(colours)]);
    }
    return f;
}

// The decoded frame as 0xAARRGGBB, transparent pixels 0.
std::vector<std::uint32_t> Argb(const Frame& f) {
    std::vector<std::uint32_t> out;
    // palette.at throws on an index past the table, so a bad index fails the test instead of
    // reading out of bounds.
    for (const std::uint8_t i : f.indices) out.push_back(i == f.transparentIndex ? 0u : 0xFF000000u | f.palette.at(i));
    return out;
}

std::vector<std::uint32_t> Expected(const EncodeFrame& f) {
    std::vector<std::uint32_t> out;
    // Alpha below 128 counts as transparent and anything else as fully opaque, so 0x80 comes back
    // as 0xFF.
    for (const std::uint32_t p : f.pixels) out.push_back((p >> 24) < 128 ? 0u : 0xFF000000u | (p & 0xFFFFFF));
    return out;
}

TEST(GifRoundTrip, DecodesExactlyWhatWasEncoded) {
    struct Case {
        std::string what;
        EncodeOptions options;
        std::vector<EncodeFrame> frames;
    };
    Lcg rng{7};
    std::vector<Case> cases;
    {
        // The 1x1 third frame sits on the last pixel of the 40x30 first frame; delays of 120 and
        // 125 ms are expected back as 120 and 130.
        Case c{"frames at offsets, transparency, delays, disposal, loops", {0, 0, 3, false}, {}};
        c.frames.push_back(Noise(rng, 0, 0, 40, 30, 5, false));
        c.frames.push_back(Noise(rng, 7, 3, 13, 17, 200, true));
        c.frames.push_back(Noise(rng, 39, 29, 1, 1, 1, false));
        c.frames[0].delayMs = 120;
        c.frames[1].delayMs = 125;
        c.frames[1].disposal = Disposal::Background;
        c.frames[2].disposal = Disposal::Previous;
        cases.push_back(std::move(c));
    }
    {
        // Heights 1 to 17 leave some interlace passes with no rows, for example a height of 1 or
        // 2.
        Case c{"interlaced, odd heights, loop forever", {50, 40, 0, true}, {}};
        for (int h : {1, 2, 3, 5, 9, 17}) c.frames.push_back(Noise(rng, 0, 0, 11, h, 17, true));
        cases.push_back(std::move(c));
    }
    {
        // 256 colours fill the table exactly; 255 colours with holes need the 256th entry for
        // transparency.
        Case c{"exactly 256 colours, and 255 plus transparency", {}, {}};
        c.frames.push_back(Noise(rng, 0, 0, 64, 64, 256, false));
        c.frames.push_back(Noise(rng, 0, 0, 64, 64, 255, true));
        cases.push_back(std::move(c));
    }
    {
        // Enough pixels of few colours that the code table fills and is cleared many times.
        Case c{"long data across many clear codes", {}, {}};
        // 500x400 is 200000 pixels drawn from 7 colours plus transparent holes.
        c.frames.push_back(Noise(rng, 0, 0, 500, 400, 7, true));
        cases.push_back(std::move(c));
    }
    {
        // One index over a whole frame makes every string the previous one plus itself,
        // hundreds of indices long; stripes repeat long strings met before. Interlaced,
        // the same strings run across the stored rows.
        Case c{"long strings", {}, {}};
        Case d{"long strings, interlaced", {0, 0, 0, true}, {}};
        EncodeFrame flat;
        flat.width = 301;
        flat.height = 203;
        flat.pixels.assign(301 * 203, 0xFF336699u);
        EncodeFrame stripes;
        stripes.width = 257;
        stripes.height = 131;
        for (int y = 0; y < stripes.height; ++y) {
            for (int x = 0; x < stripes.width; ++x) {
                const auto band = static_cast<std::uint32_t>((x / 23 + y / 17) % 3);
                // Bands change every 23 columns and 17 rows; band 0 is transparent, band 1 is
                // 0xFF402010 and band 2 is 0xFF804020.
                stripes.pixels.push_back(band == 0 ? 0u : 0xFF000000u | band * 0x402010u);
            }
        }
        c.frames = {flat, stripes};
        // The same two frames go in reversed order, so each one is coded both first and second.
        d.frames = {stripes, flat};
        cases.push_back(std::move(c));
        cases.push_back(std::move(d));
    }
    {
        Case c{"a fully transparent frame", {}, {}};
        EncodeFrame f;
        f.width = 3;
        f.height = 2;
        // Every pixel has alpha 0, so the expected frame is all zeros.
        f.pixels.assign(6, 0u);
        c.frames.push_back(f);
        cases.push_back(std::move(c));
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = EncodeGif(c.options, c.frames);
        const DecodeResult r = Decode(bytes);
        ASSERT_TRUE(r.Ok()) << r.error;
        EXPECT_EQ(r.image.loops, c.options.loops);
        if (c.options.canvasWidth > 0) {
            EXPECT_EQ(r.image.screenWidth, c.options.canvasWidth);
            EXPECT_EQ(r.image.screenHeight, c.options.canvasHeight);
        }
        // ASSERT stops the case here, because the loop below indexes the decoded frames by the
        // input count.
        ASSERT_EQ(r.image.frames.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const EncodeFrame& in = c.frames[i];
            const Frame& out = r.image.frames[i];
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_EQ(out.left, in.left);
            EXPECT_EQ(out.top, in.top);
            EXPECT_EQ(out.width, in.width);
            EXPECT_EQ(out.height, in.height);
            // Delays round to the nearest 10 ms: 125 becomes (130 / 10) * 10 = 130, and 0 stays 0.
            EXPECT_EQ(out.delayMs, (in.delayMs + 5) / 10 * 10);
            // Previous on the first frame has nothing earlier to restore and is expected back as
            // None.
            EXPECT_EQ(out.disposal, i == 0 && in.disposal == Disposal::Previous ? Disposal::None : in.disposal);
            EXPECT_EQ(out.interlaced, c.options.interlace);
            EXPECT_FALSE(out.incomplete);
            EXPECT_TRUE(Argb(out) == Expected(in));
        }
    }
}

TEST(GifRoundTrip, ManyColoursComeBackClose) {
    // A smooth picture of 40000 colours: the median cut must keep every pixel near its
    // colour, and spend the whole table.
    EncodeFrame f;
    f.width = 200;
    f.height = 200;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            // x * 255 / 199 runs from 0 to 255 with a step of more than one, so each (x, y) gets
            // its own colour.
            f.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 255 / 199) << 16 |
                               static_cast<std::uint32_t>(y * 255 / 199) << 8 | static_cast<std::uint32_t>((x + y) % 256));
        }
    }
    const DecodeResult r = Decode(EncodeGif({}, {f}));
    ASSERT_TRUE(r.Ok()) << r.error;
    const Frame& out = r.image.frames.at(0);
    // A table of 256 entries shows the median cut spent the whole table.
    EXPECT_EQ(out.palette.size(), 256u);
    const std::vector<std::uint32_t> got = Argb(out);
    long total = 0;
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            // Shifts 0, 8 and 16 compare blue, green and red; alpha is not compared.
            const int d = std::abs(static_cast<int>((got[i] >> shift) & 0xFF) - static_cast<int>((f.pixels[i] >> shift) & 0xFF));
            total += d;
            worst = std::max(worst, d);
        }
    }
    // The mean absolute error per channel, over all 3 * 40000 samples, must stay below 8.
    EXPECT_LT(static_cast<double>(total) / (3.0 * static_cast<double>(got.size())), 8.0);
    EXPECT_LT(worst, 64);
}

}  // namespace
}  // namespace zindle::media::gif
