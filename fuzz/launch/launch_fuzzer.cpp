// libFuzzer target: the lobby's command line, as arbitrary bytes of any length (code page
// 936 bytes and broken UTF-8 included).
//
// The reader must split it into the fields it names: fewer than fifteen `$` is an error,
// no field holds a `$`, a spectator's line is one that does not end in `$`, and the lobby
// title and caption come from the line only when field 11 is 1. The login packet must
// carry the name and the credential one byte a character where they belong, or not be
// built at all.
//
// Then a client on the fake platform starts with the line (the lobby answering under
// whatever title the line names, a proxy taking the connection at once). It must end the
// program exactly when the line cannot be used; otherwise it must forget the credential
// (it lives on only inside the login packet), send that packet once the connection
// stands, and its state dump must be JSON tools can read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/client.h"
#include "client/state_dump.h"
#include "common/client_rig.h"
#include "common/json_check.h"
#include "net/launch_params.h"
#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/cp936.h"
#include "session/startup.h"
#include "support/fake_platform.h"

namespace {

namespace net = zindle::net;
namespace protocol = zindle::protocol;
using zindle::fuzz::Check;

constexpr std::size_t kFields = 15;
constexpr std::size_t kNameOffset = 16;
constexpr std::size_t kCredentialOffset = 32;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The line's fields as the lobby wrote them (at most fifteen).
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    while (out.size() < kFields) {
        const std::size_t dollar = line.find('$');
        if (dollar == std::string_view::npos) break;
        out.push_back(line.substr(0, dollar));
        line.remove_prefix(dollar + 1);
    }
    return out;
}

void CheckReading(std::string_view raw, const net::LaunchResult& r) {
    const std::string_view line = Trim(raw);
    if (line.empty()) {
        Check(r.error == net::LaunchError::Empty, "a blank line is an empty one");
        return;
    }
    Check(r.error != net::LaunchError::Empty, "a line with text is not empty");
    const auto fields = Fields(line);
    if (fields.size() < kFields) {
        // The reader names the first fault it meets: a bad number before the line ran out.
        bool badNumber = false;
        for (const std::size_t number : {3u, 5u, 7u}) {
            if (number < fields.size() && !net::ParseInt16(fields[number])) badNumber = true;
        }
        Check(r.error == (badNumber ? net::LaunchError::BadInteger : net::LaunchError::TooFewFields),
              "fewer than fifteen `$` is an error");
        return;
    }
    const auto& p = r.params;
    Check(p.userName == fields[0] && p.serverHost == fields[2] && p.location == fields[4], "the text fields");
    Check(p.proxyHost == fields[6] && p.proxyUser == fields[8] && p.proxyPassword == fields[9], "the proxy's fields");
    if (r.error == net::LaunchError::BadInteger) return;
    Check(p.serverPort == *net::ParseInt16(fields[3]) && p.proxyType == *net::ParseInt16(fields[5]) &&
              p.proxyPort == *net::ParseInt16(fields[7]),
          "the number fields");
    const bool style = net::LeadingNumber(fields[10]) == 1;
    Check(p.lobbyTitle == (style ? std::string(fields[11]) : std::string(net::kDefaultLobbyTitle)), "the lobby's title");
    Check(p.windowCaption == (style ? std::string(fields[12]) : std::string(net::kDefaultWindowCaption)),
          "the window's caption");
    Check(p.spectatorMode == (line.back() != '$'), "a spectator's line does not end in `$`");
    if (!p.spectatorMode) Check(r.error == net::LaunchError::None, "a full line without a spectator's number reads");
}

void CheckLogin(const net::LaunchParams& p, const std::optional<protocol::Packet>& login) {
    protocol::Cp936 cp;
    std::string name;
    std::string credential;
    bool singleBytes = true;
    for (const auto* text : {&p.userName, &p.credential}) {
        std::string& out = text == &p.userName ? name : credential;
        for (const char32_t ch : protocol::Utf8ToCodePoints(*text)) {
            const auto code = cp.EncodeChar(ch);
            if (!code || code->size() != 1) singleBytes = false;
            else out += *code;
        }
    }
    const bool fits = kNameOffset + name.size() <= protocol::kPacketSize &&
                      kCredentialOffset + credential.size() <= protocol::kPacketSize;
    Check(login.has_value() == (singleBytes && fits), "a login packet exactly when both texts fit one byte a character");
    if (!login) return;
    const auto& packet = *login;
    Check(packet[protocol::kCommandOffset] == protocol::cmd::Login, "the login's command");
    // The credential is written after the name and overwrites what of the name lies under it.
    for (std::size_t i = 0; i < credential.size(); ++i) {
        Check(packet[kCredentialOffset + i] == static_cast<std::uint8_t>(credential[i]), "the credential's bytes");
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::size_t at = kNameOffset + i;
        if (at >= kCredentialOffset && at < kCredentialOffset + credential.size()) continue;
        Check(packet[at] == static_cast<std::uint8_t>(name[i]), "the name's bytes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const net::LaunchResult read = net::ParseLaunchLine(line);
    CheckReading(line, read);
    const auto login = protocol::BuildLogin(read.params.userName, read.params.credential);
    if (read.error == net::LaunchError::None) CheckLogin(read.params, login);

    // The start-up, on a client of its own: the line is read once per process.
    zindle::testing::FakePlatform fake;
    fake.lobby.title = read.params.lobbyTitle;
    fake.socket.acceptOnConnect = read.params.proxyType == 5;
    auto client = std::make_unique<zindle::client::Client>(fake.bundle);
    auto& c = *client;
    zindle::client::RunEvent(c, [&] { zindle::session::RunStartup(c, line); });

    const bool usable = read.error == net::LaunchError::None && login.has_value();
    Check(c.ended == !usable, "the program ends exactly when the line cannot be used");
    if (c.ended) return 0;
    Check(c.launch.credential.empty(), "the credential is not kept beside the login packet");
    // A watcher's line gives a watcher's login: marked, with the number it watches.
    protocol::Packet expected = *login;
    if (read.params.spectatorMode) {
        protocol::MarkWatcherLogin(expected, static_cast<std::int32_t>(read.params.watchedId));
    }
    Check(c.loginPacket == expected, "the login packet is the one the line gives");
    if (read.params.proxyType == 0) {
        fake.socket.Accept();
        for (int i = 0; i < 4; ++i) fake.scheduler.Advance(50);
        Check(!fake.socket.sent.empty() && std::equal(fake.socket.sent.front().begin(), fake.socket.sent.front().end(),
                                                      expected.begin(), expected.end()),
              "the login packet goes out once the connection stands");
    }
    Check(zindle::fuzz::IsJson(zindle::client::StateDumpJson(c)), "the state dump is JSON");
    return 0;
}
