// The real client settling hands a stand-in server crafts: values no reference server
// sends, which must not cost the player the table.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dump_json.h"
#include "peers.h"
#include "protocol/builders.h"
#include "protocol/cp936.h"
#include "protocol/server_messages.h"

namespace zindle::e2e {
namespace {

constexpr std::uint8_t kAliceBit = 2;
constexpr std::uint8_t kBobBit = 4;
constexpr std::uint8_t kCarolBit = 1;

// Ready packets (16 with byte 15 = 1) among what the server received.
int ReadyPackets(const QByteArray& received) {
    // Walks the bytes in whole 272-byte frames from the start: byte 3 is taken as the command and
    // byte 15 as the flag. A partial frame at the end is ignored, so 600 bytes give frames at 0
    // and 272 only (544 + 272 > 600).
    int n = 0;
    for (qsizetype at = 0; at + 272 <= received.size(); at += 272) {
        if (received[at + 3] == 16 && received[at + 15] == 1) ++n;
    }
    return n;
}

// Returns the control's lines on the Score window, in order. A missing window or control gives an
// empty list, because ControlOf then returns an empty object.
QStringList Lines(const QJsonObject& dump, const QString& control) {
    QStringList out;
    for (const auto line : ControlOf(dump, control, "Score")["lines"].toArray()) out << line.toString();
    return out;
}

class HandOverEndToEnd : public ::testing::Test {
protected:
    RuntimeDir runtime;
};

TEST_F(HandOverEndToEnd, AStakeBeyondASigned32BitValueIsSettledShownAndSaved) {
    FakeLobby lobby("Lobby T");
    FakeServer server;
    ClientOptions options;
    options.binary = CopyClientInto(runtime.Path() + "/program");
    const std::string dumpPath = runtime.Path() + "/state.json";
    ClientProcess client(AliceLine(server.port), dumpPath, options);
    // The first full 272-byte frame from the client must arrive before the login reply is sent.
    ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 272; }, 15000)) << client.Stderr();
    server.Send(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 20, ""));
    for (const auto& [name, bit] : {std::pair{"alice", kAliceBit}, std::pair{"bob", kBobBit}, std::pair{"carol", kCarolBit}}) {
        server.Send(protocol::BuildPlayerInfo(StandInPlayer(name, bit), kAliceBit));
    }
    // Deals one tile per seat bit under thread index 9, which is the value the wait below looks
    // for in the dump.
    server.Send(protocol::BuildHandStart({{{kAliceBit, 0x21}, {kBobBit, 0x22}, {kCarolBit, 0x23}}}, 9));
    ASSERT_TRUE(WaitFor([&] { return Parse(client.Dump())["net"].toObject()["threadIndex"].toInt() == 9; }, 15000))
        << "the hand was not dealt; " << client.Stderr() << client.Dump();

    protocol::HandOverFields over;
    // One above the largest signed 32-bit value, so a signed read would turn negative; the dump
    // must show 2147483648.
    over.stake = 0x80000000u;  // 2^31
    over.coins = true;
    // Fills the 13 hidden tiles by cycling 0x21..0x29, where i = 9 wraps back to 0x21.
    for (std::size_t i = 0; i < 13; ++i) over.hiddenHand[i] = static_cast<std::uint8_t>(0x21 + i % 9);
    over.rows = {{{kAliceBit, 30, 30, true, 3}, {kBobBit, -10, -10, false, 4}, {kCarolBit, -20, -20, false, 5}}};
    over.winningTiles = {0x42};
    // Clearing both buffers here means ReadyPackets and lobby.Saw below see only what arrives
    // after the hand-over packet.
    server.received.clear();
    lobby.received.clear();
    server.Send(protocol::BuildHandOver(over));

    ASSERT_TRUE(WaitFor([&] { return TableOf(Parse(client.Dump()))["juNum"].toInt() == 1; }, 10000))
        << "the hand was not settled; " << client.Stderr() << client.Dump();
    const QJsonObject d = Parse(client.Dump());
    EXPECT_FALSE(d["ended"].toBool());
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
    const QJsonObject table = TableOf(d);
    EXPECT_EQ(table["diJin"].toDouble(), 2147483648.0);
    EXPECT_FALSE(table["settling"].toBool());
    EXPECT_FALSE(table["inHand"].toBool());
    EXPECT_FALSE(table["startButtonLocked"].toBool()) << "the start button works again";
    EXPECT_TRUE(WindowOf(d, "Score")["visible"].toBool());
    const QStringList own = Lines(d, "State(0)");
    EXPECT_TRUE(own.contains("房间底金：2147483648金币")) << own.join('|').toStdString();
    EXPECT_EQ(own.last(), "最终分：30金币");
    EXPECT_EQ(Lines(d, "State(5)"), QStringList{"最终分：-10金币"});
    EXPECT_FALSE(lobby.Saw(61728)) << "the lobby was not brought back";

    // The hand is in the results file beside the program.
    const std::string file = table["resultsFile"].toString().toStdString();
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    std::ifstream in(file, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The saved file is compared as CP936 bytes, so the expected line is encoded the same way
    // before the search.
    EXPECT_NE(saved.find(protocol::Cp936().Encode("房间底金：2147483648金币")), std::string::npos);

    // And the table goes on: the pause ends in the ready.
    EXPECT_TRUE(WaitFor([&] { return ReadyPackets(server.received) == 1; }, 20000)) << client.Dump();
    EXPECT_EQ(client.Proc().state(), QProcess::Running);
}

}  // namespace
}  // namespace zindle::e2e
