/*
 * Handles the server's call-result packet, which both reports a seat's call and opens the next
 * turn. CallResult first reads the whole packet into a Verdict, so a bad seat, tile or hand place
 * drops the packet with the table untouched. It then closes the open turn and shows the call (a
 * tile call, a win call or a pass) with its sound, animation and score. After that it shows any
 * award, rebuilds the tile buttons and operation panel, starts the clock and hands the turn on.
 * The result pause that TileCall and WinCall set is read afterwards by StartClock and
 * HandOverTurn.
 */
#include "messages/call_result.h"

#include <array>
#include <optional>
#include <string>

#include "client/client.h"
#include "game/prediction.h"
#include "media/picture_ids.h"
#include "media/program_animation.h"
#include "media/sound_effects.h"
#include "messages/wait_helpers.h"
#include "protocol/builders.h"
#include "protocol/payload_readers.h"
#include "protocol/server_messages.h"

namespace zindle::messages {

namespace {

namespace cr = protocol::call_result;

// Bounds the run of hidden-hand places a right tile call reveals.
constexpr int kHandPlaces = 13;
constexpr int kTrayPlaces = 9;
constexpr int kTileResultSeconds = 2;
constexpr int kWinResultSeconds = 3;
constexpr int kAwardSeconds = 3;
constexpr int kAnimationSettleMs = 70;
// The score arithmetic of the plates holds 1..32767; anything else leaves the plate.
constexpr std::uint32_t kMaxScore = 32767;

constexpr int kSoundTileRight = 2;
constexpr int kSoundWinRight = 3;
constexpr int kSoundWrong = 4;
constexpr int kSoundPass = 5;

// An animation's picture id and its designed size in layout pixels, multiplied by the table's
// scale when loaded.
struct Animation {
    int id;
    double width;
    double height;
};
// By outcome, the male variant first.
constexpr Animation kRightMale{144, 256, 199};
constexpr Animation kRightOther{143, 151, 151};
constexpr Animation kWrongMale{142, 246, 187};
constexpr Animation kWrongOther{145, 165, 148};
constexpr Animation kPass{156, 173, 82};
constexpr int kTurnMarker = 147;

struct Award {
    int entry;  // in awardPics
    double width;
    double height;
};
// By the award byte 1..6.
constexpr std::array<Award, 6> kAwards{{
    {3, 267, 77},
    {2, 267, 77},
    {1, 199, 77},
    {0, 199, 77},
    {4, 403, 78},
    {5, 351, 79},
}};

// operationPics entries of the panel as a turn opens.
constexpr int kTileLabelLit = 1;
constexpr int kWinLabel = 2;
constexpr int kRadioOff = 4;
constexpr int kRadioOn = 5;
constexpr int kCancelNormal = 7;
constexpr int kOkNormal = 10;

// What the packet says, read and checked before anything on the table changes.
struct Verdict {
    int caller = 0;  // ViewSeat; a call's only
    int next = 0;    // ViewSeat
    std::uint8_t kind = 0;
    bool right = false;
    int count = 0;
    std::array<int, kTrayPlaces> tiles{};  // kinds: the tile call's at 0, the win call's 0..count-1
    int firstPlace = 0;                    // right tile call: MJ_Cai index of the first place
};

// Only these three kinds show a call; any other kind only opens a turn.
bool IsCall(std::uint8_t kind) {
    return kind == protocol::kCallTile || kind == protocol::kCallWin || kind == protocol::kCallPass;
}

// Seat bytes are turned into view seats relative to the local seat's bit. Any failure returns
// nothing, before a single control has changed.
std::optional<Verdict> Read(const client::Client& c, const protocol::Packet& p) {
    const std::uint8_t local = c.tableState.custom[0].seatBit;
    const auto next = game::ViewSeatOfByte(p[cr::kNextSeat], local);
    if (!next) return std::nullopt;
    Verdict v;
    v.next = *next;
    v.kind = p[cr::kKind];
    // Only a call has a caller: a packet that just opens a turn names nobody there.
    if (IsCall(v.kind)) {
        const auto caller = game::ViewSeatOfByte(p[cr::kCaller], local);
        if (!caller) return std::nullopt;
        v.caller = *caller;
    }
    // Only the byte value 1 counts as right.
    v.right = p[cr::kRight] == 1;
    v.count = p[cr::kCount];
    if (v.kind == protocol::kCallTile) {
        const auto k = game::TileKindOf(p[cr::kTiles]);
        if (!k) return std::nullopt;
        v.tiles[0] = *k;
        if (v.right && v.count > 0) {
            // The place byte is 1-based. A byte of 11 with a count of 3 gives places 10..12 and
            // passes (10 + 3 = 13), while a byte of 12 gives 11 + 3 = 14 and rejects the packet.
            v.firstPlace = p[cr::kFirstPlace] - 1;
            if (v.firstPlace < 0 || v.firstPlace + v.count > kHandPlaces) return std::nullopt;
        }
    } else if (v.kind == protocol::kCallWin) {
        // A win call's tiles lie kTileStride bytes apart, one per tray place, so at most nine.
        if (v.count > kTrayPlaces) return std::nullopt;
        for (int i = 0; i < v.count; ++i) {
            const auto k = game::TileKindOf(p[cr::kTiles + cr::kTileStride * static_cast<std::size_t>(i)]);
            if (!k) return std::nullopt;
            v.tiles[static_cast<std::size_t>(i)] = *k;
        }
    }
    return v;
}

void Front(client::Client& c, platform::Control& ctl) { c.tableWindow.Win().BringToFront(ctl); }

int FacePic(int kind) { return media::TilePic(media::TileFaceSlot(kind)); }

// Loads an animation from the program's pictures into a player and sizes it.
void LoadAnimation(client::Client& c, media::GifPlayer& player, int id, double width, double height) {
    if (!media::LoadProgramAnimation(player, c.plat.resources, c.plat.screen, id)) {
        player.SetAnimatedGIF({});  // a missing picture shows nothing rather than the last one
    }
    // A width of 0 keeps the picture's own size; otherwise the designed size is scaled, so 256 ×
    // 199 at scale 0.8 becomes 204.8 × 159.2.
    if (width > 0) player.Resize(width * c.tableWindow.scaleX, height * c.tableWindow.scaleY);
}

void LoadResult(client::Client& c, const Animation& a) { LoadAnimation(c, c.tableAnimation, a.id, a.width, a.height); }

// A usex of 1 picks the male variant; every other value picks the other one.
const Animation& Outcome(const client::Client& c, int seat, bool right) {
    const bool male = c.tableState.Detail[static_cast<std::size_t>(seat)].usex == 1;
    if (right) return male ? kRightMale : kRightOther;
    return male ? kWrongMale : kWrongOther;
}

// Sets the loop count, starts the animation, raises it and shows it, then waits kAnimationSettleMs
// before returning.
void PlayResult(client::Client& c, int loops) {
    auto& player = c.tableAnimation;
    player.SetLoops(loops);
    player.SetAction(1);
    Front(c, player.Picture());
    player.SetVisible(true);
    WaitMilliseconds(c, kAnimationSettleMs);
}

// Stores the score on the seat and writes it to the seat's label: the local seat shows the bare
// number, other seats get the prefix.
void ShowScore(client::Client& c, int seat, std::uint32_t score) {
    if (score < 1 || score > kMaxScore) return;
    c.tableState.custom[static_cast<std::size_t>(seat)].score = score;
    const std::string number = std::to_string(score);
    c.tableWindow.scoreLabels[seat].SetCaption(seat == 0 ? number : "得分：" + number);
}

// Marking the kind as called is what greys and disables its button in ShowTileButtons. The tile is
// shown in tray place 0. A right call turns the hidden hand's places
// firstPlace..firstPlace+count-1 face up and takes the score from the packet.
void TileCall(client::Client& c, const protocol::Packet& p, const Verdict& v) {
    auto& f = c.tableWindow;
    const int k = v.tiles[0];
    c.tableState.calledKinds[static_cast<std::size_t>(k)] = 1;
    // A two-second result pause, read later by StartClock and HandOverTurn.
    c.countdowns.resultPause = true;
    c.countdowns.resultSeconds = kTileResultSeconds;
    auto& shown = f.trayTiles[0];
    shown.SetPicture(FacePic(k));
    shown.Move(70 * f.scaleX, f.callTray.Geom().top + 20 * f.scaleY);
    shown.SetVisible(true);
    Front(c, shown);
    if (v.right) {
        for (int i = 0; i < v.count; ++i) f.hiddenHand[v.firstPlace + i].SetPicture(FacePic(k));
        media::PlaySoundId(c, kSoundTileRight);
        LoadResult(c, Outcome(c, v.caller, true));
        ShowScore(c, v.caller, protocol::Le32(p, cr::kScore));
    } else {
        media::PlaySoundId(c, kSoundWrong);
        LoadResult(c, Outcome(c, v.caller, false));
    }
    // With a nonzero quiet byte the outcome animation is loaded but not played.
    if (p[cr::kQuiet] == 0) PlayResult(c, 1);
}

// A win call always plays its animation and pauses three seconds. Its tiles fill tray places
// 0..count-1.
void WinCall(client::Client& c, const Verdict& v) {
    c.countdowns.resultPause = true;
    c.countdowns.resultSeconds = kWinResultSeconds;
    for (int i = 0; i < v.count; ++i) game::ShowTrayTile(c, i, v.tiles[static_cast<std::size_t>(i)]);
    media::PlaySoundId(c, v.right ? kSoundWinRight : kSoundWrong);
    LoadResult(c, Outcome(c, v.caller, v.right));
    PlayResult(c, 1);
}

// A pass sets no result pause, so StartClock gives the full turn. The animation is moved near the
// passing seat's plate, at height 570 for the local seat and 90 for the others, both scaled, and
// it plays three loops.
void Pass(client::Client& c, int seat) {
    auto& f = c.tableWindow;
    media::PlaySoundId(c, kSoundPass);
    const auto& plate = f.scorePlates[seat].Geom();
    c.tableAnimation.Move(plate.left + 0.25 * plate.width, (seat == 0 ? 570 : 90) * f.scaleY);
    LoadResult(c, kPass);
    PlayResult(c, 3);
}

// Award 0 shows nothing. Award 5, for example, picks awardPics entry 4 at 403 × 78 before scaling.
// The banner stays up for a three-second countdown.
void ShowAward(client::Client& c, std::uint8_t award) {
    if (award == 0) return;
    auto& f = c.tableWindow;
    c.countdowns.awardShowing = true;
    c.countdowns.awardSeconds = kAwardSeconds;
    auto& picture = f.awardBanner;
    // An unknown award shows the picture the banner last held.
    if (award <= kAwards.size()) {
        const Award& a = kAwards[award - 1u];
        picture.SetPicture(media::AwardPic(a.entry));
        picture.Resize(a.width * f.scaleX, a.height * f.scaleY);
    }
    picture.Move(400 * f.scaleX, 320 * f.scaleY);
    Front(c, picture);
    picture.SetVisible(true);
}

// Every button is enabled again, then the called kinds are greyed and disabled, so a kind stays
// unavailable for as long as calledKinds marks it.
void ShowTileButtons(client::Client& c) {
    auto& t = c.tableState;
    t.clickCount = 0;
    for (int k = 0; k < game::kTileKinds; ++k) {
        auto& button = c.tableWindow.tileButtons[k];
        button.SetEnabled(true);
        if (t.calledKinds[static_cast<std::size_t>(k)] != 0) {
            button.SetPicture(media::TilePic(media::TileGreyButtonSlot(k)));
            button.SetEnabled(false);
        }
        button.SetVisible(true);
        Front(c, button);
    }
}

// Clears myTurn and shows the panel with operations 0..3. HandOverTurn may set myTurn again when
// the turn is local.
void ShowOperationPanel(client::Client& c) {
    auto& f = c.tableWindow;
    c.tableState.myTurn = false;
    for (auto* back : {&f.turnPanel, &f.turnPanelBar}) {
        back->SetVisible(true);
        Front(c, *back);
    }
    constexpr std::array<int, 4> kEntries{kTileLabelLit, kWinLabel, kRadioOn, kRadioOff};
    for (int i = 0; i < 4; ++i) {
        auto& op = f.operations[i];
        op.SetPicture(media::OperationPic(kEntries[static_cast<std::size_t>(i)]));
        op.SetVisible(true);
        op.SetEnabled(true);
        Front(c, op);
    }
    c.tableState.predictMode = 0;
}

// Without a pause the number shows the full turn seconds in green. During a pause the number is
// hidden and operTimer counts the pause's seconds instead.
void StartClock(client::Client& c) {
    auto& f = c.tableWindow;
    auto& number = f.countdown;
    auto& clock = f.clock;
    if (!c.countdowns.resultPause) {
        c.tableState.operTimer = game::kTurnSeconds;
        number.SetCaption(std::to_string(game::kTurnSeconds));
        number.SetForeColor(platform::kGreen);
        number.SetVisible(true);
        Front(c, clock);
        Front(c, number);
    } else {
        number.SetVisible(false);
        f.Win().SendToBack(number);
        Front(c, clock);
        c.tableState.operTimer = c.countdowns.resultSeconds;
    }
}

// For the local seat the turn marker is hidden and the turn's controls are readied: chosen kinds
// cleared, tile-call mode, cancel and OK, operations 0..5 shown, and the timer set. For another
// seat the turn marker is loaded at its own size and put 12 scaled pixels left of that seat's
// label.
void HandOverTurn(client::Client& c, int next) {
    auto& f = c.tableWindow;
    auto& t = c.tableState;
    if (next == 0) {
        c.opPlayer.SetVisible(false);
        t.myTurn = true;
        // During a result pause the pump opens the turn once the pause is over.
        if (c.countdowns.resultPause) return;
        t.chosenKinds.fill(0);
        t.predictMode = protocol::kCallTile;
        for (int i = 4; i <= 5; ++i) {
            auto& op = f.operations[i];
            op.SetPicture(media::OperationPic(i == 4 ? kCancelNormal : kOkNormal));
            op.SetEnabled(true);
        }
        for (int i = 0; i < 6; ++i) {
            auto& op = f.operations[i];
            op.SetVisible(true);
            Front(c, op);
        }
        t.canOperate = true;
        t.operTimer = game::kTurnSeconds;
        return;
    }
    auto& marker = c.opPlayer;
    // Widths of 0 keep the marker's own picture size.
    LoadAnimation(c, marker, kTurnMarker, 0, 0);
    auto& label = f.scoreLabels[next];
    marker.Move(label.Geom().left - 12 * f.scaleX, f.scorePlates[next].Geom().top);
    marker.SetLoops(0);
    Front(c, marker.Picture());
    WaitMilliseconds(c, kAnimationSettleMs);
    marker.SetVisible(true);
    Front(c, label);
    // The label and the result animation are raised last so the marker does not cover them.
    Front(c, c.tableAnimation.Picture());
}

}  // namespace

// The order matters: the outcome is shown before StartClock and HandOverTurn, which read the pause
// it sets. A pass or a turn-only packet leaves resultPause as it was.
void CallResult(client::Client& c, const protocol::Packet& p) {
    const auto verdict = Read(c, p);
    if (!verdict) return;
    const Verdict& v = *verdict;
    auto& f = c.tableWindow;

    // The turn that was open is closed.
    f.clock.SetVisible(true);
    c.tableState.canOperate = false;
    c.turnCallSent = false;
    f.awardBanner.SetVisible(false);
    for (int i = 0; i < kTrayPlaces; ++i) f.trayTiles[i].SetVisible(false);
    for (int k = 0; k < game::kTileKinds; ++k) f.tileButtons[k].SetVisible(false);
    for (int i = 0; i < 6; ++i) f.operations[i].SetVisible(false);
    f.turnPanel.SetVisible(false);
    f.turnPanelBar.SetVisible(false);

    c.tableAnimation.SetVisible(false);
    c.tableAnimation.SetStretch(4);
    // The default place of the result animation; Pass moves it to the passing seat.
    c.tableAnimation.Move(420 * f.scaleX, 90 * f.scaleY);

    switch (v.kind) {
        case protocol::kCallTile: TileCall(c, p, v); break;
        case protocol::kCallWin: WinCall(c, v); break;
        case protocol::kCallPass: Pass(c, v.caller); break;
        default: break;  // no call to show: the packet only opens a turn
    }

    ShowAward(c, p[cr::kAward]);
    ShowTileButtons(c);
    ShowOperationPanel(c);
    StartClock(c);
    HandOverTurn(c, v.next);
    // Set last, once the clock and the turn holder are in place.
    c.countdowns.turnCountdownOn = true;
}

}  // namespace zindle::messages
