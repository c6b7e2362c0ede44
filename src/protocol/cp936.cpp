#include "protocol/cp936.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace zindle::protocol {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

iconv_t Open(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: code page 936 unavailable");
    return cd;
}

// Runs one conversion; false when iconv rejects any part of the input.
bool Convert(iconv_t cd, std::string_view in, std::string& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::array<char, 64> buf{};
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) return false;
    out.assign(buf.data(), buf.size() - dstLeft);
    return true;
}

// Gathers text a character at a time in a buffer of its own and hands it to the string in
// pieces: appending a character of one to four bytes to a string costs a call and a copy
// of its own each time, which made up most of converting a line.
class ByteSink {
public:
    explicit ByteSink(std::string& out) : out_(out) {}
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;
    ~ByteSink() { Flush(); }

    // A character: at most four bytes. (Inlined by force: the sanitizers' checks make the
    // compiler leave it a call of its own, once a character.)
    [[gnu::always_inline]] void PutChar(const char* bytes, std::size_t n) {
        if (used_ + n > buf_.size()) Flush();
        for (std::size_t k = 0; k < n; ++k) buf_[used_++] = bytes[k];
    }
    // A run of any length.
    void PutRun(const char* bytes, std::size_t n) {
        Flush();
        out_.append(bytes, n);
    }
    void Flush() {
        if (used_ == 0) return;
        out_.append(buf_.data(), used_);
        used_ = 0;
    }

private:
    std::string& out_;
    std::array<char, 256> buf_;
    std::size_t used_ = 0;
};
}  // namespace

namespace {
// The code point that starts at s[i], moving i past it; a malformed sequence yields U+FFFD
// for its first byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return kReplacement;
    }
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        const auto t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((t & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}
}  // namespace

std::u32string Utf8ToCodePoints(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(NextCodePoint(s, i));
    return out;
}

std::string CodePointToUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string CodePointsToUtf8(std::u32string_view cps) {
    std::string out;
    for (char32_t cp : cps) out += CodePointToUtf8(cp);
    return out;
}

