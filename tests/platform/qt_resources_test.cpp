/*
 * Checks that QtResources::Load finds a packed resource by its type, in any letter case, and its
 * id, and returns nothing for any other id or type, including types that try to step out of their
 * resource folder.
 */
#include "platform/qt/qt_resources.h"

#include <gtest/gtest.h>

#include <string>

namespace zindle::platform::qt {
namespace {

// The test program carries data/red-dot.gif as :/gif/7.
TEST(QtResources, LoadsByTypeInAnyCaseAndId) {
    QtResources resources;
    for (const std::string type : {"GIF", "gif", "Gif"}) {
        const auto data = resources.Load(type, 7);
        ASSERT_TRUE(data.has_value()) << type;
        // 35 bytes is the size of the packed red-dot picture.
        ASSERT_EQ(data->size(), 35u);
        EXPECT_EQ(std::string(data->begin(), data->begin() + 6), "GIF89a");
    }
}

TEST(QtResources, AnythingElseIsMissing) {
    struct Case {
        std::string type;
        int id;
    };
    QtResources resources;
    for (const Case& c : {Case{"GIF", 8}, Case{"GIF", -7}, Case{"BMP", 7}, Case{"", 7},
                          Case{"gif/../gif", 7}, Case{"../gif", 7}, Case{"/gif", 7}}) {
        EXPECT_FALSE(resources.Load(c.type, c.id).has_value()) << c.type << " " << c.id;
    }
}

}  // namespace
}  // namespace zindle::platform::qt
