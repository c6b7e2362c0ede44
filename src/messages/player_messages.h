#pragma once
// Who sits at the table: a player's arrival (or replacement), departure and readiness.

#include <optional>
#include <string>

#include "game/table_state.h"
#include "protocol/packet.h"

namespace zindle::client { class Client; }

namespace zindle::messages {

void PlayerInfo(client::Client& c, const protocol::Packet& p);
void PlayerLeft(client::Client& c, const protocol::Packet& p);
void PlayerReady(client::Client& c, const protocol::Packet& p);

// Every field of a player's record from a PlayerInfo packet.
void ParsePlayerInfo(game::DetailRec& d, const protocol::Packet& p);

// Empties seat s (1 or 2): its ready mark, portrait, labels and records.
void ClearSeat(client::Client& c, int s);

// The portrait (0..19) of a face code: "m1".."m10" are 0..9, "w1".."w10" 10..19, larger
// numbers the first portrait of their set; a code of another length, or one whose number
// cannot be read, picks by the coins (under 20,000, under 60,000, more).
int PortraitIndex(const std::string& uface, double ucoin);

// Shows the table multiplier (TableMultiplier) in the wealth badge.
void ShowTableMultiplier(client::Client& c);
// The badge's font size for the number in its caption: smaller from three digits on.
void ApplyMultiplierFont(client::Client& c);

}  // namespace zindle::messages
