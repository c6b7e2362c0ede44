#include "messages/chat_relay.h"

#include <optional>
#include <string>
#include <variant>

#include "chat/incoming_chat.h"
#include "client/client.h"
#include "game/seats_and_tiles.h"
#include "protocol/cp936.h"
#include "protocol/server_messages.h"

namespace zindle::messages {

namespace {

namespace cr = protocol::chat_relay;

constexpr std::uint8_t kSeatBits = 0x0F;
// The text runs from 16 while the read position is below 216; a lead byte at 215 takes
// the byte at 216 as its trail.
constexpr std::size_t kTextEnd = cr::kText + cr::kTextLength;

struct ChatCode {};
struct SystemLine {
    std::string text;
};
using Relay = std::variant<ChatCode, SystemLine, chat::IncomingLine>;

std::string RelayText(const protocol::Packet& p) {
    protocol::Cp936 cp;
    std::string out;
    std::size_t i = cr::kText;
    while (i < kTextEnd && p[i] != 0) {
        // A zero ends the text even where a trail byte should stand: read as a pair it
        // could put a NUL into the line.
        const std::size_t len = p[i] >= 0x80 && p[i + 1] != 0 ? 2 : 1;
        out += cp.DecodeCode(std::string_view(reinterpret_cast<const char*>(p.data() + i), len));
        i += len;
    }
    return out;
}

std::optional<Relay> Read(const client::Client& c, const protocol::Packet& p) {
    if (protocol::MsgLengthOf(p) == cr::kChatCodeMarker) return ChatCode{};
    std::string text = RelayText(p);
    if ((p[cr::kSpeaker] & kSeatBits) == 0) return SystemLine{std::move(text)};

    const std::uint8_t local = c.tableState.custom[0].seatBit;
    const auto speaker = game::ViewSeatOfByte(p[cr::kSpeaker], local);
    if (!speaker) return std::nullopt;
    chat::IncomingLine line;
    line.speaker = *speaker;
    if (p[cr::kTarget] != 0) {
        line.target = game::ViewSeatOfByte(p[cr::kTarget], local);
        if (!line.target) return std::nullopt;
    }
    line.phraseList = p[cr::kPhraseList];
    line.phraseNumber = p[cr::kPhraseNumber];
    line.text = std::move(text);
    return line;
}

}  // namespace

void ShowChatRelay(client::Client& c, const protocol::Packet& p) {
    const auto relay = Read(c, p);
    if (!relay) return;
    if (const auto* system = std::get_if<SystemLine>(&*relay)) {
        chat::ShowSystemLine(c, system->text);
    } else if (const auto* line = std::get_if<chat::IncomingLine>(&*relay)) {
        chat::ShowPlayerLine(c, *line);
    }
}

}  // namespace zindle::messages
