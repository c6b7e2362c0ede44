/*
 * Keeps the seats in step with the server. PlayerInfo fills a seat's record and controls,
 * PlayerLeft empties a departing seat and gives up a hand under way, and PlayerReady shows ready
 * marks. Seat 0 is the local player and seats 1 and 2 are the others. tableState.custom holds
 * names and seat bits, tableState.Detail holds the parsed records, and tableWindow holds each
 * seat's controls.
 */
#include "messages/player_messages.h"

#include <cmath>
#include <cstdio>

#include "client/client.h"
#include "game/number_text.h"
#include "ui/shuffle_display.h"
#include "game/hand_reset.h"
#include "media/picture_ids.h"
#include "net/launch_params.h"
#include "net/lobby_window.h"
#include "protocol/payload_readers.h"
#include "protocol/server_messages.h"

namespace zindle::messages {

namespace {

namespace info = protocol::player_info;
namespace left = protocol::player_left;
namespace ready = protocol::player_ready;

// These are the coin boundaries for the portrait chosen when the face code gives none: below 20000
// is tier 0, below 60000 is tier 1, and anything else is tier 2.
constexpr double kCoinTier1 = 20000;
constexpr double kCoinTier2 = 60000;
constexpr int kPortraitsPerSet = 10;

bool OneHot(std::uint8_t bit) { return bit == 1 || bit == 2 || bit == 4; }

// The code points of UTF-8 text, each as its own string.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (const char ch : text) {
        // A continuation byte (10xxxxxx) joins the character before it; one at the very start
        // stands alone. For example, w12 gives w, 1 and 2.
        if ((static_cast<unsigned char>(ch) & 0xC0) == 0x80 && !out.empty()) {
            out.back() += ch;
        } else {
            out.emplace_back(1, ch);
        }
    }
    return out;
}

std::optional<int> Digit(const std::string& ch) {
    // Only a single ASCII digit counts, so a letter or a multibyte character yields nothing.
    if (ch.size() != 1 || ch[0] < '0' || ch[0] > '9') return std::nullopt;
    return ch[0] - '0';
}

int CoinTier(double ucoin) {
    if (ucoin < kCoinTier1) return 0;
    if (ucoin < kCoinTier2) return 1;
    return 2;
}

void Front(client::Client& c, platform::Control& ctl) { c.tableWindow.Win().BringToFront(ctl); }

void HideWealthBadge(client::Client& c) {
    c.tableWindow.wealthBadge.SetVisible(false);
    c.tableWindow.wealthLabel.SetVisible(false);
}

void ClearTableForNextHand(client::Client& c) {
    game::ResetTableView(c);
    game::ResetHandState(c);
    c.tableState.tableCleared = true;
}

bool BothOthersReady(client::Client& c) {
    return c.tableWindow.readyMarks[1].Visible() && c.tableWindow.readyMarks[2].Visible();
}

std::string ClockText(const client::TimeOfDay& t) {
    return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}

// ClearSeat, and for a departure also the player count and the line that says who left.
void EmptySeat(client::Client& c, int s, bool departure) {
    // Only the two other seats can be emptied; seat 0 and out-of-range seats are left alone.
    if (s < 1 || s > 2) return;
    auto& f = c.tableWindow;
    auto& t = c.tableState;
    const auto i = static_cast<std::size_t>(s);

    t.tableCleared = false;
    if (departure && c.playerCount > 0) --c.playerCount;
    f.readyMarks[s].SetVisible(false);
    f.portraits[s].SetPicture(0);
    f.nicks[s].SetCaption("");
    f.coins[s].SetCaption("");
    f.levels[s].SetCaption("");
    f.strip[0].Clear();
    if (departure) {
        f.strip[0].AddLine(t.Detail[i].unick + "退出了游戏 " + ClockText(c.timeOfDay()));
        f.strip[1].Clear();
    }

    t.custom[i].name.clear();
    game::DetailRec& d = t.Detail[i];
    // The record goes back to its defaults except for the account, club and id, which stay when
    // the seat is emptied.
    game::DetailRec cleared;
    cleared.uaccount = d.uaccount;
    cleared.uclub = d.uclub;
    cleared.uid = d.uid;
    d = cleared;
}

