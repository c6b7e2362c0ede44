// The state dump read by tools and end-to-end tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "client/json_writer.h"
#include "client/state_dump.h"
#include "support/client_fixture.h"

namespace zindle::testing {
namespace {

TEST(JsonWriterTest, EscapesAndSeparates) {
    client::JsonWriter j;
    // Commas between fields and between array values are inserted by the writer, not the caller.
    j.BeginObject().Field("a", "x\"y\n").Key("b").BeginArray().Value(1).Value(2.5).Value(true).EndArray();
    j.Field("c", "\x01").EndObject();
    EXPECT_EQ(j.Str(), "{\"a\":\"x\\\"y\\n\",\"b\":[1,2.5,true],\"c\":\"\\u0001\"}");
}

TEST(JsonWriterTest, BytesThatAreNoUtf8BecomeReplacementCharacters) {
    client::JsonWriter j;
    j.Value("a\x8e" "b\xed\xa0\x80" "c\xe6\x9d\xad\xf0\x9f\x80\x84\xc3");
    // Worked case: the lone \x8e becomes one U+FFFD, and the encoded surrogate \xed\xa0\x80
    // becomes three, one per byte. The valid 3-byte 杭 and 4-byte sequence pass through unescaped,
    // and the truncated trailing \xc3 becomes one U+FFFD.
    EXPECT_EQ(j.Str(), "\"a\\ufffdb\\ufffd\\ufffd\\ufffdc杭\xf0\x9f\x80\x84\\ufffd\"");
}

TEST(JsonWriterTest, NumbersReadAsPrintfWritesThem) {
    // Readers of the dump compare numbers as text: the shortest of 15 significant digits.
    const double doubles[] = {0.0, -0.0, 1.0, 0.784313725490196, 1e-7, 123456789012345678.0, 2.5e300, -3.25};
    for (const double d : doubles) {
        char expected[32];
        // The expectation is printf's own %.15g output, so for example 0.784313725490196 must keep
        // exactly these digits.
        std::snprintf(expected, sizeof expected, "%.15g", d);
        client::JsonWriter j;
        j.Value(d);
        EXPECT_EQ(j.Str(), expected) << d;
    }
    client::JsonWriter j;
    j.BeginArray().Value(-9223372036854775807LL - 1).Value(0).Value(1.0 / 0.0).EndArray();
    // The lowest 64-bit integer is written exactly, and infinity becomes null.
    EXPECT_EQ(j.Str(), "[-9223372036854775808,0,null]");
}

class StateDump : public ClientFixture {};

TEST_F(StateDump, WrittenAfterStartUpAndEveryPacketWithoutTheCredential) {
    const std::string path = ::testing::TempDir() + "/zindle-state.json";
    std::remove(path.c_str());
    // The path is set before start-up so that start-up itself writes the dump; the last check
    // proves the credential "secret" never appears in it.
    c().stateDumpPath = path;
    StartLoggedIn();
    Arrive({Make(44)});
    Tick(2);
    std::ifstream in(path);
    ASSERT_TRUE(in);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string json = ss.str();
    EXPECT_NE(json.find("\"lastDispatched\":44"), std::string::npos);
    EXPECT_NE(json.find("\"name\":\"Sysmsg(1)\""), std::string::npos);
    EXPECT_NE(json.find("正在连接服务器..."), std::string::npos);
    EXPECT_EQ(json.find("secret"), std::string::npos);
}

TEST_F(StateDump, FollowsTheCountdownsBetweenPackets) {
    // The automatic pass at the end of an open turn comes from the pump, not a packet: a
    // reader of the dump must still see it.
    const std::string path = ::testing::TempDir() + "/zindle-state-countdown.json";
    StartLoggedIn();
    c().pump.inTable = true;
    c().tableState.canOperate = true;
    c().tableState.operTimer = 0;
    c().countdowns.turnCountdownOn = true;
    c().countdowns.turnRef = fake.clock.NowSeconds();
    c().stateDumpPath = path;
    // The path is set and the file removed only after login, so a dump found later can only have
    // been written by the pump's ticks, not by start-up.
    std::remove(path.c_str());
    Tick(25);
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no dump written by the pump";
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("\"turnCallSent\":true"), std::string::npos);
    EXPECT_NE(ss.str().find("\"canOperate\":false"), std::string::npos);
}

TEST_F(StateDump, WithoutWindowsIsTheWholeDumpUpToItsWindows) {
    StartLoggedIn();
    Arrive({Make(44)});
    const std::string whole = client::StateDumpJson(c());
    const std::string part = client::StateDumpJson(c(), client::DumpPart::WithoutWindows);
    const auto windows = whole.find(",\"windows\":[");
    ASSERT_NE(windows, std::string::npos);
    // The windows array must be the last field: the reduced dump equals the whole one cut before
    // it, with its object closed.
    EXPECT_EQ(part, whole.substr(0, windows) + "}");
    EXPECT_EQ(part.find("\"controls\""), std::string::npos);
}

}  // namespace
}  // namespace zindle::testing
