/*
 * Routes each received packet by its command id to a message handler, after recording the packet's
 * echo tag. Every dispatched packet, handled or not, raises the dispatch count, records its
 * command and ends with NoteChange. Only a ChatRelay that is no chat text returns before that.
 */
#include "messages/dispatcher.h"

#include "client/client.h"
#include "messages/call_result.h"
#include "messages/chat_relay.h"
#include "messages/hand_over.h"
#include "messages/hand_start_messages.h"
#include "messages/login_messages.h"
#include "messages/player_messages.h"
#include "protocol/command_ids.h"

namespace zindle::messages {

bool IsChatText(const protocol::Packet& p) {
    const auto len = protocol::MsgLengthOf(p);
    // Lengths 272 and 260 are not chat text; every other length passes on to ShowChatRelay.
    return len != 272 && len != 260;
}

void DispatchPacket(client::Client& c, const protocol::Packet& p) {
    namespace cmd = protocol::cmd;
    const std::uint8_t command = protocol::CommandOf(p);
    // A rejoin reply belongs to the old connection's conversation; replies keep
    // answering the packet before it.
    if (command != cmd::RejoinReply) c.echoTag = protocol::EchoTagOf(p);

    // It is dropped before the counting, so such a packet leaves dispatchedCount, lastDispatched
    // and NoteChange as they were.
    if (command == cmd::ChatRelay && !IsChatText(p)) return;

    ++c.dispatchedCount;
    c.lastDispatched = command;
    switch (command) {
        case cmd::LoginReply: LoginReply(c, p); break;
        case cmd::ForcedLeave: ForcedLeave(c, p); break;
        case cmd::RejoinReply: RejoinReply(c, p); break;
        case cmd::HandStart: HandStart(c, p); break;
        case cmd::TableStatus: TableStatus(c, p); break;
        case cmd::PlayerInfo: PlayerInfo(c, p); break;
        case cmd::PlayerLeft: PlayerLeft(c, p); break;
        case cmd::PlayerReady: PlayerReady(c, p); break;
        case cmd::CallResult: CallResult(c, p); break;
        case cmd::HandOver: HandOver(c, p); break;
        case cmd::ChatRelay: ShowChatRelay(c, p); break;
        default: break;  // handlers join here as the table learns each message
    }
    // Runs after every command, including ids with no handler.
    c.NoteChange();
}

}  // namespace zindle::messages
