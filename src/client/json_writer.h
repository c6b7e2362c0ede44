#pragma once
// A small streaming JSON writer: objects, arrays, strings, numbers and booleans.

#include <string>
#include <string_view>
#include <vector>

namespace zindle::client {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view k);
    JsonWriter& Value(std::string_view s);
    JsonWriter& Value(const char* s) { return Value(std::string_view(s)); }
    JsonWriter& Value(double d);
    JsonWriter& Value(long long i);
    JsonWriter& Value(int i) { return Value(static_cast<long long>(i)); }
    JsonWriter& Value(bool b);

    template <class T>
    JsonWriter& Field(std::string_view k, const T& v) { return Key(k).Value(v); }

    const std::string& Str() const { return out_; }

private:
    void Separate();
    std::string out_;
    std::vector<bool> first_;  // per open container: no element written yet
    bool afterKey_ = false;
};

}  // namespace zindle::client
