#include "server/panel_pages.h"

namespace zindle::server {

namespace {

// Shared by every panel: the page is exactly its view, never scrolls, and its text takes
// a Chinese face that Debian ships (fonts-wqy-microhei).
constexpr const char* kBase =
    "html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden}"
    "body{font-family:'WenQuanYi Micro Hei','Noto Sans CJK SC',sans-serif;-webkit-user-select:none;"
    "user-select:none;cursor:default}"
    "*{box-sizing:border-box}";

std::string Page(const char* title, const char* style, const char* body) {
    return std::string("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>") + title +
           "</title>\n<style>" + kBase + style + "</style></head>\n<body>" + body + "</body></html>\n";
}

// The small square panel over the bird picture: 82 x 80 on a full table, 64 x 63 on the
// small one; everything is sized in viewport units so it fits both.
std::string WelcomePage() {
    return Page("zindle 欢迎",
                "body{background:radial-gradient(circle at 50% 30%,#ffe38a 0,#f0a020 55%,#a85a08 100%);"
                "border:0.25vw solid #6b3a05;border-radius:9vw;color:#4a2300;text-align:center;"
                "display:flex;flex-direction:column;justify-content:center;align-items:center}"
                ".hi{font-size:22vw;font-weight:bold;line-height:1.05;text-shadow:0 0.8vw 0 #fff3c4}"
                ".name{font-size:14vw;font-weight:bold;letter-spacing:0.5vw;color:#7a1d00}"
                ".luck{margin-top:2vw;font-size:11vw;background:#7a1d00;color:#ffe38a;border-radius:6vw;"
                "padding:0.5vw 4vw}",
                "<div class=\"hi\">欢迎</div><div class=\"name\">zindle</div><div class=\"luck\">祝您好运</div>");
}

// The banner over imgAd2: 300 x 75, or 234 x 59 on the small table. The two pages differ
// only in their type sizes, as the two sizes of the original advertisement did.
std::string BannerPage(bool small) {
    const std::string sizes = small ? ".title{font-size:19px}.line{font-size:11px}.badge{font-size:10px;width:50px}"
                                    : ".title{font-size:25px}.line{font-size:14px}.badge{font-size:12px;width:64px}";
    const std::string style =
        "body{background:linear-gradient(100deg,#0f2740 0,#1d4d7a 60%,#2a6aa0 100%);color:#fff;"
        "display:flex;align-items:center;border:1px solid #c9a227}"
        ".text{flex:1;padding-left:4%;white-space:nowrap}"
        ".title{font-weight:bold;color:#ffd75e;letter-spacing:1px;text-shadow:0 2px 0 #0a1a2b}"
        ".line{margin-top:2px;color:#dbe9f7}"
        ".badge{height:80%;margin-right:3%;border-radius:8px;background:#c92a2a;color:#fff3c4;"
        "display:flex;flex-direction:column;justify-content:center;text-align:center;line-height:1.3;"
        "font-weight:bold;box-shadow:inset 0 0 0 2px #ffd75e}" +
        sizes;
    return Page("zindle 山庄", style.c_str(),
                "<div class=\"text\"><div class=\"title\">zindle 山庄</div>"
                "<div class=\"line\">猜牌 · 猜胡 · 好友同桌</div></div>"
                "<div class=\"badge\">每日<br>领金币</div>");
}

// Under the seat-change plate while the table reseats its players: 300 x 75.
std::string ShufflePage() {
    return Page("zindle 随机换座",
                "body{background:rgba(8,40,26,0.92);border:1px solid #7fcf9a;border-radius:8px;color:#e8f6ec;"
                "display:flex;flex-direction:column;justify-content:center;align-items:center;text-align:center}"
                ".title{font-size:17px;font-weight:bold;color:#ffe38a}"
                ".line{margin-top:4px;font-size:12px}",
                "<div class=\"title\">本桌每局随机换座</div><div class=\"line\">新的座位马上安排好，请稍候</div>");
}

}  // namespace

std::optional<std::string> PanelPage(std::string_view path) {
    if (path == kNoticePath) return WelcomePage();
    if (path == kBannerPath) return BannerPage(false);
    if (path == kSmallBannerPath) return BannerPage(true);
    if (path == kShufflePagePath) return ShufflePage();
    return std::nullopt;
}

}  // namespace zindle::server
