#include "chat/phrase_file.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "media/ini_file.h"

namespace zindle::chat {

namespace {

// The list's count and every phrase a count may name, from one reading of the file.
std::vector<std::string> ReadList(const media::ProfileFile& ini, const char* section) {
    std::vector<std::string> keys{"num"};
    for (int i = 1; i <= kMaxPhrases; ++i) keys.push_back(std::to_string(i));
    std::vector<std::string> values = ini.GetIniKeys(section, keys);
    const int count = PhraseCount(values[0]);
    return {std::make_move_iterator(values.begin() + 1), std::make_move_iterator(values.begin() + 1 + count)};
}

}  // namespace

int PhraseCount(const std::string& value) {
    // The leading number, as a value reads that carries text behind its digits.
    std::size_t i = value.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (value[i] == '+' || value[i] == '-') negative = value[i++] == '-';
    double number = 0;
    bool digits = false;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        digits = true;
        if (number > kMaxPhrases * 10.0) number = kMaxPhrases * 10.0;  // far past the cap already
    }
    if (i < value.size() && value[i] == '.') {
        double scale = 0.1;
        for (++i; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i, scale /= 10) {
            number += (value[i] - '0') * scale;
            digits = true;
        }
    }
    if (!digits || negative) return 0;
    const double rounded = std::nearbyint(number);  // the default rounding: halves to even
    return static_cast<int>(std::clamp(rounded, 0.0, static_cast<double>(kMaxPhrases)));
}

PhraseLists ReadPhraseLists(const std::string& path) {
    media::ProfileFile ini;
    ini.SetINIFileName(path);
    return {ReadList(ini, "Phrase1"), ReadList(ini, "Phrase2")};
}

}  // namespace zindle::chat
