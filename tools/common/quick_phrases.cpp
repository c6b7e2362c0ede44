/*
 * Holds the two quick-phrase lists as fixed arrays and hands out a read-only view of one by its
 * number; any number other than 1 or 2 gives an empty span.
 */
#include "common/quick_phrases.h"

#include <array>

namespace zindle::tools {

namespace {

// Order matters: a phrase's place in its array is its number, counting from 1, so inserting or
// reordering entries changes which phrase a number names.
constexpr std::array<std::string_view, 12> kPhrases1 = {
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

constexpr std::array<std::string_view, 10> kPhrases2 = {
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

}  // namespace

std::span<const std::string_view> QuickPhrases(int list) {
    if (list == 1) return kPhrases1;
    if (list == 2) return kPhrases2;
    return {};
}

}  // namespace zindle::tools
