// The pages of the client's web panels: each is whole in itself, so a panel shows the
// same on a machine without a network as on any other.
#include <gtest/gtest.h>

#include <string>

#include "server/panel_pages.h"

namespace zindle::server {
namespace {

TEST(PanelPages, EveryPanelPageIsSelfContained) {
    for (const char* path : {kNoticePath, kBannerPath, kSmallBannerPath, kShufflePagePath}) {
        const auto page = PanelPage(path);
        ASSERT_TRUE(page.has_value()) << path;
        EXPECT_NE(page->find("<meta charset=\"utf-8\">"), std::string::npos) << path;
        EXPECT_NE(page->find("overflow:hidden"), std::string::npos) << path << " never scrolls in its panel";
        for (const char* outside : {"://", "src=", "url(", "@import", "<link", "<script"}) {
            EXPECT_EQ(page->find(outside), std::string::npos) << path << " reaches out with " << outside;
        }
    }
    EXPECT_FALSE(PanelPage("/ad/other.php").has_value());
}

}  // namespace
}  // namespace zindle::server
