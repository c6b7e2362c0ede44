// The rules page the client's rules button opens: served at its fixed path, in Chinese,
// with the numbers the server plays by.
#include <gtest/gtest.h>

#include <string>

#include "server/http_pages.h"
#include "server/rules.h"
#include "server/rules_page.h"

namespace zindle::server {
namespace {

TEST(RulesPage, ServedAtTheClientsPathWithTheRulesTheServerPlaysBy) {
    const HttpResponse r = RespondTo(std::string("GET ") + kRulesPagePath + "?lang=zh HTTP/1.1\r\n\r\n", {});
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
    const std::string& page = r.body;
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("游戏规则"), std::string::npos);
    for (const char* call : {"猜牌", "猜胡", "放弃"}) EXPECT_NE(page.find(call), std::string::npos) << call;
    // The points and limits are the server's own, not a copy that could drift.
    EXPECT_NE(page.find("得 " + std::to_string(kPointsPerTile) + " 分乘以"), std::string::npos);
    EXPECT_NE(page.find("得 " + std::to_string(kWinCallPoints) + " 分"), std::string::npos);
    EXPECT_NE(page.find("连续 " + std::to_string(kMissesToEnd) + " 轮"), std::string::npos);
    EXPECT_NE(page.find(LevelName(kMaxLevel)), std::string::npos);
    EXPECT_NE(page.find("F1"), std::string::npos);
    EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8);
}

}  // namespace
}  // namespace zindle::server
