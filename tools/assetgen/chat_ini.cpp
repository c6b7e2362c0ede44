// chat.ini: the two quick-phrase lists, written in code page 936 as the client reads them.

#include "outputs.h"
#include "protocol/cp936.h"

#include <stdexcept>

namespace zindle::assetgen {
namespace {

// Everyday table talk.
const char* const kPhrases1[] = {
    "大家好，很高兴见到各位！",
    "快点吧，我等得花儿都谢了。",
    "不要走，决战到天亮！",
    "你猜得也太准了吧！",
    "和你一起玩真是太愉快了。",
    "不好意思，我要离开一会儿。",
    "再见了，我会想念大家的！",
    "今天手气真不错！",
    "安静一点，专心猜牌吧。",
    "又断线了，网络怎么这么差！",
    "各位，交个朋友吧！",
    "下次再一起玩哦！",
};

// Banter about the calls.
const char* const kPhrases2[] = {
    "哈哈，又被我猜中了！",
    "这张牌你也敢猜？",
    "看我一猜即胡！",
    "运气不错嘛！",
    "下一把一定猜中。",
    "佩服佩服，高手啊！",
    "别灰心，还有机会。",
    "承让承让。",
    "这把我先不猜了。",
    "猜错了也没关系，继续加油！",
};

template <std::size_t N>
void Section(std::string& out, protocol::Cp936& cp, const char* name, const char* const (&phrases)[N]) {
    out += "[";
    out += name;
    out += "]\r\n";
    out += "num=" + std::to_string(N) + "\r\n";
    for (std::size_t i = 0; i < N; ++i) {
        // Every character must have a code: a phrase that silently lost one would go out
        // different from the other clients' copy.
        std::string encoded;
        for (const char32_t cp32 : protocol::Utf8ToCodePoints(phrases[i])) {
            const auto code = cp.EncodeChar(cp32);
            if (!code) throw std::runtime_error(std::string("no code page 936 code in phrase: ") + phrases[i]);
            encoded += *code;
        }
        out += std::to_string(i + 1) + "=" + encoded + "\r\n";
    }
}

}  // namespace

std::string MakeChatIni() {
    protocol::Cp936 cp;
    std::string out;
    Section(out, cp, "Phrase1", kPhrases1);
    out += "\r\n";
    Section(out, cp, "Phrase2", kPhrases2);
    return out;
}

}  // namespace zindle::assetgen
