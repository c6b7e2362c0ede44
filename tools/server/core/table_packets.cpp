// What a seated player sends: ready or leave, a call, a chat line.

#include "server/server_core.h"

#include "protocol/cp936.h"
#include "protocol/server_messages.h"

namespace zindle::server {

namespace pr = zindle::protocol;

void ServerCore::HandleReady(Player& p, bool ready, Ms now) {
    Table* t = TableOf(p);
    if (!t) return;
    if (!ready) {
        FreeSeat(*t, p.seat, now, "left");
        return;
    }
    if (t->inHand) return;
    p.awaitingReadySince = -1;
    if (p.shuffleRequested && p.shuffleArmed) {
        // The client drops its seat number when its own countdown declares it ready; a
        // ready sent with the start button well before that keeps it.
        const bool countdownReady = p.lastHandOverAt >= 0 &&
                                    now - p.lastHandOverAt >= static_cast<Ms>(config_.turnSeconds - 1) * 1000;
        if (countdownReady) p.seatBitsZeroed = true;
    }
    p.shuffleRequested = false;
    if (!p.ready) {
        p.ready = true;
        Broadcast(*t, pr::BuildPlayerReady(p.account.name, true));
        Changed(*t);
    }
    MaybeStartHand(*t, now);
}

void ServerCore::HandleCall(Player& p, const pr::PlayerCallRequest& req, Ms now) {
    Table* t = TableOf(p);
    if (!t || !t->inHand || t->turn != p.seat) {
        log_.Debug("player ", p.account.name, ": call out of turn ignored");
        return;
    }
    ApplyCall(*t, p.seat, ValidateCall(req, t->called), now);
}

void ServerCore::HandleChat(Player& p, const pr::Packet& packet, Ms now) {
    Table* t = TableOf(p);
    if (!t) {
        log_.Debug("player " + p.account.name + ": chat from no seat dropped");
        return;
    }
    bool flood = false;
    if (!p.chatGate.Admit(now, &flood)) {
        if (flood) log_.Info("player " + p.account.name + ": more than " + std::to_string(kChatLinesPerSecond) +
                             " chat lines a second; dropping the rest");
        return;
    }
    std::array<bool, 3> occupied{};
    for (int s = 0; s < 3; ++s) occupied[static_cast<std::size_t>(s)] = PlayerAt(*t, s) != nullptr;
    const ChatRoute route = RouteChat(packet, p.seat, occupied, p.account.nick);
    if (route.chatCode)
        log_.Limited(LogLevel::Info, "chat-code", "player ", p.account.name, ": a chat code dropped");
    if (route.rewritten)
        log_.Limited(LogLevel::Info, "chat-speaker", "player ", p.account.name,
                     ": a line that did not begin with the sender's name was given it");
    if (log_.Enabled(LogLevel::Debug)) {
        pr::Cp936 cp;
        log_.Debug("chat at table ", t->id, " from ", p.account.name, ": ", cp.Decode(pr::ReadChatSend(packet).text));
    }
    switch (route.to) {
        case ChatRoute::To::Table: Broadcast(*t, route.relay); break;
        case ChatRoute::To::Private:
            SendTo(p, route.relay);
            if (Player* to = PlayerAt(*t, route.targetSeat)) SendTo(*to, route.relay);
            break;
        case ChatRoute::To::Nobody:
            // A private line must not reach anyone it was not meant for.
            if (route.privateToNobody) SendTo(p, pr::BuildSystemLine("对方不在座位上，消息没有送出。"));
            return;
    }
    if (!route.quickPhrase) return;
    // The bots at the table answer a quick phrase now and then.
    for (int s = 0; s < 3; ++s) {
        Player* bot = PlayerAt(*t, s);
        if (bot && bot->bot && RandomMs(0, 99) < kBotAnswerPercent) BotChat(*t, *bot, 1);
    }
}

}  // namespace zindle::server