namespace {

// The shared tables. A block of 256 codes is filled from iconv once, under its own flag,
// the first time one of its codes is asked for; after that reading it needs no lock.
constexpr std::size_t kBlockSize = 256;
constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLastLead = 0xFE;
// Block 0 holds the single bytes 0x80..0xFF (by their value); block 1 + lead - 0x81 the
// codes of that lead byte (by their trail byte).
constexpr std::size_t kDecodeBlocks = 1 + (kLastLead - kFirstLead + 1);
// Characters of the Basic Multilingual Plane, by their high byte; code page 936 has no
// code for anything beyond it, and those are converted without being kept.
constexpr std::size_t kEncodeBlocks = 0x10000 / kBlockSize;

struct Utf8Char {
    std::uint8_t size;  // 1..4
    std::array<char, 4> bytes;
};
struct Code {
    std::uint8_t size;  // 0: no code
    std::array<char, 2> bytes;
};

// A block fills once; `ready` spares every later look-up the once-flag's own call.
struct Once {
    std::once_flag flag;
    std::atomic<bool> ready;
};

template <class Fill>
[[gnu::noinline]] void FillNow(Once& once, Fill& fill) {
    std::call_once(once.flag, [&once, &fill] {
        fill();
        once.ready.store(true, std::memory_order_release);
    });
}

// Every lookup passes here: the test of a block already filled stays in the caller.
template <typename Fill>
inline void FillOnce(Once& once, Fill fill) {
    if (!once.ready.load(std::memory_order_acquire)) [[unlikely]] FillNow(once, fill);
}

struct Tables {
    std::array<Once, kDecodeBlocks> decodeFilled;
    std::array<std::array<Utf8Char, kBlockSize>, kDecodeBlocks> decoded;
    std::array<Once, kEncodeBlocks> encodeFilled;
    std::array<std::array<Code, kBlockSize>, kEncodeBlocks> encoded;
};

// All zeros until filled, so the pages of blocks never used cost no memory.
Tables& Shared() {
    static constinit Tables tables{};
    return tables;
}

struct Handle {
    explicit Handle(const char* to, const char* from) : cd(Open(to, from)) {}
    ~Handle() { iconv_close(cd); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    iconv_t cd;
};

// The character of one code through an open handle, as UTF-8; U+FFFD when the code page
// does not define it.
std::string DecodeWith(iconv_t cd, std::string_view code) {
    std::string out;
    if (!Convert(cd, code, out) || out.empty()) out = CodePointToUtf8(kReplacement);
    return out;
}

// The one or two bytes of a character through an open handle; nothing without a code.
std::optional<std::string> EncodeWith(iconv_t cd, char32_t cp) {
    std::string out;
    if (Convert(cd, CodePointToUtf8(cp), out) && !out.empty() && out.size() <= 2) return out;
    return std::nullopt;
}

// What the tables do not hold goes through a handle of the thread's own (opening one costs
// far more than a conversion; a conversion starts from a reset state).
std::string DecodeUncached(std::string_view code) {
    thread_local const Handle h("UTF-8", "CP936");
    return DecodeWith(h.cd, code);
}

std::optional<std::string> EncodeUncached(char32_t cp) {
    thread_local const Handle h("CP936", "UTF-8");
    return EncodeWith(h.cd, cp);
}

// The table look-ups run once a character: inlined by force, as the sanitizers' checks
// would otherwise leave each a call of its own.
[[gnu::always_inline]] inline const Utf8Char& DecodedBlockEntry(std::size_t block, unsigned char index) {
    Tables& t = Shared();
    FillOnce(t.decodeFilled[block], [&t, block] {
        Handle h("UTF-8", "CP936");
        for (std::size_t i = 0; i < kBlockSize; ++i) {
            std::string code;
            if (block == 0) {
                if (i < 0x80) continue;  // never asked for: ASCII reads as itself
                code.assign(1, static_cast<char>(i));
            } else {
                code = {static_cast<char>(kFirstLead + block - 1), static_cast<char>(i)};
            }
            std::string utf8 = DecodeWith(h.cd, code);
            // One code is one character; anything longer is no character of the code page.
            if (utf8.size() > 4) utf8 = CodePointToUtf8(kReplacement);
            Utf8Char& entry = t.decoded[block][i];
            entry.size = static_cast<std::uint8_t>(utf8.size());
            std::copy(utf8.begin(), utf8.end(), entry.bytes.begin());
        }
    });
    return t.decoded[block][index];
}

// A code of one byte (0x80..0xFF) or of a lead byte and any second byte, from the table.
[[gnu::always_inline]] inline const Utf8Char* Decoded(std::string_view code) {
    const auto first = static_cast<unsigned char>(code[0]);
    if (code.size() == 1 && first >= 0x80) return &DecodedBlockEntry(0, first);
    if (code.size() == 2 && first >= kFirstLead && first <= kLastLead) {
        return &DecodedBlockEntry(1 + first - kFirstLead, static_cast<unsigned char>(code[1]));
    }
    return nullptr;
}

[[gnu::always_inline]] inline const Code& EncodedEntry(char32_t cp) {
    Tables& t = Shared();
    const std::size_t block = cp / kBlockSize;
    FillOnce(t.encodeFilled[block], [&t, block] {
        Handle h("CP936", "UTF-8");
        for (std::size_t i = 0; i < kBlockSize; ++i) {
            const auto code = EncodeWith(h.cd, static_cast<char32_t>(block * kBlockSize + i));
            if (!code) continue;
            Code& entry = t.encoded[block][i];
            entry.size = static_cast<std::uint8_t>(code->size());
            std::copy(code->begin(), code->end(), entry.bytes.begin());
        }
    });
    return t.encoded[block][cp % kBlockSize];
}

// Puts the code of `cp`; false when it has none.
bool AppendCode(char32_t cp, ByteSink& out) {
    if (cp < 0x80) {
        const char c = static_cast<char>(cp);
        out.PutChar(&c, 1);
        return true;
    }
    if (cp >= 0x10000) {
        const auto code = EncodeUncached(cp);
        if (code) out.PutChar(code->data(), code->size());
        return code.has_value();
    }
    const Code& code = EncodedEntry(cp);
    out.PutChar(code.bytes.data(), code.size);
    return code.size != 0;
}

}  // namespace

std::optional<std::string> Cp936::EncodeChar(char32_t cp) {
    std::string out;
    {
        ByteSink sink(out);
        if (!AppendCode(cp, sink)) return std::nullopt;
    }
    return out;
}

std::string Cp936::DecodeCode(std::string_view code) {
    // ASCII reads as itself.
    if (!code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(code);
    }
    if (code.empty() || code.size() > 2) return DecodeUncached(code);
    if (const Utf8Char* known = Decoded(code)) return std::string(known->bytes.data(), known->size);
    return DecodeUncached(code);
}

namespace {
// Where the run of ASCII that starts at s[from] ends.
size_t AsciiRunEnd(std::string_view s, size_t from) {
    while (from < s.size() && static_cast<unsigned char>(s[from]) < 0x80) ++from;
    return from;
}

// Encodes `utf8` onto `out`; false as soon as a character has no code, unless
// `skipMissing`.
bool EncodeOnto(std::string_view utf8, bool skipMissing, std::string& out) {
    out.reserve(out.size() + utf8.size());
    ByteSink sink(out);
    for (size_t i = 0; i < utf8.size();) {
        const size_t ascii = AsciiRunEnd(utf8, i);
        if (ascii != i) {
            sink.PutRun(utf8.data() + i, ascii - i);
            i = ascii;
            continue;
        }
        if (!AppendCode(NextCodePoint(utf8, i), sink) && !skipMissing) return false;
    }
    return true;
}
}  // namespace

std::string Cp936::Encode(std::string_view utf8) {
    std::string out;
    EncodeOnto(utf8, true, out);
    return out;
}

std::optional<std::string> Cp936::EncodeAll(std::string_view utf8) {
    std::string out;
    if (!EncodeOnto(utf8, false, out)) return std::nullopt;
    return out;
}

std::string Cp936::Decode(std::string_view bytes) {
    std::string out;
    // Every byte gives at least one: a short text stays in the string's own space.
    out.reserve(bytes.size());
    ByteSink sink(out);
    size_t i = 0;
    while (i < bytes.size()) {
        // A run of ASCII reads as itself.
        const size_t ascii = AsciiRunEnd(bytes, i);
        if (ascii != i) {
            sink.PutRun(bytes.data() + i, ascii - i);
            i = ascii;
            continue;
        }
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A lead byte pairs only with a byte that can follow it; otherwise it stands alone
        // (as an unknown character), so a broken pair cannot swallow the '$' or '=' after it.
        size_t len = 1;
        if (b >= kFirstLead && b <= kLastLead && i + 1 < bytes.size()) {
            const auto t = static_cast<unsigned char>(bytes[i + 1]);
            if (t >= 0x40 && t <= 0xFE && t != 0x7F) len = 2;
        }
        const Utf8Char* known = Decoded(std::string_view(bytes.data() + i, len));
        sink.PutChar(known->bytes.data(), known->size);
        i += len;
    }
    sink.Flush();
    return out;
}

}  // namespace zindle::protocol
