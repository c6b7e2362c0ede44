/*
 * Serves the server's small HTTP side. RespondTo reads only the request line, checks the method
 * and target, and maps the path to a fixed page, to a status page built from a callback, or to an
 * error. Serialize then writes the status line, the headers and the body. Page escapes the title
 * but inserts the body as it is, so variable text must be escaped by the caller, as the status
 * page does.
 */
#include "server/http_pages.h"

#include <sstream>

#include "server/rules_page.h"

namespace zindle::server {

namespace {
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title></head>\n<body style=\"font-family:sans-serif;margin:8px\">\n" + body + "\n</body></html>\n";
}

std::string AdPage(bool small) {
    const std::string size = small ? "font-size:11px" : "font-size:14px";
    return Page("zindle", "<div style=\"" + size + ";background:#16304a;color:#fff;padding:4px\">"
                          "zindle 山庄 —— 猜牌、猜胡，和朋友一起玩！</div>");
}

std::string NoticePage() {
    return Page("zindle 公告", "<p>欢迎来到 zindle！请文明聊天，祝您游戏愉快。</p>");
}

std::string IndexPage() {
    return Page("zindle server",
                "<ul><li><a href=\"/gameinfo/zindle/index.php\">rules</a></li>"
                "<li><a href=\"/ad/adddz.php\">advertisement</a></li>"
                "<li><a href=\"/ad/adddz_86.php\">advertisement, small</a></li>"
                "<li><a href=\"/notice\">notice</a></li>"
                "<li><a href=\"/status\">status</a></li></ul>");
}

// Any status other than these four is reported as "Error".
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

// Only the five HTML-special characters are replaced, and every other byte, UTF-8 included, passes
// unchanged: "a<b" becomes "a&lt;b".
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
    // When there is no CRLF, find gives npos and substr takes the whole head.
    const std::size_t lineEnd = requestHead.find("\r\n");
    std::istringstream line(requestHead.substr(0, lineEnd));
    std::string method, target, version;
    // Tokens after the third are ignored, and a missing token stays empty, which the next check
    // refuses.
    line >> method >> target >> version;
    // "GET / HTTP/1.1" passes, while an absolute-form target fails because it does not begin with
    // '/'.
    if (method.empty() || target.empty() || version.rfind("HTTP/", 0) != 0 || target[0] != '/')
        return {400, "text/plain; charset=utf-8", "bad request\n"};
    if (method != "GET" && method != "HEAD") return {405, "text/plain; charset=utf-8", "method not allowed\n"};
    // The query is cut off, so "/status?x=1" is served as "/status".
    const std::string path = target.substr(0, target.find('?'));
    if (path == "/" || path == "/index.html") return {200, "text/html; charset=utf-8", IndexPage()};
    if (path == "/ad/adddz.php") return {200, "text/html; charset=utf-8", AdPage(false)};
    if (path == "/ad/adddz_86.php") return {200, "text/html; charset=utf-8", AdPage(true)};
    if (path == kRulesPagePath) return {200, "text/html; charset=utf-8", RulesPageHtml()};
    if (path == kNoticePath) return {200, "text/html; charset=utf-8", NoticePage()};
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
    // A HEAD answer carries the same Content-Length as the GET body, but no body.
    if (!headOnly) out << r.body;
    return out.str();
}

}  // namespace zindle::server
