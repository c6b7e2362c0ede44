#include "ui/table_window.h"

namespace zindle::ui {

using platform::ControlKind;
using platform::Geometry;

namespace {
constexpr platform::Rgb kTableGreen = 0x0B5D3B;
constexpr platform::Rgb kStripBack = 0x10241A;
constexpr platform::Rgb kStripText = 0xF0E6C8;
}  // namespace

TableWindow::TableWindow() {
    Win().SetCaption("zindle");
    Win().SetGeometry({0, 0, 1024, 768});

    auto& pic1 = window_.Add("Pic1", ControlKind::Picture);
    pic1.SetGeometry({0, 0, 1024, 768});
    pic1.SetBackColor(kTableGreen);

    // Two-line status strip under the table.
    for (int i = 0; i < 2; ++i) {
        auto& strip = window_.Add("Sysmsg", ControlKind::ListBox, i);
        strip.SetGeometry({312, 696.0 + 13.0 * i, 281, 13});
        strip.SetBackColor(kStripBack);
        strip.SetForeColor(kStripText);
    }

    auto& location = window_.Add("Location", ControlKind::Label);
    location.SetGeometry({760, 668, 250, 20});
    location.SetFontSize(12);
    location.SetForeColor(kStripText);

    // The rest of the table's controls; the layout gives them their places.
    struct Spec {
        const char* base;
        ControlKind kind;
        int count;  // 0: a single control, otherwise an array 0..count-1
    };
    static constexpr Spec kControls[] = {
        {"Pic2", ControlKind::Picture, 0},      {"imgDinglan", ControlKind::Image, 0},
        {"imgDilan", ControlKind::Image, 0},    {"backCai", ControlKind::Image, 0},
        {"backHu", ControlKind::Image, 0},      {"Tou", ControlKind::Image, 3},
        {"Nid", ControlKind::Label, 3},         {"Cash", ControlKind::Label, 3},
        {"Level", ControlKind::Label, 3},       {"imgLocation", ControlKind::Image, 0},
        {"imgword1", ControlKind::Image, 0},    {"imgword2", ControlKind::Image, 0},
        {"AnNiu", ControlKind::Image, 9},       {"OK", ControlKind::Image, 3},
        {"Bank", ControlKind::Image, 0},        {"opPlayer", ControlKind::Picture, 0},
        {"ImgOperBack", ControlKind::Image, 0}, {"ImgOperBar", ControlKind::Image, 0},
        {"Operation", ControlKind::Image, 6},   {"imgDefen", ControlKind::Image, 3},
        {"LabFen", ControlKind::Label, 3},      {"MJ_Image", ControlKind::Image, 9},
        {"MJ_Cai", ControlKind::Image, 13},     {"MJ_Oper", ControlKind::Image, 27},
        {"Lbchat", ControlKind::Label, 0},      {"sc_chat", ControlKind::Image, 2},
        {"Chat", ControlKind::TextBox, 0},      {"Bird", ControlKind::Image, 0},
        {"imgAd2", ControlKind::Image, 0},      {"WebBrowser1", ControlKind::WebView, 0},
        {"WebBrowser2", ControlKind::WebView, 0}, {"WebBrowser3", ControlKind::WebView, 0},
        {"Imgwealth", ControlKind::Image, 0},   {"lbwealth", ControlKind::Label, 0},
        {"result", ControlKind::Picture, 0},    {"award", ControlKind::Image, 0},
        {"Speak", ControlKind::Image, 3},       {"Words", ControlKind::Label, 0},
        {"LblShuffle", ControlKind::Label, 0},  {"ImgShuffle", ControlKind::Image, 0},
    };
    for (const Spec& spec : kControls) {
        if (spec.count == 0) {
            window_.Add(spec.base, spec.kind).SetVisible(false);
        } else {
            for (int i = 0; i < spec.count; ++i) window_.Add(spec.base, spec.kind, i).SetVisible(false);
        }
    }

    auto& clock = window_.Add("Time_Oper", ControlKind::Picture);
    clock.SetGeometry({864, 299, 123, 116});
    clock.SetVisible(false);
    auto& number = window_.Add("Number", ControlKind::Label);
    number.SetGeometry({864 + 30, 299 + 50, 60, 40});
    number.SetFontSize(24);
    number.SetVisible(false);
}

}  // namespace zindle::ui
