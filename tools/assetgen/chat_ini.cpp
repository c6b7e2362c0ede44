// chat.ini: the two quick-phrase lists, written in code page 936 as the client reads them.

#include "outputs.h"
#include "common/quick_phrases.h"
#include "protocol/cp936.h"

#include <span>
#include <stdexcept>
#include <string_view>

namespace zindle::assetgen {
namespace {

void Section(std::string& out, protocol::Cp936& cp, const char* name, std::span<const std::string_view> phrases) {
    out += "[";
    out += name;
    out += "]\r\n";
    out += "num=" + std::to_string(phrases.size()) + "\r\n";
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        // Every character must have a code: a phrase that silently lost one would go out
        // different from the other clients' copy.
        std::string encoded;
        for (const char32_t cp32 : protocol::Utf8ToCodePoints(phrases[i])) {
            const auto code = cp.EncodeChar(cp32);
            if (!code) throw std::runtime_error("no code page 936 code in phrase: " + std::string(phrases[i]));
            encoded += *code;
        }
        out += std::to_string(i + 1) + "=" + encoded + "\r\n";
    }
}

}  // namespace

std::string MakeChatIni() {
    protocol::Cp936 cp;
    std::string out;
    Section(out, cp, "Phrase1", tools::QuickPhrases(1));
    out += "\r\n";
    Section(out, cp, "Phrase2", tools::QuickPhrases(2));
    return out;
}

}  // namespace zindle::assetgen
