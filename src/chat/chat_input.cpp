#include "chat/chat_input.h"

#include "chat/chat_window.h"
#include "client/client.h"
#include "net/send_packet.h"
#include "protocol/builders.h"
#include "protocol/cp936.h"

namespace zindle::chat {

namespace {

constexpr const char* kPrivateHead = "你对";
constexpr const char* kPrivateTail = "说 ：";
constexpr std::uint8_t kTypedLine = 0;

// Keys that type into the box (or send it): the history's limit is checked on these.
bool TypesIntoBox(int key) {
    const bool letterOrDigit = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
    const bool keypad = key >= 0x60 && key <= 0x6F;
    const bool punctuation = key >= 0xBA && key <= 0xDE;
    return letterOrDigit || keypad || punctuation || key == kKeyEnter || key == 0x08 || key == 0x20;
}

// VB's Trim: blanks only, not full-width spaces or tabs.
std::string TrimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

platform::Control& ChatBox(client::Client& c) { return c.tableWindow.chatBox; }

void EnterPressed(client::Client& c) {
    if (c.launch.spectatorMode) return;
    if (c.chat.canSendChat) {
        // The cool-down starts even when nothing goes out.
        c.chat.canSendChat = false;
        c.chatCooldownTimer->Start();
        SendChatLine(c);
        return;
    }
    auto& box = ChatBox(c);
    if (box.Text().empty()) return;
    auto& history = History(c);
    history.AddLine(kTooFastNotice);
    box.SetText("");
    history.SetTopIndex(static_cast<int>(history.Lines().size()) - 1);
}

}  // namespace

std::size_t CharCount(const std::string& text) { return protocol::Utf8ToCodePoints(text).size(); }

std::string DropChars(const std::string& text, std::size_t n) {
    const std::u32string chars = protocol::Utf8ToCodePoints(text);
    if (n >= chars.size()) return {};
    return protocol::CodePointsToUtf8(std::u32string_view(chars).substr(n));
}

void ChatKeyDown(client::Client& c, int key) {
    if (key == kKeyF1) {
        // F1 hides the game; the table's key routing hands it to the hide (in the chat
        // box's form) before the box sees it. It types nothing.
        return;
    }
    if (TypesIntoBox(key)) {
        auto& history = History(c);
        if (history.Lines().size() > kHistoryMaxLines) history.Clear();
    }
    if (key == kKeyEnter) EnterPressed(c);
}

void SendChatLine(client::Client& c) {
    const std::uint8_t own = c.tableState.custom[0].seatBit;
    auto& box = ChatBox(c);
    std::string line = box.Text();
    box.SetText("");
    if (line.empty() || TrimBlanks(line) == c.privatePrefix) return;

    const bool toPrivate = !c.privatePrefix.empty() && Contains(line, c.privatePrefix);
    // The prefix stands at the start of the box; text typed in front of it is cut instead.
    if (toPrivate) line = DropChars(line, CharCount(c.privatePrefix));
    const AddressedLine out = AddressLine(c, toPrivate, line);
    c.privatePrefix.clear();
    c.pendingChatText = out.text;
    net::SendPacket(c, protocol::BuildChatSend(own, kTypedLine, out.target, 0));
}

AddressedLine AddressLine(const client::Client& c, bool toPrivate, const std::string& body) {
    const std::string& ownNick = c.tableState.Detail[0].unick;
    if (!toPrivate) return {0, ownNick + kSaidMark + body};
    if (c.privateTarget == 0) return {0, ownNick + DropChars(c.privatePrefix, 1) + body};
    return {static_cast<std::uint8_t>(c.privateTarget), body};
}

void SendButtonClick(client::Client& c) {
    if (c.pump.inTable) SendChatLine(c);
}

void SetPrivateTarget(client::Client& c, int v) {
    if (!c.pump.inTable || v < 1 || v > 2) return;
    const auto seat = static_cast<std::size_t>(v);
    const std::string& nick = c.tableState.Detail[seat].unick;
    if (nick.empty()) return;
    const std::string prefix = std::string(kPrivateHead) + nick + kPrivateTail;
    c.privateTarget = c.tableState.custom[seat].seatBit;

    auto& box = ChatBox(c);
    std::string rest = box.Text();
    if (!rest.empty() && Contains(rest, c.privatePrefix)) rest = DropChars(rest, CharCount(c.privatePrefix));
    c.privatePrefix = prefix;
    std::u32string text = protocol::Utf8ToCodePoints(prefix + rest);
    // The box holds no more than it lets the player type.
    if (text.size() > static_cast<std::size_t>(kChatBoxChars)) text.resize(kChatBoxChars);
    box.SetText(protocol::CodePointsToUtf8(text));
    box.RequestFocus();
}

void TimerChatTick(client::Client& c) {
    c.chatCooldownTimer->Stop();
    c.chat.canSendChat = true;
}

}  // namespace zindle::chat
