// A stand-in for the client, launched by zindle-lobby in the tests. It records the command
// line it was given, finds the lobby channel by the title in field 12 of that line, posts
// messages in small pieces, records the raw bytes the lobby sends and exits. Driven by
// the environment:
//   FAKE_CLIENT_ARGS_FILE      its arguments, each followed by a NUL byte
//   FAKE_CLIENT_PID_FILE       its process id
//   FAKE_CLIENT_POST           numbers to post, separated by blanks
//   FAKE_CLIENT_POST_AT_ONCE   when set, posts them in one write instead of in pieces
//   FAKE_CLIENT_EXPECT         how many messages to wait for (each at most 20 s in all)
//   FAKE_CLIENT_RECEIVED_FILE  each received message as 8 hex digits, in arrival order
//   FAKE_CLIENT_EXIT           exit code (default 0); 99 when the messages did not come
//   FAKE_CLIENT_ENV_FILE       its environment, one variable a line
//   FAKE_CLIENT_LINGER         seconds to stay on before exiting, whatever the lobby does

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/lobby_channel_path.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? std::string() : std::string(v);
}

std::string Field(const std::string& line, int number) {
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) {
        start = line.find('$', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    const auto end = line.find('$', start);
    return end == std::string::npos ? std::string() : line.substr(start, end - start);
}

int Connect(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::string f = Env("FAKE_CLIENT_ARGS_FILE"); !f.empty()) {
        std::ofstream out(f, std::ios::binary);
        for (int i = 1; i < argc; ++i) out << argv[i] << '\0';
    }
    if (const std::string f = Env("FAKE_CLIENT_ENV_FILE"); !f.empty()) {
        std::ofstream out(f);
        for (char** e = environ; *e != nullptr; ++e) out << *e << '\n';
    }
    if (const std::string f = Env("FAKE_CLIENT_PID_FILE"); !f.empty()) std::ofstream(f) << ::getpid() << '\n';
    if (argc < 2) return 98;

    const int fd = Connect(zindle::platform::qt::LobbySocketPath(Field(argv[1], 12)));
    if (fd < 0) return 97;

    std::vector<unsigned char> bytes;
    std::istringstream post(Env("FAKE_CLIENT_POST"));
    for (unsigned long m; post >> m;) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(m >> (8 * i)));
    }
    // Three bytes at a time: the lobby must join messages that arrive in pieces.
    const std::size_t piece = Env("FAKE_CLIENT_POST_AT_ONCE").empty() ? 3 : bytes.size();
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        const std::size_t n = std::min(piece, bytes.size() - i);
        if (::write(fd, bytes.data() + i, n) != static_cast<ssize_t>(n)) return 96;
        if (piece < bytes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }

    const int expect = std::atoi(Env("FAKE_CLIENT_EXPECT").c_str());
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<unsigned char> in;
    while (static_cast<int>(in.size() / 4) < expect) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        unsigned char chunk[64];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        in.insert(in.end(), chunk, chunk + n);
    }
    if (const std::string f = Env("FAKE_CLIENT_RECEIVED_FILE"); !f.empty()) {
        std::ofstream out(f);
        char hex[3];
        for (std::size_t i = 0; i < in.size(); ++i) {
            std::snprintf(hex, sizeof hex, "%02x", in[i]);
            out << hex << ((i % 4 == 3) ? "\n" : "");
        }
    }
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(Env("FAKE_CLIENT_LINGER").c_str())));
    if (static_cast<int>(in.size() / 4) < expect) return 99;
    return std::atoi(Env("FAKE_CLIENT_EXIT").c_str());
}
