#include "server/http_pages.h"

#include <sstream>
#include <utility>

#include "server/panel_pages.h"
#include "server/rules.h"

namespace zindle::server {

namespace {
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title></head>\n<body style=\"font-family:sans-serif;margin:8px\">\n" + body + "\n</body></html>\n";
}

std::string RulesPage() {
    std::ostringstream b;
    b << "<h1>zindle 游戏规则</h1>\n"
      << "<p>桌上有一副十三张的暗牌，它已经听牌。三位玩家轮流猜牌，每轮可以：</p>\n<ul>\n"
      << "<li><b>猜牌</b>：猜暗牌中有某一种牌。猜中得 " << kPointsPerTile
      << " 分乘以这种牌的张数；已经被猜过的牌不能再猜。</li>\n"
      << "<li><b>猜胡</b>：说出暗牌所听的全部牌（最多九种）。全部说对得 " << kWinCallPoints
      << " 分，本局结束。</li>\n<li><b>放弃</b>：本轮不猜。</li>\n</ul>\n"
      << "<p>连续 " << kMissesToEnd << " 轮无人猜中，本局结束，暗牌翻开。</p>\n"
      << "<p>结算：两位玩家之间每差一分，按房间底金的三十分之一转移金币；有财富加倍时再乘以倍数。"
      << "输家最多输掉自己现有的金币。</p>\n"
      << "<p>积分决定级别，从第一级到第四十级。</p>\n";
    return Page("zindle 游戏规则", b.str());
}

std::string IndexPage() {
    return Page("zindle server",
                "<ul><li><a href=\"/gameinfo/zindle/index.php\">rules</a></li>"
                "<li><a href=\"/ad/adddz.php\">advertisement</a></li>"
                "<li><a href=\"/ad/adddz_86.php\">advertisement, small</a></li>"
                "<li><a href=\"/notice\">notice</a></li>"
                "<li><a href=\"/gameinfo/zindle/shuffle.php\">seat shuffle</a></li>"
                "<li><a href=\"/status\">status</a></li></ul>");
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        default: return "Error";
    }
}
}  // namespace

std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

HttpResponse RespondTo(const std::string& requestHead, const std::function<std::string()>& statusText) {
    const std::size_t lineEnd = requestHead.find("\r\n");
    std::istringstream line(requestHead.substr(0, lineEnd));
    std::string method, target, version;
    line >> method >> target >> version;
    if (method.empty() || target.empty() || version.rfind("HTTP/", 0) != 0 || target[0] != '/')
        return {400, "text/plain; charset=utf-8", "bad request\n"};
    if (method != "GET" && method != "HEAD") return {405, "text/plain; charset=utf-8", "method not allowed\n"};
    const std::string path = target.substr(0, target.find('?'));
    if (path == "/" || path == "/index.html") return {200, "text/html; charset=utf-8", IndexPage()};
    if (auto panel = PanelPage(path)) return {200, "text/html; charset=utf-8", std::move(*panel)};
    if (path == "/gameinfo/zindle/index.php") return {200, "text/html; charset=utf-8", RulesPage()};
    if (path == "/status")
        return {200, "text/html; charset=utf-8",
                Page("zindle server status", "<pre>" + HtmlEscape(statusText ? statusText() : "") + "</pre>")};
    return {404, "text/html; charset=utf-8", Page("not found", "<p>not found</p>")};
}

std::string Serialize(const HttpResponse& r, bool headOnly) {
    std::ostringstream out;
    out << "HTTP/1.1 " << r.status << ' ' << Reason(r.status) << "\r\n"
        << "Content-Type: " << r.contentType << "\r\n"
        << "Content-Length: " << r.body.size() << "\r\n"
        << "Cache-Control: no-store\r\n"
        << "Connection: close\r\n\r\n";
    if (!headOnly) out << r.body;
    return out.str();
}

}  // namespace zindle::server
