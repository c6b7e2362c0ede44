/*
 * Builds the hall of fame: a background from AddToolBackground, a list of hand numbers, three seat
 * columns and the Image1 pair for decoration and close. Positions are designed in twips and
 * converted with Twips, except the name columns' right edges. Each column made by AddColumns holds
 * a score list, a total label, a portrait and a name, all indexed by seat. Members are initialised
 * in header order, so the columns are added after the hands list and before the two Image1
 * controls.
 */
#include "windows/hall_of_fame.h"

#include <array>

#include "media/background_ids.h"
#include "windows/tool_window.h"

namespace zindle::windows {

using platform::Control;
using platform::ControlKind;

namespace {
// Not constexpr because it comes from a Twips call; the close mark is placed from this width.
const double kWidth = Twips(7905);
// The title band is 36 pixels high; the frame's border is 6.
constexpr double kCloseInset = 8;

// Hall lists share the score lists' back colour and a bold 10.5 pt face.
void StyleList(Control& list) {
    list.SetBackColor(kScoreListBack);
    list.SetFontSize(10.5);
    list.SetFontBold(true);
}
}  // namespace

HallOfFame::Columns HallOfFame::AddColumns() {
    // Left edges in twips for seats 0..2; portraits reuse kTotalLeft, so each picture lines up
    // over its seat's total.
    constexpr double kGradeLeft[] = {2130, 4110, 6045};
    constexpr double kTotalLeft[] = {2160, 4200, 6120};
    constexpr double kNameLeft[] = {2895, 4815, 6855};
    // Each name's width is its well's right edge minus its converted left, so the right end stays
    // fixed if the left changes.
    constexpr double kNameRight[] = {258, 390, 519};  // pixels: the wells' right edges
    std::array<Control*, 3> grades{}, totals{}, portraits{}, names{};
    for (int s = 0; s < 3; ++s) {
        const auto i = static_cast<std::size_t>(s);
        // The index s makes Grade(0..2) one control array, in the same seat order the grades
        // member exposes.
        auto& grade = window_.Add("Grade", ControlKind::ListBox, s);
        grade.SetGeometry({Twips(kGradeLeft[s]), Twips(1440), Twips(1725), Twips(3390)});
        StyleList(grade);
        auto& total = window_.Add("sunScore", ControlKind::Label, s);
        total.SetGeometry({Twips(kTotalLeft[s]), Twips(5160), Twips(1695), Twips(495)});
        total.SetForeColor(platform::kYellow);
        total.SetFontSize(12);
        auto& portrait = window_.Add("Tou", ControlKind::Picture, s);
        portrait.SetGeometry({Twips(kTotalLeft[s]), Twips(630), Twips(615), Twips(615)});
        portrait.SetStretch(true);
        auto& name = window_.Add("ID", ControlKind::Label, s);
        // The name ends where its column's well ends, so the ink reads on the well alone.
        name.SetGeometry({Twips(kNameLeft[s]), Twips(960), kNameRight[s] - Twips(kNameLeft[s]), Twips(330)});
        name.SetForeColor(kHallNameColour);
        name.SetFontBold(true);
        grades[i] = &grade;
        totals[i] = &total;
        portraits[i] = &portrait;
        names[i] = &name;
    }
    // The pointer arrays become ControlArrays whose order is the loop's seat order.
    return {platform::ControlArray<3>(grades), platform::ControlArray<3>(totals), platform::ControlArray<3>(portraits),
            platform::ControlArray<3>(names)};
}

// Initialisation follows the header's declaration order: background, hands, the columns, then
// Image1(0) and Image1(1).
HallOfFame::HallOfFame()
    : background(AddToolBackground(window_, kWidth, Twips(5760), media::kHallOfFame)),
      hands(window_.Add("Num", ControlKind::ListBox)),
      columns_(AddColumns()),
      decoration(window_.Add("Image1", ControlKind::Image, 0)),
      close(window_.Add("Image1", ControlKind::Image, 1)) {
    window_.SetCaption("英雄榜");
    hands.SetGeometry({Twips(120), Twips(1440), Twips(1815), Twips(3390)});
    StyleList(hands);
    decoration.SetGeometry({Twips(7320), 0, Twips(615), Twips(255)});
    // The close mark stands inside the frame, in the title band.
    close.SetGeometry({kWidth - Twips(255) - kCloseInset, kCloseInset + 2, Twips(255), Twips(255)});
    close.SetPicture(media::kCloseButton);
    close.SetStretch(true);
}

}  // namespace zindle::windows
