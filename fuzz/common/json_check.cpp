/*
 * Checks JSON with a recursive-descent walk that moves one cursor, i_, through the text; each
 * grammar method returns false at the first byte that cannot continue its value. Value looks at
 * the first byte to choose Object, Array, String, Word or Number, and Object and Array call Value
 * again one level deeper, up to kMaxDepth, so deep nesting fails instead of growing the stack.
 * Document accepts only when one value, with blanks around it, uses up the whole text.
 */
#include "common/json_check.h"

#include "common/utf8_check.h"

#include <cctype>
#include <cstddef>

namespace zindle::fuzz {

namespace {

class JsonCheck {
public:
    explicit JsonCheck(std::string_view s) : s_(s) {}

    bool Document() {
        Blank();
        // Whitespace before and after the value is allowed; anything else after it makes the check
        // fail.
        if (!Value(0)) return false;
        Blank();
        return i_ == s_.size();
    }

private:
    static constexpr int kMaxDepth = 64;

    bool Value(int depth) {
        // The outermost value has depth 0 and each object or array adds one, so a value at depth
        // 65 fails.
        if (depth > kMaxDepth || i_ >= s_.size()) return false;
        switch (s_[i_]) {
            case '{': return Object(depth);
            case '[': return Array(depth);
            case '"': return String();
            case 't': return Word("true");
            case 'f': return Word("false");
            case 'n': return Word("null");
            // Any other first byte goes to Number, which consumes nothing for a byte like 'x' and
            // so fails.
            default: return Number();
        }
    }
    bool Object(int depth) {
        ++i_;
        Blank();
        if (Eat('}')) return true;
        for (;;) {
            Blank();
            // String skips its first byte without looking at it, so the opening quote of the key
            // is checked here.
            if (i_ >= s_.size() || s_[i_] != '"' || !String()) return false;
            Blank();
            if (!Eat(':')) return false;
            Blank();
            if (!Value(depth + 1)) return false;
            Blank();
            if (Eat('}')) return true;
            if (!Eat(',')) return false;
        }
    }
    bool Array(int depth) {
        ++i_;
        Blank();
        if (Eat(']')) return true;
        for (;;) {
            Blank();
            if (!Value(depth + 1)) return false;
            Blank();
            if (Eat(']')) return true;
            if (!Eat(',')) return false;
        }
    }
    // Expects the cursor on the opening quote.
    bool String() {
        ++i_;
        while (i_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            // Raw control bytes must be escaped inside a string.
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++i_ >= s_.size()) return false;
                const char e = s_[i_++];
                if (e == 'u') {
                    for (int k = 0; k < 4; ++k, ++i_) {
                        if (i_ >= s_.size() || std::isxdigit(static_cast<unsigned char>(s_[i_])) == 0) return false;
                    }
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
                continue;
            }
            if (c < 0x80) {
                ++i_;
                continue;
            }
            if (!Utf8Character()) return false;
        }
        // The text ended before the closing quote.
        return false;
    }
    bool Utf8Character() {
        // A length of zero marks an invalid sequence, which fails the string.
        const std::size_t len = Utf8MultiByteLength(s_, i_);
        i_ += len;
        return len != 0;
    }
    bool Number() {
        const std::size_t start = i_;
        Eat('-');
        // A leading "0" is taken alone, so in "012" the "12" is left over and the caller fails on
        // it; "-0.5e+3" passes in full.
        if (Eat('0')) {
        } else if (!Digits()) {
            return false;
        }
        if (Eat('.') && !Digits()) return false;
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            // At most one sign may follow the exponent mark.
            if (!Eat('+')) Eat('-');
            if (!Digits()) return false;
        }
        return i_ > start;
    }
    bool Digits() {
        const std::size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > start;
    }
    bool Word(std::string_view w) {
        // substr stops at the end of the text, so a cut-off "tru" does not match and fails.
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    bool Eat(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void Blank() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

// Each call builds a new checker, so the cursor starts at 0.
bool IsJson(std::string_view json) { return JsonCheck(json).Document(); }

}  // namespace zindle::fuzz
