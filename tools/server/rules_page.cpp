/*
 * Builds the rules page as one HTML string in memory, streaming its text with the rule constants
 * and level names that the server uses, so the numbers shown follow those values. It reads no
 * files and loads nothing from outside the page.
 */
#include "server/rules_page.h"

#include <sstream>

#include "server/rules.h"
#include "server/tiles.h"

namespace zindle::server {

namespace {

// The page has its own style, separate from the panel pages' base: it scrolls, and it centres a
// bordered column of at most 760 px on a green background, with headed sections and ruled tables.
constexpr const char* kStyle =
    "body{font-family:\"WenQuanYi Micro Hei\",\"Noto Sans CJK SC\",sans-serif;margin:0;background:#0b5d3b;color:#222}"
    "main{max-width:760px;margin:16px auto;background:#faeece;border:3px solid #8c601e;border-radius:10px;"
    "padding:8px 28px 20px}"
    "h1{color:#6e301a;text-align:center;border-bottom:2px solid #e2b854;padding-bottom:8px}"
    "h2{color:#6e301a;margin-top:22px;border-left:6px solid #e2b854;padding-left:8px}"
    "table{border-collapse:collapse;margin:8px 0}td,th{border:1px solid #c8a064;padding:4px 10px;text-align:left}"
    "th{background:#ecd9a8}kbd{border:1px solid #888;border-radius:3px;padding:0 4px;background:#fff}"
    ".note{color:#6e301a;font-size:14px}";

}  // namespace

// Each call rebuilds the whole page, and the result depends only on compiled constants.
std::string RulesPageHtml() {
    std::ostringstream b;
    // The tile counts, hand size, points per tile, win-call points, misses that end a hand, and
    // the first and last level names are inserted from constants. The timings and the other
    // wording are literal text.
    b << "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      << "<meta name=\"viewport\" content=\"width=device-width\"><title>zindle 游戏规则</title>"
      << "<style>" << kStyle << "</style></head>\n<body><main>\n"
      << "<h1>zindle 猜牌 · 游戏规则</h1>\n"

      << "<h2>一、牌与牌桌</h2>\n"
      << "<p>游戏由三位玩家同桌进行，只用万、条、筒三门花色，每门一至九，共 " << kKinds
      << " 种牌，每种 " << kCopies << " 张。</p>\n"
      << "<p>每局开始时，服务器在桌上扣下一副 " << kHandSize
      << " 张的暗牌。这副牌已经听牌：只差一张就能胡，而能让它胡的牌（“听的牌”）可能有一种，也可能有好几种。"
      << "谁也看不见暗牌，大家要做的就是把它猜出来。</p>\n"

      << "<h2>二、轮到你时可以做什么</h2>\n"
      << "<p>三位玩家轮流行动。轮到你时，桌面右下方出现操作按钮和 " << kKinds
      << " 张牌的按钮，你有 15 秒时间，可以选择：</p>\n<table>\n"
      << "<tr><th>操作</th><th>做法</th><th>结果</th></tr>\n"
      << "<tr><td><b>猜牌</b></td><td>选中“猜牌”，点一张牌，再点“确定”。</td>"
      << "<td>暗牌中有这种牌就算猜中，得 " << kPointsPerTile
      << " 分乘以暗牌中这种牌的张数；没有就是猜错。每局中被任何人猜过的牌会变灰，不能再猜。</td></tr>\n"
      << "<tr><td><b>猜胡</b></td><td>选中“猜胡”，点出你认为暗牌所听的全部牌（最多九种），再点“确定”。</td>"
      << "<td>说出的牌与暗牌所听的牌完全一致才算猜中，得 " << kWinCallPoints
      << " 分，本局立即结束。猜胡时已被猜过的牌也可以选。</td></tr>\n"
      << "<tr><td><b>放弃</b></td><td>点“放弃”。</td><td>本轮不猜。</td></tr>\n</table>\n"
      << "<p>选好的牌显示在桌面中间的牌托上，点一下可以取回。倒计时走完仍未操作的，系统替你放弃本轮。</p>\n"

      << "<h2>三、一局何时结束</h2>\n<ul>\n"
      << "<li>有人猜胡猜中；</li>\n"
      << "<li>连续 " << kMissesToEnd << " 轮无人猜中（提示“五轮未猜中,游戏结束”）。</li>\n</ul>\n"
      << "<p>结束时暗牌全部翻开，所听的牌也一并亮出。</p>\n"

      << "<h2>四、结算</h2>\n"
      << "<p>每位玩家本局猜中所得的分数相互比较：两位玩家之间每差一分，分数低的一方付给分数高的一方"
      << "房间底金的三十分之一（金币或金条）。三人的得失相加为零。</p>\n"
      << "<p>牌桌有“财富加倍”时，游戏得分再乘以倍数。输家最多输掉自己身上现有的金币，金币不会变成负数。</p>\n"
      << "<p>结算后弹出战绩板，列出每位玩家本局的初始金币、房间底金、游戏得分和最终分；"
      << "猜胡猜中的玩家名字显示为红色。</p>\n"

      << "<h2>五、积分与级别</h2>\n"
      << "<p>最终分同时计入积分。积分决定级别，从“" << LevelName(1) << "”到“" << LevelName(kMaxLevel)
      << "”，共 " << kMaxLevel << " 级，显示在玩家名字下方。</p>\n"

      << "<h2>六、桌面按钮</h2>\n<table>\n"
      << "<tr><th>按钮</th><th>作用</th></tr>\n"
      << "<tr><td>发送 / 聊天</td><td>发送聊天内容（快捷键为回车键）/ 打开聊天窗口</td></tr>\n"
      << "<tr><td>开始</td><td>准备开始新一局；不点时，上一局结束 15 秒后自动开始</td></tr>\n"
      << "<tr><td>设置</td><td>游戏的基本设置（音乐与音效）</td></tr>\n"
      << "<tr><td>最小化</td><td>隐藏游戏，快捷键为 <kbd>F1</kbd></td></tr>\n"
      << "<tr><td>本局 / 全部</td><td>查看当前牌局的战绩板 / 本次游戏所有牌局的英雄榜</td></tr>\n"
      << "<tr><td>规则</td><td>打开本页</td></tr>\n"
      << "<tr><td>退出</td><td>离开游戏，回到游戏大厅</td></tr>\n</table>\n"
      << "<p>在牌桌上按 <kbd>F1</kbd> 会立即隐藏牌桌和游戏大厅；"
      << "隐藏期间一局结束后，下一局只等 1 秒就自动开始。</p>\n"

      << "<h2>七、离开牌桌</h2>\n"
      << "<p>点“退出”按钮或窗口右上角的关闭按钮，在弹出的对话框中确认即可离开，游戏大厅随即回到前面。"
      << "牌局进行中离开，本局就此作废。</p>\n"
      << "<p class=\"note\">请文明游戏，祝您玩得开心！</p>\n"
      << "</main></body></html>\n";
    return b.str();
}

}  // namespace zindle::server