[[noreturn]] void EndSpectating(client::Client& c) {
    c.plat.dialogs.MessageBox(c.tableWindow.Win().Caption(), "有用户退出，旁观结束！");
    client::EndProgram(c);
}

}  // namespace

int PortraitIndex(const std::string& uface, double ucoin) {
    const auto chars = Characters(uface);
    std::optional<int> n;
    if (chars.size() == 2) {
        // A two-character code reads its second character as the number: m1 gives 0 and m7 gives
        // 6.
        if (auto d = Digit(chars[1])) n = *d - 1;
    } else if (chars.size() == 3) {
        const auto tens = Digit(chars[1]);
        const auto ones = Digit(chars[2]);
        // A three-character code reads a two-digit number: w12 gives 11 and m05 gives 4.
        if (tens && ones) n = *tens * 10 + *ones - 1;
    }
    // A number the client cannot read (a letter, or 0) picks by the coins, like a code
    // of another length.
    int index = n && *n >= 0 ? *n : CoinTier(ucoin);
    // A number past the set drops to 0; for example, m15 gives 14, which becomes 0.
    if (index >= kPortraitsPerSet) index = 0;
    // A w prefix moves the index into the second set, so indices run from 0 to 19.
    if (!chars.empty() && chars[0] == "w") index += kPortraitsPerSet;
    return index;
}

void ApplyMultiplierFont(client::Client& c) {
    auto& label = c.tableWindow.wealthLabel;
    const bool full = c.tableWindow.scaleX >= 1;
    // Multipliers below 100 get the larger font, and a window scaled below 1 takes one point less:
    // 16 or 12 at full size, 15 or 11 when scaled down.
    if (net::LeadingNumber(label.Caption()) < 100) {
        label.SetFontSize(full ? 16 : 15);
    } else {
        label.SetFontSize(full ? 12 : 11);
    }
}

void ShowTableMultiplier(client::Client& c) {
    auto& label = c.tableWindow.wealthLabel;
    label.SetCaption(std::to_string(game::TableMultiplier(c.tableState)));
    ApplyMultiplierFont(c);
    c.tableWindow.wealthBadge.SetVisible(true);
    label.SetVisible(true);
}

void ParsePlayerInfo(game::DetailRec& d, const protocol::Packet& p) {
    using protocol::ByteText;
    using protocol::GbkText;
    using protocol::Le32;
    using protocol::Le64;
    using protocol::PairText;
    d.uaccount = ByteText(p, info::kName, info::kNameLength);
    d.unick = GbkText(p, info::kNick, info::kNickLength);
    d.uface = ByteText(p, info::kFace, info::kFaceLength);
    // An empty face code becomes m1, which PortraitIndex turns into portrait 0.
    if (d.uface.empty()) d.uface = "m1";
    d.usex = p[info::kSex];
    d.uarea = PairText(p, info::kArea, info::kAreaLength);
    d.uscore = Le64(p, info::kPoints);
    d.ucredit = Le64(p, info::kCredit);
    d.ucoin = Le64(p, info::kCoins);
    d.uextra1 = Le64(p, info::kExtra1);
    d.ulevel = PairText(p, info::kLevelText, info::kLevelTextLength);
    d.uextra2 = Le64(p, info::kExtra2);
    d.uextra3 = Le64(p, info::kExtra2 + 8);
    d.uextra4 = Le64(p, info::kExtra2 + 16);
    d.ulogin = static_cast<std::int32_t>(Le32(p, info::kLogins));
    d.udrop = static_cast<std::int32_t>(Le32(p, info::kDrops));
    d.uwin = static_cast<std::int32_t>(Le32(p, info::kWins));
    d.ufail = static_cast<std::int32_t>(Le32(p, info::kLosses));
    d.uclub = PairText(p, info::kClub, info::kClubLength);
    d.uid = Le64(p, info::kId);
}

