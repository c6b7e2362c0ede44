/*
 * Turns a hand-over packet into score board lines, running per-seat totals, hall of fame rows and
 * level labels, then prepares the pause before the next hand. Settle writes the header lines of
 * every result list, then SettleRow handles each of the three rows, whose seat bit picks the
 * column. A malformed multiplier caption aborts through SettleError, with any unshown level names
 * put before the message. The settled hand is then stored by its number in the results file.
 */
#include "game/settlement.h"

#include <array>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "client/client.h"
#include "game/number_text.h"
#include "game/results_file.h"
#include "media/picture_ids.h"
#include "net/lobby_window.h"
#include "protocol/payload_readers.h"
#include "protocol/server_messages.h"
#include "game/hero_window.h"
#include "game/score_window.h"
#include "windows/score_board.h"

namespace zindle::game {

namespace {

namespace ho = protocol::hand_over;

// Index n - 1 holds the name of level n, which is why LevelName accepts only 1..40.
constexpr std::array<const char*, 40> kLevelNames = {
    "第一级",     "第二级",     "第三级",     "第四级",     "第五级",     "第六级",     "第七级",
    "第八级",     "第九级",     "第十级",     "第十一级",   "第十二级",   "第十三级",   "第十四级",
    "第十五级",   "第十六级",   "第十七级",   "第十八级",   "第十九级",   "第二十级",   "第二十一级",
    "第二十二级", "第二十三级", "第二十四级", "第二十五级", "第二十六级", "第二十七级", "第二十八级",
    "第二十九级", "第三十级",   "第三十一级", "第三十二级", "第三十三级", "第三十四级", "第三十五级",
    "第三十六级", "第三十七级", "第三十八级", "第三十九级", "第四十级",
};

// Seconds of the pause before the next hand; with the hot key hidden the wait is 1 instead.
constexpr int kPauseSeconds = 15;
// Column widths, in characters, of the hall of fame's hand numbers and grades, applied through
// PadRight.
constexpr int kNumWidth = 9;
constexpr int kGradeWidth = 10;

// A value the settlement cannot work with; what was added so far stays.
struct SettleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole number of the multiplier's caption. A hand settled before any hand start of
// this run (joined while a hand was under way) has no caption yet: no multiplier then.
double MultiplierOf(const std::string& text) {
    // An empty caption multiplies by 1, leaving the game score as the server sent it.
    if (text.empty()) return 1;
    long long v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Anything beyond plain digits, such as "2x", " 2" or "+2", fails here and aborts the whole
    // settlement.
    if (error != std::errc() || end != text.data() + text.size()) {
        throw SettleError("multiplier");
    }
    return static_cast<double>(v);
}

void Line(client::Client& c, int list, std::string text) { c.scoreBoard.List(list).AddLine(std::move(text)); }

void SettleRow(client::Client& c, const protocol::Packet& p, int i, const std::string& currency,
               std::string& levelErrors) {
    auto& t = c.tableState;
    const auto ui = static_cast<std::size_t>(i);
    // Rows come in packet order, not seat order: the row's seat bit decides which column and which
    // per-seat slot it fills.
    const int d = ViewSeat(p[ho::kRowSeat + ui], t.custom[0].seatBit);
    const auto s = static_cast<std::size_t>(d);
    auto& name = c.scoreBoard.names[d];

    if (p[ho::kEnding] == ho::kEndedByFiveMisses) Line(c, d, " 五轮未猜中,游戏结束");
    if (p[ho::kRowWinCall + ui] != 0) {
        Line(c, d, "   猜  胡");
        name.SetForeColor(platform::kRed);
    } else {
        Line(c, d, "");
        name.SetForeColor(platform::kGreen);
    }
    Line(c, d, "");

    t.xiaoJi[s] = static_cast<double>(protocol::Le64(p, ho::kRowGame + 8 * ui));
    t.zuiZhongFen[s] = static_cast<double>(protocol::Le64(p, ho::kRowFinal + 8 * ui));
    // A zero not-negative flag negates both the game and the final value.
    if (p[ho::kRowNotNegative + ui] == 0) {
        t.xiaoJi[s] = -t.xiaoJi[s];
        t.zuiZhongFen[s] = -t.zuiZhongFen[s];
    }
    const double multiplier = MultiplierOf(t.strWealthMutiple);
    // The unmultiplied subtotal and the multiplier are listed only when the multiplier is nonzero
    // and the table flag is set; the multiplication below happens either way.
    if (multiplier != 0 && t.isWealthMutiple != 0) {
        Line(c, d, "");
        Line(c, d, "小计:" + DecimalText(t.xiaoJi[s]) + "金币");
        Line(c, d, "财富加倍 ×" + t.strWealthMutiple);
        Line(c, d, "");
    }
    t.xiaoJi[s] *= multiplier;

    DetailRec& detail = t.Detail[s];
    // Coins never go below zero: 50 coins and a final score of -80 leave 0.
    detail.ucoin += t.zuiZhongFen[s];
    if (detail.ucoin < 0) detail.ucoin = 0;
    // A positive game score counts as a win; otherwise a loss counts only when the seat's hand
    // score is negative, so some hands count as neither.
    if (t.xiaoJi[s] > 0) {
        ++detail.uwin;
    } else if (t.custom[s].score < 0) {
        ++detail.ufail;
    }
    detail.uscore += t.zuiZhongFen[s];
    if (detail.uscore < 0) detail.uscore = 1;

    const std::string final = DecimalText(t.zuiZhongFen[s]) + currency;
    Line(c, d, "游戏得分：" + DecimalText(t.xiaoJi[s]) + currency);
    // List d + 4 receives only the final score line.
    Line(c, d + 4, "最终分：" + final);
    c.hallOfFame.grades[d].AddLine(PadRight(final, kGradeWidth));
    Line(c, d, "");
    Line(c, d, "最终分：" + final);

    t.zongFen[s] += t.zuiZhongFen[s];
    c.hallOfFame.totals[d].SetCaption(DecimalText(t.zongFen[s]));

    const int level = p[ho::kRowLevel + ui];
    const std::string levelName = LevelName(level);
    // An unknown level keeps the old caption and is collected for the message shown if the
    // settlement fails.
    if (!levelName.empty()) {
        auto& label = c.tableWindow.levels[d];
        label.SetCaption(levelName);
        c.tableWindow.Win().BringToFront(label);
    } else {
        levelErrors += "显示级别" + std::to_string(level);
    }
}

void ShowScoreBoard(client::Client& c) {
    for (int s = 0; s < 3; ++s) {
        const auto i = static_cast<std::size_t>(s);
        c.scoreBoard.names[s].SetCaption(c.tableState.recordPlayers[2 * i]);
        const std::string& portrait = c.tableState.recordPlayers[2 * i + 1];
        if (!portrait.empty()) {
            int n = -1;
            // A portrait text that does not start with digits leaves n at -1, so the picture stays
            // as it was.
            std::from_chars(portrait.data(), portrait.data() + portrait.size(), n);
            if (n >= 0 && n < media::kPortraits) c.scoreBoard.portraits[s].SetPicture(media::PortraitPic(n));
        }
    }
    game::CentreScoreBoard(c);
    c.scoreBoard.Win().SetVisible(true);
}

}  // namespace

std::string LevelName(int n) { return n >= 1 && n <= 40 ? kLevelNames[static_cast<std::size_t>(n - 1)] : ""; }

std::string PadRight(const std::string& text, std::size_t width) {
    // Width in characters: a UTF-8 lead byte starts one.
    std::size_t chars = 0;
    // Continuation bytes (10xxxxxx) are not counted, so "第一级" counts 3 characters, not 9 bytes.
    for (const char ch : text) chars += (static_cast<unsigned char>(ch) & 0xC0u) != 0x80u ? 1 : 0;
    return chars >= width ? text : text + std::string(width - chars, ' ');
}

void Settle(client::Client& c, const protocol::Packet& p) {
    auto& t = c.tableState;
    const std::string currency = p[ho::kCurrency] == ho::kCoins ? "金币" : "金条";
    std::string levelErrors;
    try {
        // Three passes over the result lists give each list the same order: starting cash, stake,
        // then hand score.
        for (int s : windows::kResultLists) {
            Line(c, s, "初始：" + t.startCash[static_cast<std::size_t>(s)]);
            Line(c, s, "");
        }
        // The stake is only shown: any of its 32 bits reads as a number of coins, so a
        // stake past what a signed 32-bit value holds settles the hand like any other.
        t.diJin = protocol::Be32(p, ho::kStake);
        for (int s : windows::kResultLists) {
            Line(c, s, "房间底金：" + std::to_string(t.diJin) + "金币");
            c.scoreBoard.List(s).SetForeColor(platform::kBlack);
            Line(c, s, "");
            Line(c, s, "");
        }
        for (int s : windows::kResultLists) {
            Line(c, s, "Kestrin得分：" + DecimalText(t.custom[static_cast<std::size_t>(s)].score));
            Line(c, s, "");
        }
        for (int i = 0; i < 3; ++i) SettleRow(c, p, i, currency, levelErrors);
    } catch (const SettleError&) {
        t.settling = false;
        c.plat.dialogs.MessageBox("zindle", levelErrors + "算分错误");
        net::RestoreLobby(c);
        client::EndProgram(c);
    }

    // The count goes up before saving, so the first settled hand lands in section juNum:1, and
    // LoadResults ignores 0.
    ++t.juNum;
    c.hallOfFame.hands.AddLine(PadRight(std::to_string(t.juNum), kNumWidth));
    for (int s = 0; s < 3; ++s) {
        c.tableWindow.coins[s].SetCaption(DecimalText(t.Detail[static_cast<std::size_t>(s)].ucoin) + currency);
    }
    // A minimised table gets no score board, but the results are still saved below.
    if (c.tableWindow.Win().State() != platform::WindowState::Minimised) ShowScoreBoard(c);

    auto& strip0 = c.tableWindow.strip[0];
    strip0.Clear();
    strip0.AddLine("请点击【继续】按钮继续游戏！");
    // Undoes the lock StartHand set on the start button.
    c.buttonLocked[windows::kStartButton] = false;
    t.inHand = false;
    t.tableCleared = false;
    auto& strip1 = c.tableWindow.strip[1];
    strip1.Clear();
    strip1.AddLine("游戏将在15秒内开始");

    t.settling = false;
    t.operTimer = c.shell.hotKeyHidden ? 1 : kPauseSeconds;
    game::SaveResults(c, t.juNum);
}

}  // namespace zindle::game
