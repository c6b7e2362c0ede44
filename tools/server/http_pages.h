#pragma once
// The operator's small web site: the advertisement pages, the rules page, the page named
// in the login reply and a status page. Pure functions; http_responder.h serves them.

#include <functional>
#include <string>

#include "server/panel_pages.h"

namespace zindle::server {

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
};

// The response to a request head (request line and headers, without the body).
// statusText: the operator's view of the tables, shown HTML-escaped on /status.
HttpResponse RespondTo(const std::string& requestHead, const std::function<std::string()>& statusText);

// The bytes on the wire (status line, headers, body; the connection closes after it).
std::string Serialize(const HttpResponse& response, bool headOnly);

std::string HtmlEscape(const std::string& text);

}  // namespace zindle::server