void PlayerInfo(client::Client& c, const protocol::Packet& p) {
    auto& f = c.tableWindow;
    auto& t = c.tableState;

    // Both seats must be readable before anything changes: a packet that names no seat
    // would put a stranger's record over the local player's.
    std::uint8_t localSeat = t.custom[0].seatBit;
    // The local seat is taken from the receiver byte only while none is known; once it is set, it
    // is reused.
    if (localSeat == 0) {
        localSeat = static_cast<std::uint8_t>(p[info::kReceiverSeat] & 0x0F);
        if (!OneHot(localSeat)) return;
    }
    const auto seat = game::ViewSeatOfByte(p[info::kSeat], localSeat);
    if (!seat) return;
    const int s = *seat;
    const auto i = static_cast<std::size_t>(s);

    c.leftTable = false;
    const std::string name = protocol::ByteText(p, info::kName, info::kNameLength);
    ++t.infoCount;
    t.custom[0].seatBit = localSeat;
    if (s == 0) c.buttonLocked[windows::kStartButton] = false;

    // The count is of seats: a replacement (a seat given again) does not fill the table twice.
    const int before = c.playerCount;
    // The count is clamped at 3, so another info for a full table leaves it at 3. The window
    // restore and the lobby minimise run only on the step up to 3.
    c.playerCount = std::min(c.playerCount + 1, 3);
    if (before < 3 && c.playerCount == 3) {
        f.Win().SetState(platform::WindowState::Normal);
        net::MinimiseLobby(c);
    }

    t.isWealthMutiple = static_cast<std::int32_t>(protocol::Le32(p, info::kMultiplier));
    // A nonzero multiplier is kept for this seat and the table's multiplier is shown; a value of 0
    // hides the badge.
    if (t.isWealthMutiple != 0) {
        t.wealthMutiple[i] = t.isWealthMutiple;
        ShowTableMultiplier(c);
    } else {
        HideWealthBadge(c);
    }

    t.custom[i].name = name;
    // The local seat bit was stored above; only the other seats take theirs from the packet.
    if (s != 0) t.custom[i].seatBit = static_cast<std::uint8_t>(p[info::kSeat] & 0x0F);
    game::DetailRec& d = t.Detail[i];
    ParsePlayerInfo(d, p);

    if (p[info::kReady] == 1) {
        auto& ok = f.readyMarks[s];
        ok.SetVisible(true);
        Front(c, ok);
    }
    if (BothOthersReady(c)) ClearTableForNextHand(c);

    const int portrait = PortraitIndex(d.uface, d.ucoin);
    f.portraits[s].SetPicture(media::PortraitPic(portrait));
    auto& nid = f.nicks[s];
    auto& cash = f.coins[s];
    auto& level = f.levels[s];
    nid.SetCaption("[" + d.uclub + "] " + d.unick);
    cash.SetCaption(game::DecimalText(d.ucoin) + "金币");
    level.SetCaption(d.ulevel);
    Front(c, nid);
    Front(c, cash);
    Front(c, level);
    // Before the first settled hand the score board shows who sits here.
    if (c.hallOfFame.hands.Lines().empty()) {
        c.scoreBoard.names[s].SetCaption(d.unick);
        c.scoreBoard.portraits[s].SetPicture(media::PortraitPic(portrait));
    }
    c.hallOfFame.names[s].SetCaption(d.unick);
    c.hallOfFame.portraits[s].SetPicture(media::PortraitPic(portrait));
    // Each seat has two entries: the nick at 2i and the portrait index as text at 2i+1, so seat 2
    // uses entries 4 and 5.
    t.recordPlayers[2 * i] = d.unick;
    t.recordPlayers[2 * i + 1] = std::to_string(portrait);

    // tableCleared keeps this from repeating. The reset and the start line run once until
    // something clears the flag again, as EmptySeat does.
    if (c.playerCount == 3 && !t.tableCleared) {
        ClearTableForNextHand(c);
        auto& strip = f.strip[0];
        strip.Clear();
        strip.AddLine("游戏将在15秒内开始");
    }
    // This runs on the third info only, because infoCount moves past 3 here, so the two bar
    // buttons are unlocked once.
    if (t.infoCount == 3) {
        t.infoCount = 4;
        c.buttonLocked[windows::BarIndex(windows::BarButton::ScoreBoard)] = false;
        c.buttonLocked[windows::BarIndex(windows::BarButton::HallOfFame)] = false;
    }
}

