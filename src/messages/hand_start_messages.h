#pragma once
// The start of a hand (the deal) and the table's status between hands.

#include <array>

#include "protocol/packet.h"

namespace zindle::client { class Client; }

namespace zindle::messages {

// The captions of the seat-change display, shown in turn.
inline constexpr std::array<const char*, 4> kShuffleTexts = {
    "正在随机换座中..", "正在随机换座中...", "正在随机换座中....", "正在随机换座中.....",
};

// The deal animation of a hand start.
inline constexpr int kDealAnimation = 149;

void HandStart(client::Client& c, const protocol::Packet& p);
void TableStatus(client::Client& c, const protocol::Packet& p);

}  // namespace zindle::messages
