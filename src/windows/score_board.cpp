/*
 * Builds the score board: a background, three seat columns and the Image1 pair for decoration and
 * close. Each column has a result list State(s), a final-score list State(s+4) below it, a
 * portrait and a name. Numbers 0..2 and 4..6 are the only State lists made, which is why List()
 * maps 4..6 onto finalLists. Members are initialised in header order, so the columns come after
 * the background and before Image1.
 */
#include "windows/score_board.h"

#include <array>

#include "media/background_ids.h"
#include "windows/tool_window.h"

namespace zindle::windows {

using platform::Control;
using platform::ControlKind;

namespace {
const double kWidth = Twips(6960);
// The title band is 40 pixels high; the frame's border is 6.
constexpr double kCloseInset = 8;
}  // namespace

ScoreBoard::Columns ScoreBoard::AddColumns() {
    // Left edges in twips per seat; the result and final lists line up except for seat 1, where
    // they differ by 30.
    constexpr double kResultLeft[] = {120, 2400, 4725};
    constexpr double kFinalLeft[] = {120, 2430, 4725};
    constexpr double kPortraitLeft[] = {120, 2520, 4770};
    constexpr double kNameLeft[] = {960, 3240, 5460};
    std::array<Control*, 3> results{}, finals{}, portraits{}, names{};
    for (int s = 0; s < 3; ++s) {
        const auto i = static_cast<std::size_t>(s);
        // State(s) holds seat s's result lines, s being 0..2.
        auto& lines = window_.Add("State", ControlKind::ListBox, s);
        lines.SetGeometry({Twips(kResultLeft[s]), Twips(1560), Twips(2175), Twips(3090)});
        // The index s+4 gives State(4..6), the numbers the results file keeps the final scores
        // under.
        auto& final = window_.Add("State", ControlKind::ListBox, s + 4);
        final.SetGeometry({Twips(kFinalLeft[s]), Twips(4965), Twips(2130), Twips(1290)});
        // Both lists of a column get the board's back colour and a bold 9 pt face.
        for (auto* list : {&lines, &final}) {
            list->SetBackColor(kScoreListBack);
            list->SetFontSize(9);
            list->SetFontBold(true);
        }
        auto& portrait = window_.Add("Tou", ControlKind::Picture, s);
        portrait.SetGeometry({Twips(kPortraitLeft[s]), Twips(720), Twips(675), Twips(615)});
        portrait.SetStretch(true);
        auto& name = window_.Add("ID", ControlKind::Label, s);
        // The name's plate ends inside its column's well.
        name.SetGeometry({Twips(kNameLeft[s]), Twips(1080), Twips(1290), Twips(330)});
        name.SetFontSize(10.5);
        name.SetFontBold(true);
        name.SetForeColor(kScoreNameColour);
        results[i] = &lines;
        finals[i] = &final;
        portraits[i] = &portrait;
        names[i] = &name;
    }
    return {platform::ControlArray<3>(results), platform::ControlArray<3>(finals), platform::ControlArray<3>(portraits),
            platform::ControlArray<3>(names)};
}

// The background is added first, then every column, then Image1(0) and Image1(1), following the
// header's member order.
ScoreBoard::ScoreBoard()
    : background(AddToolBackground(window_, kWidth, Twips(6450), media::kScoreBoard)),
      columns_(AddColumns()),
      decoration(window_.Add("Image1", ControlKind::Image, 0)),
      close(window_.Add("Image1", ControlKind::Image, 1)) {
    window_.SetCaption("战绩板");
    decoration.SetGeometry({Twips(6360), 0, Twips(735), Twips(255)});
    // The close mark stands inside the frame, in the middle of the title band.
    close.SetGeometry({kWidth - Twips(375) - kCloseInset, kCloseInset, Twips(375), Twips(375)});
    close.SetPicture(media::kCloseButton);
    close.SetStretch(true);
}

}  // namespace zindle::windows