void ClearSeat(client::Client& c, int s) { EmptySeat(c, s, false); }

void PlayerLeft(client::Client& c, const protocol::Packet& p) {
    auto& f = c.tableWindow;
    auto& t = c.tableState;
    auto& cd = c.countdowns;

    ui::HideShuffleDisplay(c);
    cd.shuffleArmed = false;

    protocol::Packet named = p;
    // An anti-cheat room sends the first letter of the name one code higher.
    if (p[left::kAntiCheat] == 1 && named[left::kName] != 0) --named[left::kName];
    const std::string name = protocol::ByteText(named, left::kName, left::kNameLength);

    // The local player's own name ends the program. An empty name matches no seat, here or below.
    if (!name.empty() && name == t.custom[0].name) client::EndProgram(c);

    for (int s = 1; s <= 2; ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (name.empty() || name != t.custom[i].name) continue;
        EmptySeat(c, s, true);
        // Each departure zeroes the seat's own multiplier and then refreshes the table's
        // multiplier; a table without one hides the badge.
        if (t.isWealthMutiple != 0) {
            t.wealthMutiple[i] = 0;
            ShowTableMultiplier(c);
        } else {
            HideWealthBadge(c);
        }
    }

    // g_bTimeLimit, set by HandStart, marks a hand under way. It is cleared here so that the hand
    // is given up only once.
    if (c.shell.g_bTimeLimit) {
        c.shell.g_bTimeLimit = false;
        c.buttonLocked[windows::kStartButton] = false;
        // The hand under way is given up: its turn must neither stay open nor run out
        // into an automatic pass beside the ready countdown that starts here.
        game::AbandonTurn(c);
        t.inHand = false;
        t.tableCleared = false;
        if (!c.launch.spectatorMode) {
            cd.nextHandCountdownOn = true;
            // The ready countdown starts at 10 when the packet asks for the short one and at 15
            // otherwise, and at 1 when hotKeyHidden is set.
            t.operTimer = p[left::kShortCountdown] == 1 ? 10 : 15;
            if (c.shell.hotKeyHidden) t.operTimer = 1;
            auto& number = f.countdown;
            auto& clock = f.clock;
            number.SetCaption(std::to_string(t.operTimer));
            number.SetForeColor(0x000000);
            number.SetVisible(true);
            clock.SetVisible(true);
            Front(c, clock);
            Front(c, number);
        }
    }
    if (!c.keepAliveTimer->IsActive()) c.keepAliveTimer->Start();
    if (c.launch.spectatorMode) EndSpectating(c);
}

void PlayerReady(client::Client& c, const protocol::Packet& p) {
    auto& f = c.tableWindow;
    const std::string name = protocol::ByteText(p, ready::kName, ready::kNameLength);
    // Every shown seat whose name matches gets a mark. A not-ready packet marks nothing but still
    // runs the check below.
    if (p[ready::kReady] == 1) {
        for (int s = 0; s < game::kSeats; ++s) {
            if (f.nicks[s].Caption().empty()) continue;
            if (c.tableState.custom[static_cast<std::size_t>(s)].name != name) continue;
            auto& ok = f.readyMarks[s];
            ok.SetVisible(true);
            Front(c, ok);
        }
    }
    if (BothOthersReady(c)) ClearTableForNextHand(c);
}

}  // namespace zindle::messages
