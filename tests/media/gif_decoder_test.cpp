/*
 * Checks the GIF decoder and the compositor. Files are built with the GifBytes and CodeWriter
 * helpers, or from raw blocks, and passed to Decode; the DecodeResult's Image is then checked for
 * its frames, palettes, control fields, canvas and loop count. Broken, truncated or oversized
 * files must fail with a one-line error and no frames. Decoded images then go to Compositor, whose
 * Show(i) returns the canvas after frame i. That canvas is compared with fixed letter pictures,
 * and with PlainPlayer, a reference that applies disposal and transparency one pixel at a time.
 */
#include "media/gif/gif_decoder.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "gif_test_support.h"
#include "media/gif/gif_encoder.h"

namespace zindle::media::gif {
namespace {

using testing::Bytes;
using testing::CodeWriter;
using testing::GifBytes;

// Four colours, with black, red, green and blue at indices 0 to 3; the constants K, R, G and B
// below name these indices.
const std::vector<std::uint32_t> kPal4 = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
// A two-entry table, used as a local table and to test indices that lie past the end of a table.
const std::vector<std::uint32_t> kPal2 = {0x111111, 0x222222};

// A 2x1 image with indices 1 and 2 under a global kPal4, so the signature is the only thing that
// differs between the cases that use it.
Bytes OneImage(const std::string& signature) {
    return GifBytes(signature, 2, 1, kPal4).Image(0, 0, 2, 1, {1, 2}).Done();
}

// ---- Files that load, and what they hold ----

struct LoadCase {
    // Printed by SCOPED_TRACE so that a failing check names its case.
    std::string what;
    Bytes bytes;
    // Runs on the decoded image only after Decode has succeeded.
    std::function<void(const Image&)> check;
};

TEST(GifDecoder, LoadsWhatTheFileSays) {
    const std::vector<LoadCase> cases = {
        {"GIF87a with a global table", OneImage("GIF87a"),
         [](const Image& img) {
             ASSERT_EQ(img.frames.size(), 1u);
             const Frame& f = img.frames[0];
             EXPECT_EQ(f.indices, (std::vector<std::uint8_t>{1, 2}));
             EXPECT_EQ(f.palette, kPal4);
             EXPECT_FALSE(f.localTable);
             EXPECT_FALSE(f.hasControl);
             // Without a control extension the delay is 0, the disposal is None and the
             // transparent index is -1.
             EXPECT_EQ(f.delayMs, 0);
             EXPECT_EQ(f.disposal, Disposal::None);
             EXPECT_EQ(f.transparentIndex, -1);
             EXPECT_FALSE(f.incomplete);
             // A loops value of -1 means the file has no loop block, as distinct from 0, which the
             // NETSCAPE case below reads as forever.
             EXPECT_EQ(img.loops, -1);
         }},
        {"signature in capitals", OneImage("GIF89A"), [](const Image& img) { EXPECT_EQ(img.frames.size(), 1u); }},
        {"signature in small letters", OneImage("gif87a"), [](const Image& img) { EXPECT_EQ(img.frames.size(), 1u); }},
        {"a local table serves its own image only",
         GifBytes("GIF89a", 1, 1, kPal4).Image(0, 0, 1, 1, {1}, kPal2).Image(0, 0, 1, 1, {1}).Done(),
         [](const Image& img) {
             ASSERT_EQ(img.frames.size(), 2u);
             EXPECT_TRUE(img.frames[0].localTable);
             EXPECT_EQ(img.frames[0].palette, kPal2);
             // The second image has no table of its own and falls back to the global kPal4.
             EXPECT_EQ(img.frames[1].palette, kPal4);
         }},
        {"a local table where there is no global one",
         GifBytes("GIF89a", 1, 1).Image(0, 0, 1, 1, {0}, kPal2).Done(),
         [](const Image& img) { EXPECT_EQ(img.frames.at(0).palette, kPal2); }},
        {"the control extension applies to the next image only",
         GifBytes("GIF89a", 1, 1, kPal4).Control(2, 7, 3).Image(0, 0, 1, 1, {3}).Image(0, 0, 1, 1, {3}).Done(),
         [](const Image& img) {
             ASSERT_EQ(img.frames.size(), 2u);
             EXPECT_TRUE(img.frames[0].hasControl);
             // A delay field of 7 comes out as 70 milliseconds, since GIF counts delays in
             // hundredths of a second.
             EXPECT_EQ(img.frames[0].delayMs, 70);
             EXPECT_EQ(img.frames[0].disposal, Disposal::Background);
             EXPECT_EQ(img.frames[0].transparentIndex, 3);
             EXPECT_FALSE(img.frames[1].hasControl);
             EXPECT_EQ(img.frames[1].delayMs, 0);
             EXPECT_EQ(img.frames[1].disposal, Disposal::None);
             // The second image gets every default again, so control values do not carry over.
             EXPECT_EQ(img.frames[1].transparentIndex, -1);
         }},
        {"disposal keeps its two low bits; restore-previous on the first frame is none",
         GifBytes("GIF89a", 1, 1, kPal4)
             .Control(3, 0).Image(0, 0, 1, 1, {0})
             .Control(7, 0).Image(0, 0, 1, 1, {0})
             .Control(5, 0).Image(0, 0, 1, 1, {0})
             .Control(1, 0).Image(0, 0, 1, 1, {0}).Done(),
         [](const Image& img) {
             ASSERT_EQ(img.frames.size(), 4u);
             // Only the two low bits count: 3 on the first frame becomes None, 7 & 3 = 3 is
             // Previous, and 5 & 3 = 1 is Keep, the same as 1 itself.
             EXPECT_EQ(img.frames[0].disposal, Disposal::None);
             EXPECT_EQ(img.frames[1].disposal, Disposal::Previous);
             EXPECT_EQ(img.frames[2].disposal, Disposal::Keep);
             EXPECT_EQ(img.frames[3].disposal, Disposal::Keep);
         }},
        {"transparent index without its flag is not transparent",
         GifBytes("GIF89a", 1, 1, kPal4).Raw({0x21, 0xF9, 4, 0x00, 0, 0, 2, 0}).Image(0, 0, 1, 1, {2}).Done(),
         [](const Image& img) { EXPECT_EQ(img.frames.at(0).transparentIndex, -1); }},
        {"NETSCAPE2.0 loop count", GifBytes("GIF89a", 1, 1, kPal4).Loops(3).Image(0, 0, 1, 1, {0}).Done(),
         [](const Image& img) { EXPECT_EQ(img.loops, 3); }},
        {"NETSCAPE2.0 forever, name in small letters",
         GifBytes("GIF89a", 1, 1, kPal4).Loops(0, "netscape2.0").Image(0, 0, 1, 1, {0}).Done(),
         [](const Image& img) { EXPECT_EQ(img.loops, 0); }},
        {"a loop block of another size or application is skipped",
         GifBytes("GIF89a", 1, 1, kPal4)
             .Raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 5, 1, 9, 0, 0, 0, 0})
             .Loops(4, "ANIMEXTS1.0").Image(0, 0, 1, 1, {0}).Done(),
         [](const Image& img) { EXPECT_EQ(img.loops, -1); }},
        {"the canvas is the union of the frames, not the header's screen",
         GifBytes("GIF89a", 1, 1, kPal4).Image(3, 2, 4, 1, {0, 0, 0, 0}).Image(0, 5, 1, 2, {0, 0}).Done(),
         [](const Image& img) {
             // The first frame reaches x = 3 + 4 = 7 and the second reaches y = 5 + 2 = 7, so the
             // canvas is 7x7 although the header's screen is 1x1.
             EXPECT_EQ(img.canvasWidth, 7);
             EXPECT_EQ(img.canvasHeight, 7);
             EXPECT_EQ(img.screenWidth, 1);
         }},
        {"comments, plain text, unknown extensions and zero bytes are skipped",
         GifBytes("GIF89a", 1, 1, kPal4)
             .Raw({0x21, 0xFE, 3, 'h', 'i', '!', 0, 0x00, 0x00})
             .Raw({0x21, 0x01, 12, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 'x', 0})
             .Raw({0x21, 0x42, 0})
             .Image(0, 0, 1, 1, {2}).Done(),
         [](const Image& img) { EXPECT_EQ(img.frames.at(0).indices, (std::vector<std::uint8_t>{2})); }},
        {"an unknown introducer ends the file like the trailer",
         [] {
             Bytes b = GifBytes("GIF89a", 1, 1, kPal4).Image(0, 0, 1, 1, {1}).b;
             // Appended after the image, where the trailer would go.
             b.push_back(0x99);  // whatever follows is never read
             return b;
         }(),
         [](const Image& img) { EXPECT_EQ(img.frames.size(), 1u); }},
        {"interlaced rows are put back in order",
         // One column of nine rows whose index is its row number, stored in pass order.
         GifBytes("GIF89a", 1, 1).Image(0, 0, 1, 9, {0, 8, 4, 2, 6, 1, 3, 5, 7}, std::vector<std::uint32_t>(16), true).Done(),
         [](const Image& img) {
             // The stored order 0, 8, 4, 2, 6, 1, 3, 5, 7 follows the four GIF interlace passes:
             // every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd from 1.
             EXPECT_TRUE(img.frames.at(0).interlaced);
             EXPECT_EQ(img.frames.at(0).indices, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
         }},
        {"hand-coded data: clear 0 0 1 then 2 end at four bits",
         GifBytes("GIF89a", 2, 2, kPal4).Raw({0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x00, 2, 3, 0x04, 0x22, 0x05, 0}).Done(),
         [](const Image& img) { EXPECT_EQ(img.frames.at(0).indices, (std::vector<std::uint8_t>{0, 0, 1, 2})); }},
        {"data that stops early keeps what decoded; the rest is transparent",
         GifBytes("GIF89a", 4, 1, kPal4)
             .Control(0, 0, 3)
             .Raw({0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0x00, 2})
             .Data(CodeWriter().Put(4, 3).Put(1, 3).Done())  // clear, 1: six bits, no end code
             .Done(),
         [](const Image& img) {
             const Frame& f = img.frames.at(0);
             EXPECT_TRUE(f.incomplete);
             // Only index 1 decoded; the three pixels it never reached are filled with the
             // transparent index 3 set by the control extension.
             EXPECT_EQ(f.indices, (std::vector<std::uint8_t>{1, 3, 3, 3}));
         }},
        {"data for more indices than the image holds: the string across its end is cut",
         // Forty of one index code as strings of 1, 2, .. 8 indices, the last of them
         // running from index 28 to 35 of a 5x6 image.
         GifBytes("GIF89a", 5, 6, kPal4).Image(0, 0, 5, 6, std::vector<std::uint8_t>(40, 2)).Done(),
         [](const Image& img) {
             // Strings of 1 to 8 indices add up to 36, six more than the 30 pixels. The excess is
             // dropped, and the frame does not count as incomplete because every pixel was filled.
             EXPECT_FALSE(img.frames.at(0).incomplete);
             EXPECT_EQ(img.frames.at(0).indices, std::vector<std::uint8_t>(30, 2));
         }},
        {"interlaced data that stops early leaves the rows it did not reach transparent",
         // Rows 0, 8 and 4 are stored first.
         GifBytes("GIF89a", 1, 1).Control(0, 0, 15).Image(0, 0, 1, 9, {0, 8, 4}, std::vector<std::uint32_t>(16), true).Done(),
         [](const Image& img) {
             // The sixteen-entry table makes 15 a valid transparent index. The rows that were not
             // reached, 1 to 3 and 5 to 7, take that index.
             EXPECT_TRUE(img.frames.at(0).incomplete);
             EXPECT_EQ(img.frames.at(0).indices, (std::vector<std::uint8_t>{0, 15, 15, 15, 4, 15, 15, 15, 8}));
         }},
        {"a code from beyond the table stops the image",
         // clear, 1, then 7 while the next free code is 6.
         GifBytes("GIF89a", 3, 1, kPal4)
             .Raw({0x2C, 0, 0, 0, 0, 3, 0, 1, 0, 0x00, 2})
             .Data(CodeWriter().Put(4, 3).Put(1, 3).Put(7, 3).Put(5, 3).Done()).Done(),
         [](const Image& img) {
             EXPECT_TRUE(img.frames.at(0).incomplete);
             // This frame has no transparent index, so the two pixels after the decoded 1 hold 0.
             EXPECT_EQ(img.frames.at(0).indices, (std::vector<std::uint8_t>{1, 0, 0}));
         }},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodeResult r = Decode(c.bytes);
        // Every load case must decode; on failure the decoder's own reason is printed.
        ASSERT_TRUE(r.Ok()) << r.error;
        c.check(r.image);
    }
}

// ---- Files that do not load ----

TEST(GifDecoder, RefusesFilesThatCannotLoadWithOneLineReason) {
    struct Case {
        std::string what;
        Bytes bytes;
    };
    // A signature with a fifth character of 8 or 0 is refused, as are files with no image, no
    // colour table, no trailer, only empty images, a code size of 12, or a size over the limit.
    const std::vector<Case> cases = {
        {"GIF88a", OneImage("GIF88a")},
        {"fifth character neither 7 nor 9", OneImage("GIF80a")},
        {"not a GIF at all", OneImage("\x89PNG\r\n")},
        {"shorter than a signature", Bytes{'G', 'I', 'F'}},
        {"empty", Bytes{}},
        {"no image", GifBytes("GIF89a", 1, 1, kPal4).Loops(0).Done()},
        {"an image with no colour table", GifBytes("GIF89a", 1, 1).Image(0, 0, 1, 1, {0}).Done()},
        {"no trailer", GifBytes("GIF89a", 1, 1, kPal4).Image(0, 0, 1, 1, {0}).b},
        {"every image empty", GifBytes("GIF89a", 1, 1, kPal4).Raw({0x2C, 0, 0, 0, 0, 0, 0, 5, 0, 0, 2, 0}).Done()},
        {"LZW code size 12", GifBytes("GIF89a", 1, 1, kPal4).Raw({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 12, 1, 0, 0}).Done()},
        {"larger than allowed",
         GifBytes("GIF89a", 1, 1, kPal4).Raw({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0}).Done()},
        {"one pixel far out makes a canvas larger than allowed",
         GifBytes("GIF89a", 1, 1, kPal4).Image(0x1388, 0x1388, 1, 1, {0}).Done()},
    };
    for (const Case& c : cases) {
        const DecodeResult r = Decode(c.bytes);
        EXPECT_FALSE(r.Ok()) << c.what;
        // A refused file also yields no partial frames, and its reason fits on a single line.
        EXPECT_TRUE(r.image.frames.empty()) << c.what;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(GifDecoder, LimitsTheNumberOfFrames) {
    GifBytes three("GIF89a", 1, 1, kPal4);
    for (int i = 0; i < 3; ++i) three.Image(0, 0, 1, 1, {0});
    const Bytes bytes = three.Done();
    DecodeLimits limits;
    // The limit is inclusive: exactly three frames pass at 3, and the same file fails at 2.
    limits.maxFrames = 3;
    EXPECT_TRUE(Decode(bytes, limits).Ok());
    limits.maxFrames = 2;
    EXPECT_FALSE(Decode(bytes, limits).Ok());
}

TEST(GifDecoder, EveryCutOfAFileFailsCleanly) {
    // Two frames with a loop block, a local table and control extensions: cutting it at
    // any byte lands inside some block, and no cut may read past the end or succeed.
    const Bytes whole = GifBytes("GIF89a", 4, 4, kPal4)
                            .Loops(2)
                            .Control(1, 5, 0)
                            .Image(0, 0, 4, 4, std::vector<std::uint8_t>(16, 2))
                            .Raw({0x21, 0xFE, 2, 'o', 'k', 0})
                            .Control(3, 5)
                            .Image(1, 1, 2, 2, {1, 2, 3, 0}, kPal2)
                            .Done();
    ASSERT_TRUE(Decode(whole).Ok());
    // Every prefix from the empty file up to one byte short is tried; the whole file itself is
    // not.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        // A copy of exactly n bytes, so a read past the end is caught by the sanitizers.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        const DecodeResult r = Decode(cut);
        EXPECT_FALSE(r.Ok()) << "cut at " << n;
        // Even a cut that happens to land between blocks must give a reason.
        EXPECT_FALSE(r.error.empty());
    }
}

// ---- LZW table handling ----

int BitLength(int v) { return static_cast<int>(std::bit_width(static_cast<unsigned>(v))); }

TEST(GifDecoder, KeepsAFullTableUntilTheEncoderClearsIt) {
    // Code size 2: clear 4, end 5. After the clear every code but the first adds an entry,
    // so code i is read with as many bits as the largest code that may come next needs
    // (never more than 12). 5000 literal codes fill the table at 4096 and go on with it
    // full ("deferred clear"); then 4095, the last entry, must still mean what it was
    // defined as: the literal of code 4089 followed by that of code 4090.
    std::vector<std::uint8_t> expect;
    CodeWriter w;
    // The clear code 4 is sent at 3 bits.
    w.Put(4, 3);
    int i = 0;
    for (; i < 5000; ++i) {
        const int lit = i % 2;
        // For example, i = 0 is sent with BitLength(5) = 3 bits and i = 3 with BitLength(8) = 4
        // bits. From i = 4091 on, BitLength(4096) = 13 is capped at 12.
        w.Put(lit, std::min(12, BitLength(5 + i)));
        expect.push_back(static_cast<std::uint8_t>(lit));
    }
    w.Put(4095, 12);
    // Each literal is i % 2, so entry 4095 expands to 4089 % 2 = 1 followed by 4090 % 2 = 0.
    expect.push_back(static_cast<std::uint8_t>(4089 % 2));
    expect.push_back(static_cast<std::uint8_t>(4090 % 2));
    // A clear after a full table starts again at 3 bits.
    // Then literal 3 twice (defining 6 as 3 3) and 6 itself, the end code at four bits.
    w.Put(4, 12).Put(3, 3).Put(3, 3).Put(6, 3).Put(5, 4);
    // Literal 3, literal 3, then code 6, which expands to 3 3, give four 3s in all.
    expect.insert(expect.end(), {3, 3, 3, 3});
    // 5000 literals, 2 from code 4095 and 4 from the last group make 5006 indices. The frame is n
    // by 1, so it holds exactly that many pixels and a shortfall would mark it incomplete.
    const auto n = static_cast<int>(expect.size());
    const Bytes file = GifBytes("GIF89a", 1, 1, kPal4)
                           .Raw({0x2C, 0, 0, 0, 0, static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8), 1, 0, 0x00, 2})
                           .Data(w.Done())
                           .Done();
    const DecodeResult r = Decode(file);
    ASSERT_TRUE(r.Ok()) << r.error;
    // The data ends on an end code, so the frame is complete and no pixel is left to filler.
    EXPECT_FALSE(r.image.frames[0].incomplete);
    EXPECT_EQ(r.image.frames[0].indices, expect);
}

// ---- Composition ----

// One letter per canvas pixel, rows joined by '/': '.' transparent, k black, r g b.
std::string Picture(const std::vector<std::uint32_t>& canvas, int width) {
    // Colours are compared as whole ARGB words, so a pixel that is not fully opaque or fully
    // transparent shows as '?'.
    std::string s;
    for (std::size_t i = 0; i < canvas.size(); ++i) {
        // A '/' goes before the first pixel of each row after the first.
        if (i > 0 && i % static_cast<std::size_t>(width) == 0) s += '/';
        switch (canvas[i]) {
            // Zero is a fully transparent pixel; the others have alpha 0xFF.
            case 0x00000000: s += '.'; break;
            case 0xFF000000: s += 'k'; break;
            case 0xFFFF0000: s += 'r'; break;
            case 0xFF00FF00: s += 'g'; break;
            case 0xFF0000FF: s += 'b'; break;
            default: s += '?';
        }
    }
    return s;
}

// kPal4 indices
constexpr std::uint8_t K = 0, R = 1, G = 2, B = 3;

TEST(GifCompositor, HonoursDisposalTransparencyAndTheMask) {
    struct Case {
        std::string what;
        Bytes bytes;
        bool masked;
        std::vector<std::size_t> show;
        // One picture for each entry of show, in the same order.
        std::vector<std::string> expect;  // after each Show
    };
    const std::vector<Case> cases = {
        {"frames draw over the kept canvas; transparent pixels leave it as it was",
         GifBytes("GIF89a", 3, 1, kPal4).Image(0, 0, 3, 1, {R, R, R}).Control(1, 0, B).Image(1, 0, 2, 1, {G, B}).Done(),
         false, {0, 1}, {"rrr", "rgr"}},
        {"background clears the frame's rectangle to transparent before the next frame",
         GifBytes("GIF89a", 3, 2, kPal4).Control(2, 0).Image(0, 0, 2, 2, {R, R, R, R}).Image(1, 1, 2, 1, {G, G}).Done(),
         true, {0, 1}, {"rr./rr.", ".../.gg"}},
        {"previous puts back the canvas as it was before that frame",
         GifBytes("GIF89a", 3, 1, kPal4)
             .Image(0, 0, 3, 1, {R, R, R})
             .Control(3, 0).Image(0, 0, 2, 1, {G, G})
             .Image(2, 0, 1, 1, {B}).Done(),
         true, {0, 1, 2}, {"rrr", "ggr", "rrb"}},
        {"previous on the first frame is kept like none",
         GifBytes("GIF89a", 2, 1, kPal4).Control(3, 0).Image(0, 0, 2, 1, {R, R}).Image(1, 0, 1, 1, {G}).Done(),
         false, {0, 1}, {"rr", "rg"}},
        {"without a mask what no frame covers is opaque black",
         GifBytes("GIF89a", 2, 1, kPal4).Image(0, 0, 1, 1, {R}).Image(1, 0, 1, 1, {G}).Done(),
         false, {0, 1}, {"rk", "rg"}},
        {"a transparent later frame and an uncovering first frame need the mask",
         GifBytes("GIF89a", 2, 1, kPal4).Image(0, 0, 1, 1, {R}).Control(0, 0, B).Image(1, 0, 1, 1, {B}).Done(),
         true, {0, 1}, {"r.", "r."}},
        {"a transparent first frame needs the mask even when it covers the canvas",
         GifBytes("GIF89a", 2, 1, kPal4).Control(0, 0, G).Image(0, 0, 2, 1, {R, G}).Image(0, 0, 1, 1, {B}).Done(),
         true, {0, 1}, {"r.", "b."}},
        {"a single frame shows its transparent pixels through",
         GifBytes("GIF89a", 2, 1, kPal4).Control(0, 0, G).Image(0, 0, 2, 1, {R, G}).Done(),
         true, {0}, {"r."}},
        {"showing the first frame again starts from a clear canvas",
         GifBytes("GIF89a", 2, 1, kPal4).Control(2, 0).Image(0, 0, 1, 1, {R}).Image(1, 0, 1, 1, {G}).Done(),
         true, {0, 1, 0}, {"r.", ".g", "r."}},
        {"an index past the colour table is black",
         GifBytes("GIF89a", 2, 1, kPal2).Image(0, 0, 2, 1, {3, 3}).Done(),
         true, {0}, {"kk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodeResult r = Decode(c.bytes);
        ASSERT_TRUE(r.Ok()) << r.error;
        // A new compositor for each case. Masked() tells whether the canvas needs transparency,
        // that is, whether uncovered or transparent pixels show as clear or as opaque black.
        Compositor comp(r.image);
        EXPECT_EQ(comp.Masked(), c.masked);
        for (std::size_t i = 0; i < c.show.size(); ++i) {
            // Show returns the whole canvas, which is converted to letters by rows of the decoded
            // canvas width.
            EXPECT_EQ(Picture(comp.Show(c.show[i]), r.image.canvasWidth), c.expect[i]) << "show #" << i;
        }
    }
}

// Frames of runs: opaque runs of random colours and, when `holes`, transparent runs, of
// 1 to 24 pixels, so that runs start and end anywhere in a group of eight.
EncodeFrame Runs(std::uint32_t& seed, int left, int top, int w, int h, bool holes, Disposal disposal) {
    // Each frame gets its own offset, size and disposal. The pixels are filled in runs until w * h
    // are written.
    EncodeFrame f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    f.disposal = disposal;
    // A linear congruential step on the shared seed; shifting by 8 drops the weakest low bits.
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    while (f.pixels.size() < static_cast<std::size_t>(w * h)) {
        // With holes, about one run in three is transparent, 0; otherwise each run takes one of
        // six opaque colours.
        const std::uint32_t colour = holes && next() % 3 == 0 ? 0u : 0xFF000000u | (next() % 6) * 0x2A3B4Cu;
        // Each run is 1 to 24 pixels long and is cut short at the frame's end, so the last run may
        // be shorter.
        for (std::uint32_t n = 1 + next() % 24; n > 0 && f.pixels.size() < static_cast<std::size_t>(w * h); --n) {
            f.pixels.push_back(colour);
        }
    }
    return f;
}

// The canvas after each show, pixel by pixel as the format describes it.
class PlainPlayer {
public:
    // Blank is what the canvas starts as and what Background disposal restores: transparent when
    // the compositor is masked, opaque black otherwise.
    PlainPlayer(const Image& img, std::uint32_t blank) : img_(img), blank_(blank) {}
    const std::vector<std::uint32_t>& Show(std::size_t index) {
        // Maps a pixel of frame f to its place on the canvas, using the frame's offset.
        const auto at = [this](const Frame& f, int x, int y) -> std::uint32_t& {
            return canvas_[static_cast<std::size_t>((f.top + y) * img_.canvasWidth + f.left + x)];
        };
        // Showing frame 0 always starts from a blank canvas, even after later frames have been
        // shown.
        if (index == 0) {
            canvas_.assign(static_cast<std::size_t>(img_.canvasWidth * img_.canvasHeight), blank_);
        } else if (shown_ >= 0) {
            const Frame& p = img_.frames[static_cast<std::size_t>(shown_)];
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x) {
                    if (p.disposal == Disposal::Background) at(p, x, y) = blank_;
                    if (p.disposal == Disposal::Previous) at(p, x, y) = saved_[static_cast<std::size_t>(y * p.width + x)];
                }
            }
        }
        const Frame& f = img_.frames[index];
        // Keeps the pixels under this frame's rectangle as they were before drawing, in case this
        // frame's disposal is Previous.
        saved_.clear();
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                saved_.push_back(at(f, x, y));
                const std::size_t i = f.indices[static_cast<std::size_t>(y * f.width + x)];
                // A transparent index leaves the canvas pixel as it was.
                if (static_cast<int>(i) == f.transparentIndex) continue;
                // An index past the palette draws opaque black, as in the compositor case above.
                at(f, x, y) = 0xFF000000u | (i < f.palette.size() ? f.palette[i] : 0u);
            }
        }
        // Recorded so that the next Show undoes this frame's disposal.
        shown_ = static_cast<int>(index);
        return canvas_;
    }

