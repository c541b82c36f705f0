// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "silent_buses.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace zelvane {

namespace {

using Clock = std::chrono::steady_clock;

// A value of an address entry with its %XX escapes undone.
std::string unescape(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            text += static_cast<char>(std::strtol(std::string(value.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            text += value[i];
        }
    }
    return text;
}

// The socket address of a "unix:path=..." or "unix:abstract=..." entry.
std::optional<sockaddr_un> unixSocket(std::string_view entry, socklen_t &length)
{
    if (!entry.starts_with("unix:"))
        return std::nullopt;
    entry.remove_prefix(5);
    while (!entry.empty()) {
        const std::size_t comma = entry.find(',');
        const std::string_view pair = entry.substr(0, comma);
        entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
        const bool path = pair.starts_with("path=");
        if (!path && !pair.starts_with("abstract="))
            continue;
        const std::string name = unescape(pair.substr(pair.find('=') + 1));
        sockaddr_un socket = {};
        socket.sun_family = AF_UNIX;
        const std::size_t offset = path ? 0 : 1; // an abstract name starts with a NUL
        if (name.empty() || name.size() + offset >= sizeof socket.sun_path)
            return std::nullopt;
        std::memcpy(socket.sun_path + offset, name.data(), name.size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() + (path ? 1 : 0));
        return socket;
    }
    return std::nullopt;
}

// Waits until the socket is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd entry = {fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return true; // nothing to wait for: the next step says how it went
    }
}

// How the bus at `socket` takes the start of authentication: any reply, or
// the connection closed, is an answer.
std::optional<BusAnswer> probeSocket(const sockaddr_un &address, socklen_t length, Clock::time_point deadline)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    struct Closer
    {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        if (errno != EAGAIN && errno != EINPROGRESS)
            return std::nullopt; // refused, or not there: the next entry is tried
        // A full backlog: a blocking connection waits as long as it stays full.
        if (!waitFor(fd, POLLOUT, deadline))
            return BusAnswer::Silent;
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return std::nullopt;
    }
    // The client's first bytes: a NUL, then an EXTERNAL authentication as
    // this user, whose id is sent hex-encoded as its decimal digits.
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL ";
    for (const char digit : std::to_string(getuid())) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(digit));
        hello += hex;
    }
    hello += "\r\n";
    if (send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size()))
        return BusAnswer::Answers; // it closed the connection: the toolkit fails at once too
    if (!waitFor(fd, POLLIN, deadline))
        return BusAnswer::Silent;
    return BusAnswer::Answers;
}

} // namespace

BusAnswer probeBus(const std::string &address, std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    std::string_view entries = address;
    // libdbus tries the entries in turn, until one takes the connection.
    while (!entries.empty()) {
        const std::size_t semicolon = entries.find(';');
        const std::string_view entry = entries.substr(0, semicolon);
        entries = semicolon == std::string_view::npos ? std::string_view() : entries.substr(semicolon + 1);
        socklen_t length = 0;
        const std::optional<sockaddr_un> socket = unixSocket(entry, length);
        if (!socket)
            return BusAnswer::Answers;
        if (const std::optional<BusAnswer> answer = probeSocket(*socket, length, deadline))
            return *answer;
    }
    return BusAnswer::Answers;
}

void dropSilentBuses(const char *program)
{
    constexpr std::chrono::seconds limit(2);
    for (const char *variable : {"AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
        const char *value = std::getenv(variable);
        std::string address = value ? value : "";
        // Without a session bus named, libdbus takes the user's bus socket.
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!value && std::string_view(variable) == "DBUS_SESSION_BUS_ADDRESS" && runtime && *runtime) {
            address = "unix:path=";
            for (const char c : std::string(runtime) + "/bus")
                address += c == '%' ? std::string("%25") : std::string(1, c);
        }
        if (address.empty() || probeBus(address, limit) != BusAnswer::Silent)
            continue;
        const std::string bus = value ? std::string("the bus that ") + variable + " names"
                                      : std::string("the session bus in XDG_RUNTIME_DIR");
        std::fprintf(stderr, "%s: %s does not answer within %lld s; not used\n", program, bus.c_str(),
                     static_cast<long long>(limit.count()));
        // Set to nothing, AT_SPI_BUS_ADDRESS sends the bridge to the session
        // bus for the accessibility bus. A session bus address that is empty
        // or unset makes libdbus take $XDG_RUNTIME_DIR/bus (or launch a bus);
        // one of no known kind it refuses at once.
        setenv(variable, std::string_view(variable) == "AT_SPI_BUS_ADDRESS" ? "" : "disabled:", 1);
    }
}

} // namespace zelvane
