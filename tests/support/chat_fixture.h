#pragma once
// A client seated at a table of three (alice here, bob at view seat 1, carol at view seat
// 2) with the chat's pieces at hand: keys into the chat box, the packets queued to the
// server, relayed lines arriving, and a chat.ini of the test's own.

#include <string>
#include <vector>

#include "protocol/packet.h"
#include "protocol/server_messages.h"
#include "support/table_fixture.h"

namespace zindle::testing {

inline constexpr const char* kAliceNick = "alice的昵称";
inline constexpr const char* kBobNick = "bob的昵称";
inline constexpr const char* kCarolNick = "carol的昵称";

class ChatTable : public SeatedTable {
protected:
    // An event of the table window, as the renderer raises it.
    void TableEvent(platform::EventKind kind, const std::string& control, int index = -1, int key = 0);
    void Key(int key) { TableEvent(platform::EventKind::KeyDown, "Chat", -1, key); }
    void Type(const std::string& text) { Table("Chat").SetText(text); }
    void Enter() { Key(13); }
    void Click(const std::string& control, int index = -1) { TableEvent(platform::EventKind::Click, control, index); }
    void Ms(int ms) { fake.scheduler.Advance(ms); }

    // The chat packets queued for the server since the last call.
    std::vector<protocol::Packet> SentChats();
    // The text of a sent chat packet (code page 936 from byte 16).
    static std::string TextOf(const protocol::Packet& p);

    // A line relayed by the server: the speaker's and target's seat bits, the text.
    static protocol::Packet Relay(std::uint8_t speaker, const std::string& text, std::uint8_t target = 0,
                                  std::uint8_t list = 0, std::uint8_t number = 0);
    // chat.ini in the program's folder, as given (UTF-8 text is written in code page 936).
    void WriteChatIni(const std::string& utf8);
    // The shipped phrase lists in short: two phrases in list 1, three in list 2.
    void WriteSampleChatIni();

    const std::vector<std::string>& History() { return c().chatWindow.Win().At("Text1").Lines(); }
    std::string Strip(int i) {
        const auto& lines = Table("Sysmsg", i).Lines();
        return lines.empty() ? std::string("<none>") : lines.front();
    }
};

}  // namespace zindle::testing
