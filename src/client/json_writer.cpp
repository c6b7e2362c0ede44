/*
 * Builds JSON text into one string as calls come in. A stack of flags, one per open object or
 * array, decides where commas go, and afterKey_ keeps the value that follows a key from taking
 * one. The caller must pair each Begin with its End and follow each Key with exactly one value;
 * the writer checks neither.
 */
#include "client/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zindle::client {

// No comma goes right after a key, before a container's first element, or at top level. For
// example, BeginObject, Key a, Value 1, Key b writes {"a":1,"b".
void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::BeginObject() { Separate(); out_ += '{'; first_.push_back(true); return *this; }
JsonWriter& JsonWriter::EndObject() { out_ += '}'; first_.pop_back(); return *this; }
JsonWriter& JsonWriter::BeginArray() { Separate(); out_ += '['; first_.push_back(true); return *this; }
JsonWriter& JsonWriter::EndArray() { out_ += ']'; first_.pop_back(); return *this; }

// The key is written through Value, so it is escaped and comma-separated like any string.
JsonWriter& JsonWriter::Key(std::string_view k) {
    Value(k);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

namespace {
// The length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    std::size_t n = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // Leads C0, C1 and F5..FF are refused. E0 and F0 raise the second byte's floor to bar overlong
    // forms, ED lowers its ceiling to bar surrogates, and F4 lowers it to stay within U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The || stops before b(1) when the sequence would run past the end. For example, E0 80 80
    // fails because 0x80 is below 0xA0.
    if (i + n > s.size() || b(1) < lo || b(1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
    }
    return n;
}
}  // namespace

JsonWriter& JsonWriter::Value(std::string_view s) {
    Separate();
    out_ += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Plain characters go in as one run.
        std::size_t plain = i;
        while (plain < s.size()) {
            const auto p = static_cast<unsigned char>(s[plain]);
            if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\') break;
            ++plain;
        }
        if (plain != i) {
            out_.append(s.substr(i, plain - i));
            // i is left on the run's last byte because the loop's ++i steps past it.
            i = plain - 1;
            continue;
        }
        const char ch = s[i];
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            // Texts from outside (the launch line, the server) may hold bytes that are no
            // UTF-8; the dump stays readable JSON with U+FFFD in their place.
            const std::size_t n = Utf8SequenceAt(s, i);
            if (n == 0) {
                out_ += "\\ufffd";
            } else {
                out_.append(s.substr(i, n));
                i += n - 1;
            }
            continue;
        }
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out_ += buf;
                } else {
                    out_ += ch;
                }
        }
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::Value(double d) {
    Separate();
    // NaN and infinities have no JSON form and are written as null.
    if (!std::isfinite(d)) {
        out_ += "null";
    } else {
        // As printf's %.15g writes it.
        char buf[32];
        const auto end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15).ptr;
        out_.append(buf, end);
    }
    return *this;
}

JsonWriter& JsonWriter::Value(long long i) {
    Separate();
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, i).ptr;
    out_.append(buf, end);
    return *this;
}

JsonWriter& JsonWriter::Value(bool b) {
    Separate();
    out_ += b ? "true" : "false";
    return *this;
}

}  // namespace zindle::client
