/*
 * Builds the table window as designed, at full scale. First comes one table picture, Pic1, at 1024
 * x 768 on table green. Then every control in kDesign is added with its designed place, its
 * visibility and its picture, and most of them are put inside Pic1. Control arrays get one element
 * per index; single controls get index -1. After the list come the frame pieces, the two status
 * strips' places and colours, and the chat box's and a few labels' settings that the list does not
 * carry. SizeWindow and the layout functions later move and scale most of these controls.
 */
#include "ui/table_window.h"

#include <string_view>

#include "media/background_ids.h"
#include "ui/window_chrome.h"

namespace zindle::ui {

using platform::ControlKind;

namespace {

constexpr platform::Rgb kTableGreen = 0x0B5D3B;
constexpr platform::Rgb kStripBack = platform::kBlack;
constexpr platform::Rgb kStripText = 0x80FF80;  // light green
constexpr platform::Rgb kChatText = 0x80FFFF;   // light cyan
constexpr double kChatFontPt = 15.75;
// The chat box accepts at most this many characters.
constexpr int kChatBoxChars = 100;
// Given to every Label in the list as it is created.
constexpr platform::Rgb kLabelText = 0xFFF4C0;

// Every control of the table as designed: name, kind, array size (0 for a single
// control), designed place and size in table pixels, and whether it shows at first.
// The layout moves most of them at start-up; the designed size stays where it does not.
struct Design {
    const char* base;
    ControlKind kind;
    int count;
    platform::Geometry geom;
    bool visible;
    int picture = 0;  // designed picture, a resource id
};

constexpr Design kDesign[] = {
    {"Pic2", ControlKind::Picture, 0, {0, 0, 800, 600}, false, media::kTablePictureSmall},
    {"imgDinglan", ControlKind::Image, 0, {0, 0, 1024, 96}, true, media::kTopBar},
    {"imgDilan", ControlKind::Image, 0, {0, 651, 1024, 117}, true, media::kBottomBar},
    {"backCai", ControlKind::Image, 0, {40, 180, 947, 115}, false, media::kHandTray},
    {"backHu", ControlKind::Image, 0, {40, 300, 816, 114}, false, media::kCallTray},
    {"Time_Oper", ControlKind::Image, 0, {864, 299, 123, 116}, false, media::kClock},
    {"Number", ControlKind::Label, 0, {894, 349, 60, 40}, false},
    {"Tou", ControlKind::Image, 3, {10, 668, 85, 90}, true},
    {"Nid", ControlKind::Label, 3, {181, 700, 160, 20}, true},
    {"Cash", ControlKind::Label, 3, {181, 724, 160, 18}, true},
    {"Level", ControlKind::Label, 3, {181, 744, 160, 18}, true},
    {"imgLocation", ControlKind::Image, 0, {632, 654, 394, 39}, true, media::kLocationPlate},
    {"Location", ControlKind::Label, 0, {760, 668, 250, 20}, true},
    {"imgword1", ControlKind::Image, 0, {640, 659, 57, 13}, true},
    {"imgword2", ControlKind::Image, 0, {640, 675, 57, 13}, true},
    {"AnNiu", ControlKind::Image, 9, {571, 732, 60, 30}, true},
    {"OK", ControlKind::Image, 3, {460, 620, 64, 34}, false, media::kReadyMark},
    {"Bank", ControlKind::Image, 0, {699, 658, 56, 30}, true, media::kStoreButton},
    {"opPlayer", ControlKind::Picture, 0, {354, 600, 316, 67}, false},
    {"ImgOperBack", ControlKind::Image, 0, {780, 430, 200, 54}, false, media::kOperationPanel},
    {"ImgOperBar", ControlKind::Image, 0, {824, 444, 113, 25}, false, media::kOperationBar},
    {"Operation", ControlKind::Image, 6, {820, 500, 42, 22}, false},
    {"imgDefen", ControlKind::Image, 3, {12, 95, 316, 67}, false},
    {"LabFen", ControlKind::Label, 3, {24, 111, 273, 33}, false},
    {"MJ_Image", ControlKind::Image, 9, {0, 0, 51, 79}, false},
    {"MJ_Cai", ControlKind::Image, 13, {70, 190, 50, 77}, false},
    {"MJ_Oper", ControlKind::Image, 27, {0, 0, 51, 79}, false},
    {"Sysmsg", ControlKind::ListBox, 2, {312, 696, 281, 13}, true},
    {"sc_chat", ControlKind::Image, 2, {567, 694, 25, 16}, true},
    {"Lbchat", ControlKind::Label, 0, {594, 694, 25, 33}, true},
    {"Chat", ControlKind::TextBox, 0, {312, 732, 250, 33}, true},
    {"Bird", ControlKind::Image, 0, {936, 680, 82, 80}, true},
    {"WebBrowser1", ControlKind::WebView, 0, {938, 682, 82, 80}, false},
    {"imgAd2", ControlKind::Image, 0, {360, 8, 300, 75}, true},
    {"WebBrowser2", ControlKind::WebView, 0, {360, 8, 300, 75}, true},
    {"WebBrowser3", ControlKind::WebView, 0, {312, 300, 400, 150}, false},
    {"Imgwealth", ControlKind::Image, 0, {15, 450, 110, 52}, false, media::kWealthBadge},
    {"lbwealth", ControlKind::Label, 0, {55, 462, 70, 30}, false},
    {"result", ControlKind::Picture, 0, {354, 300, 316, 67}, false},
    {"award", ControlKind::Image, 0, {362, 220, 300, 80}, false},
    {"Speak", ControlKind::Image, 3, {0, 0, 150, 60}, false},
    {"Words", ControlKind::Label, 0, {0, 0, 140, 40}, false},
    {"ImgShuffle", ControlKind::Image, 0, {362, 335, 300, 60}, false, media::kShufflePlate},
    {"LblShuffle", ControlKind::Label, 0, {392, 352, 240, 30}, false},
};

}  // namespace

// Pic1 is added before the list so that every listed control can be put inside it. The window and
// Pic1 start at the designed 1024 x 768, and SizeWindow later fits them to the screen.
TableWindow::TableWindow() {
    Win().SetCaption("zindle");
    Win().SetGeometry({0, 0, 1024, 768});

    auto& pic1 = window_.Add("Pic1", ControlKind::Picture);
    pic1.SetGeometry({0, 0, 1024, 768});
    pic1.SetBackColor(kTableGreen);
    pic1.SetPicture(media::kTablePicture);

    for (const Design& d : kDesign) {
        // An entry with count 0 gives one control at index -1. A count of n gives elements 0 to
        // n-1, all at the same designed place. For example, the three Tou portraits all start at
        // (10, 668) until the layout spreads them.
        const int n = d.count == 0 ? 1 : d.count;
        for (int i = 0; i < n; ++i) {
            auto& ctl = window_.Add(d.base, d.kind, d.count == 0 ? -1 : i);
            ctl.SetGeometry(d.geom);
            ctl.SetVisible(d.visible);
            // Pic2 alone stays outside Pic1. It starts hidden and holds the small table's picture,
            // which SizeWindow copies into Pic1.
            if (&ctl != &pic1 && std::string_view(d.base) != "Pic2") ctl.SetContainer(&pic1);
            if (d.kind == ControlKind::Label) ctl.SetForeColor(kLabelText);
            // A zero picture leaves the control without a designed picture.
            if (d.picture != 0) ctl.SetPicture(d.picture);
        }
    }
    // Both Sysmsg strips share one designed place in the list. This stacks them: strip 0 at top
    // 696 and strip 1 at 709, each 13 pixels high.
    for (int i = 0; i < 2; ++i) {
        auto& strip = window_.At("Sysmsg", i);
        strip.Move(312, 696.0 + 13.0 * i);
        strip.SetBackColor(kStripBack);
        strip.SetForeColor(kStripText);
    }
    // The frame around the table, painted only on screens larger than the table.
    AddChromeControls(window_);
    // The list carries no colours, length limits or font sizes beyond the label colour, so the
    // chat box and three labels get theirs here.
    auto& chat = window_.At("Chat");
    chat.SetForeColor(kChatText);
    chat.SetBackColor(platform::kBlack);
    chat.SetFontSize(kChatFontPt);
    chat.SetMaxLength(kChatBoxChars);
    window_.At("Location").SetFontSize(12);
    window_.At("Number").SetFontSize(24);
    window_.At("lbwealth").SetFontSize(18);
}

}  // namespace zindle::ui
