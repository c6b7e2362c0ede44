/*
 * Implements the chat fixture's helpers on top of the seated table. Events are raised on the table
 * window as the renderer would raise them, chat packets are drained from the client's send ring,
 * relayed lines are built from fields with their text encoded in code page 936, and chat.ini is
 * written into the test's own folder.
 */
#include "support/chat_fixture.h"

#include <fstream>

#include "protocol/command_ids.h"
#include "protocol/cp936.h"
#include "protocol/payload_readers.h"

namespace zindle::testing {

// Every event gets button 1 whatever its kind; Key and Click both come through here.
void ChatTable::TableEvent(platform::EventKind kind, const std::string& control, int index, int key) {
    platform::ControlEvent e;
    e.kind = kind;
    e.control = control;
    e.index = index;
    e.button = 1;
    e.key = key;
    c().tableWindow.Win().Raise(e);
}

// Takes every packet from the send ring, so packets of other commands are dropped too; a second
// call sees only what was queued after the first.
std::vector<protocol::Packet> ChatTable::SentChats() {
    std::vector<protocol::Packet> out;
    while (c().sendRing.HasPacket()) {
        const protocol::Packet p = c().sendRing.Take();
        if (protocol::CommandOf(p) == protocol::cmd::ChatSend) out.push_back(p);
    }
    return out;
}

std::string ChatTable::TextOf(const protocol::Packet& p) { return protocol::GbkText(p, 16, 200); }

protocol::Packet ChatTable::Relay(std::uint8_t speaker, const std::string& text, std::uint8_t target,
                                  std::uint8_t list, std::uint8_t number) {
    protocol::ChatRelayFields f;
    f.speakerSeatBit = speaker;
    f.targetSeatBit = target;
    f.phraseList = list;
    f.phraseNumber = number;
    f.text = protocol::Cp936().Encode(text);
    return protocol::BuildChatRelay(f);
}

void ChatTable::WriteChatIni(const std::string& utf8) {
    // Binary mode writes the \r\n line ends of the text exactly as given, with no newline
    // translation.
    std::ofstream out(folder / "chat.ini", std::ios::binary);
    out << protocol::Cp936().Encode(utf8);
}

void ChatTable::WriteSampleChatIni() {
    WriteChatIni("[Phrase1]\r\nnum=2\r\n1=大家好！\r\n2=快点吧。\r\n\r\n[Phrase2]\r\nnum=3\r\n1=猜中了！\r\n2=运气不错嘛！\r\n3=承让承让。\r\n");
}

}  // namespace zindle::testing