private:
    const Image& img_;
    std::uint32_t blank_;
    std::vector<std::uint32_t> canvas_;
    std::vector<std::uint32_t> saved_;
    // -1 until the first Show, so there is no disposal to undo.
    int shown_ = -1;
};

TEST(GifCompositor, WideFramesComposeAsPixelByPixel) {
    // Frames wide enough that the compositor's runs of eight come into play: canvas-wide
    // frames, frames at odd offsets and widths, transparent runs of every length, every
    // disposal, and frame 1 shown again after the others.
    std::uint32_t seed = 99;
    // Not a multiple of eight, so rows end partway through a group of eight.
    const int w = 45;
    const int h = 21;
    struct Case {
        std::string what;
        std::vector<EncodeFrame> frames;
    };
    const std::vector<Case> cases = {
        {"an opaque first frame over the whole canvas",
         {Runs(seed, 0, 0, w, h, false, Disposal::Keep), Runs(seed, 3, 2, 37, 11, true, Disposal::Previous),
          Runs(seed, 0, 5, w, 9, true, Disposal::Background), Runs(seed, 1, 1, 20, 19, false, Disposal::None),
          Runs(seed, 17, 0, 28, 21, true, Disposal::Previous), Runs(seed, 40, 20, 5, 1, true, Disposal::Keep)}},
        {"a first frame with holes",
         {Runs(seed, 0, 0, w, h, true, Disposal::Background), Runs(seed, 0, 0, w, h, true, Disposal::Previous),
          Runs(seed, 9, 4, 33, 17, true, Disposal::Keep), Runs(seed, 2, 3, 41, 8, false, Disposal::Background)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodeResult r = Decode(EncodeGif({}, c.frames));
        ASSERT_TRUE(r.Ok()) << r.error;
        // The canvas-wide frames make the decoded canvas exactly w wide.
        ASSERT_EQ(r.image.canvasWidth, w);
        Compositor comp(r.image);
        // The reference starts from the same blank as the compositor.
        PlainPlayer plain(r.image, comp.Masked() ? 0x00000000u : 0xFF000000u);
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < c.frames.size(); ++i) order.push_back(i);
        // After frames 0 to n-1 in order, frame 0 resets the canvas, frames 1 and 2 are drawn over
        // it again, and frame 0 is shown once more.
        order.insert(order.end(), {0, 1, 2, 0});
        for (const std::size_t i : order) {
            // The whole canvas is compared, and the first mismatch stops the case.
            ASSERT_TRUE(comp.Show(i) == plain.Show(i)) << "frame " << i;
        }
    }
}

}  // namespace
}  // namespace zindle::media::gif
