// Reading the lobby's command line.
#include <gtest/gtest.h>

#include "net/launch_params.h"

namespace zindle::net {
namespace {

TEST(LaunchLine, FifteenFieldsFillTheParameters) {
    // Fields are split on '$', each ended by one, and the spaces around the line are trimmed; here
    // fifteen '$' give fifteen fields, and the eleventh (style 1) lets the twelfth and thirteenth
    // set the lobby title and the window caption.
    const auto r = ParseLaunchLine("  alice$secret$game.example$4000$杭州$0$$0$$$1$Lobby T$My Table$$$  ");
    ASSERT_EQ(r.error, LaunchError::None);
    const auto& p = r.params;
    EXPECT_EQ(p.userName, "alice");
    EXPECT_EQ(p.credential, "secret");
    EXPECT_EQ(p.serverHost, "game.example");
    EXPECT_EQ(p.serverPort, 4000);
    EXPECT_EQ(p.location, "杭州");
    EXPECT_EQ(p.proxyType, 0);
    EXPECT_EQ(p.lobbyTitle, "Lobby T");
    EXPECT_EQ(p.windowCaption, "My Table");
    EXPECT_FALSE(p.spectatorMode);
}

TEST(LaunchLine, StyleOtherThanOneKeepsDefaultTitleAndCaption) {
    // With style 0 the title and caption fields are skipped, and the defaults "Quillon山庄" and
    // "zindle" stay.
    const auto r = ParseLaunchLine("alice$secret$h$4000$x$0$$0$$$0$Lobby T$My Table$$$");
    ASSERT_EQ(r.error, LaunchError::None);
    EXPECT_EQ(r.params.lobbyTitle, "Quillon山庄");
    EXPECT_EQ(r.params.windowCaption, "zindle");
}

TEST(LaunchLine, ProxyFieldsAndTheirCharacterCounts) {
    const auto r = ParseLaunchLine("a$b$h$1$x$5$proxy.lan$1080$user$pässwörd$1abc$T$C$$$");
    ASSERT_EQ(r.error, LaunchError::None);
    EXPECT_EQ(r.params.proxyType, 5);
    EXPECT_EQ(r.params.proxyHost, "proxy.lan");
    EXPECT_EQ(r.params.proxyPort, 1080);
    // Lengths count characters, not bytes: "pässwörd" has 8 characters, though its UTF-8 form
    // takes more bytes.
    EXPECT_EQ(r.params.proxyUserLen, 4);
    EXPECT_EQ(r.params.proxyPasswordLen, 8);
    EXPECT_EQ(r.params.lobbyTitle, "T");  // "1abc" reads as 1
}

struct BadLine {
    const char* line;
    LaunchError error;
    const char* lobbyTitle;  // the lobby to restore after the failure
};

class LaunchLineErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(LaunchLineErrors, FailWithTheLobbyStillKnown) {
    // When the line fails, the lobby title is still filled whenever the style field reads 1, so
    // the caller knows which lobby to restore; otherwise the default stays.
    const auto r = ParseLaunchLine(GetParam().line);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_EQ(r.params.lobbyTitle, GetParam().lobbyTitle);
}

// A bad port (empty, "40x", or 32768, which is beyond 16 bits) is reported even on a line that is
// also a field short. The id after the fields must be a whole number that fits in a signed 32-bit
// value.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchLineErrors,
    ::testing::Values(
        BadLine{"", LaunchError::Empty, "Quillon山庄"},
        BadLine{"   ", LaunchError::Empty, "Quillon山庄"},
        BadLine{"a$b$h$4000$x$0$$0$$$1$Lobby T$C$$", LaunchError::TooFewFields, "Lobby T"},  // 14 `$`
        BadLine{"a$b$h$32768$x$0$$0$$$1$T$C$$$", LaunchError::BadInteger, "T"},
        BadLine{"a$b$h$$x$0$$0$$$0$T$C$$$", LaunchError::BadInteger, "Quillon山庄"},
        BadLine{"a$b$h$40x$x$0$$0$$$1$T$C$$", LaunchError::BadInteger, "T"},
        BadLine{"a$b$h$4000$x$zero$$0$$$1$T$C$$$", LaunchError::BadInteger, "T"},
        BadLine{"a$b$h$4000$x$0$$99999$$$1$T$C$$$", LaunchError::BadInteger, "T"},
        BadLine{"a$b$h$4000$x$0$$0$$$1$T$C$$$not-a-number", LaunchError::BadWatchedId, "T"},
        // The login carries the number as a signed 32-bit whole number.
        BadLine{"a$b$h$4000$x$0$$0$$$1$T$C$$$12.5", LaunchError::BadWatchedId, "T"},
        BadLine{"a$b$h$4000$x$0$$0$$$1$T$C$$$2147483648", LaunchError::BadWatchedId, "T"},
        BadLine{"a$b$h$4000$x$0$$0$$$1$T$C$$$-2147483649", LaunchError::BadWatchedId, "T"}));

TEST(LaunchLine, SpectatorLineCarriesTheWatchedIdAfterTheFields) {
    // Any text after the fifteenth '$' turns on spectator mode; the spaces around it are trimmed
    // before it is read as the watched id.
    const auto r = ParseLaunchLine("a$b$h$4000$x$0$$0$$$1$T$C$$$ 123456");
    ASSERT_EQ(r.error, LaunchError::None);
    EXPECT_TRUE(r.params.spectatorMode);
    EXPECT_EQ(r.params.watchedId, 123456.0);
}

TEST(LaunchLine, IntegerFieldsAreStrictSixteenBitValues) {
    // ParseInt16 takes exactly -32768 to 32767, with spaces allowed around the number, and gives
    // nothing for values out of range, fractions or empty text. LeadingNumber reads the digits
    // after any leading spaces and gives 0 when the text starts with anything else.
    EXPECT_EQ(ParseInt16("32767"), 32767);
    EXPECT_EQ(ParseInt16("-32768"), -32768);
    EXPECT_EQ(ParseInt16(" 80 "), 80);
    EXPECT_FALSE(ParseInt16("32768"));
    EXPECT_FALSE(ParseInt16("1.5"));
    EXPECT_FALSE(ParseInt16(""));
    EXPECT_EQ(LeadingNumber("  2x"), 2);
    EXPECT_EQ(LeadingNumber("x2"), 0);
}

}  // namespace
}  // namespace zindle::net
