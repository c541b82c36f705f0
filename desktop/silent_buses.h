// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

namespace zelvane {

// How a D-Bus address (the value of DBUS_SESSION_BUS_ADDRESS or
// AT_SPI_BUS_ADDRESS) behaves: the first of its Unix socket entries that
// takes a connection answers the start of authentication within `limit`, or
// stays silent (it took the connection, or holds it in its backlog, and
// says nothing). Addresses it cannot try (TCP, a launcher) and sockets that
// refuse count as answering: the toolkit fails on those at once.
enum class BusAnswer { Answers, Silent };
BusAnswer probeBus(const std::string &address, std::chrono::milliseconds limit);

// The toolkit's accessibility bridge connects to the accessibility bus and
// the session bus while the first window is built, and waits for each reply
// for 25 seconds, a minute or two in all where a bus never answers. Before
// the toolkit starts, each of those buses named in the environment (or the
// user's session bus socket, $XDG_RUNTIME_DIR/bus, where no session bus is
// named) that is silent for two seconds is replaced, for this program and
// the ones it starts: AT_SPI_BUS_ADDRESS by nothing, so that the bridge asks
// the session bus for the accessibility bus; DBUS_SESSION_BUS_ADDRESS by an
// address libdbus refuses at once ("disabled:"), so that there is no session
// bus. One line on standard error, after `program: `, says which.
void dropSilentBuses(const char *program);

} // namespace zelvane
