// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Which bus addresses count as silent: a Unix socket that takes the
// connection and never answers the start of authentication, in each form an
// address can name it; what answers, refuses or cannot be tried is left be.

#include "silent_buses.h"

#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace zelvane;

namespace {

enum class Server { Answers, AcceptsSilently, NeverAccepts, ClosesAtOnce };

// A listening Unix socket at `name` (abstract when it starts with '@'),
// serving as `kind` says until it goes.
class BusServer
{
public:
    BusServer(const QByteArray &name, Server kind)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const bool abstract = name.startsWith('@');
        const std::size_t size = std::min(static_cast<std::size_t>(name.size()), sizeof address.sun_path - 1);
        std::memcpy(address.sun_path, name.constData(), size);
        if (abstract)
            address.sun_path[0] = '\0';
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size + (abstract ? 0 : 1));
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr *>(&address), length) == 0 && ::listen(fd_, 4) == 0;
        if (kind == Server::NeverAccepts)
            return;
        thread_ = std::thread([this, kind] {
            for (;;) {
                const int connection = ::accept(fd_, nullptr, nullptr);
                if (connection < 0 || stop_)
                    return;
                char buffer[256];
                if (kind == Server::Answers && ::read(connection, buffer, sizeof buffer) > 0)
                    (void)!::write(connection, "REJECTED EXTERNAL\r\n", 19);
                if (kind == Server::AcceptsSilently)
                    held_.push_back(connection);
                else
                    ::close(connection);
            }
        });
    }
    ~BusServer()
    {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        for (const int connection : held_)
            ::close(connection);
        ::close(fd_);
    }
    bool ok() const { return ok_; }

private:
    int fd_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::vector<int> held_;
    std::thread thread_;
};

} // namespace

class TestSilentBuses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void probe_data();
    void probe();
};

void TestSilentBuses::probe_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("address"); // @SOCKET@: the server's socket, @DIR@ its folder
    QTest::addColumn<bool>("silent");

    // clang-format off
    QTest::addRow("answers") << Server::Answers << "unix:path=@SOCKET@" << false;
    QTest::addRow("accepts, never answers") << Server::AcceptsSilently << "unix:path=@SOCKET@" << true;
    QTest::addRow("never accepts (held in the backlog)") << Server::NeverAccepts << "unix:path=@SOCKET@" << true;
    QTest::addRow("closes at once") << Server::ClosesAtOnce << "unix:path=@SOCKET@" << false;
    QTest::addRow("with a guid after the path") << Server::AcceptsSilently << "unix:path=@SOCKET@,guid=0123abcd" << true;
    QTest::addRow("path escaped") << Server::AcceptsSilently << "unix:path=@DIR@%2Fsocket" << true;
    QTest::addRow("abstract socket") << Server::AcceptsSilently << "unix:abstract=@ABSTRACT@" << true;
    QTest::addRow("first entry refuses, second silent") << Server::AcceptsSilently
                                                         << "unix:path=/nonexistent/bus;unix:path=@SOCKET@" << true;
    QTest::addRow("no such socket") << Server::AcceptsSilently << "unix:path=/nonexistent/bus" << false;
    QTest::addRow("TCP, not tried") << Server::AcceptsSilently << "tcp:host=localhost,port=1;unix:path=@SOCKET@" << false;
    QTest::addRow("no address") << Server::AcceptsSilently << "" << false;
    // clang-format on
}

void TestSilentBuses::probe()
{
    QFETCH(Server, server);
    QFETCH(QString, address);
    QFETCH(bool, silent);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString socketPath = dir.filePath(QStringLiteral("socket"));
    const QString abstractName = QStringLiteral("zelvane-test-%1").arg(QCoreApplication::applicationPid());
    const bool abstract = address.contains(QStringLiteral("@ABSTRACT@"));
    BusServer bus(abstract ? "@" + abstractName.toLatin1() : QFile::encodeName(socketPath), server);
    QVERIFY(bus.ok());
    const std::string value = QString(address)
                                  .replace(QStringLiteral("@SOCKET@"), socketPath)
                                  .replace(QStringLiteral("@DIR@"), dir.path())
                                  .replace(QStringLiteral("@ABSTRACT@"), abstractName)
                                  .toStdString();
    const BusAnswer answer = probeBus(value, std::chrono::milliseconds(500));
    QVERIFY2((answer == BusAnswer::Silent) == silent,
             qPrintable(QStringLiteral("%1: expected %2")
                            .arg(QString::fromStdString(value),
                                 silent ? QStringLiteral("silent") : QStringLiteral("answers"))));
}

QTEST_GUILESS_MAIN(TestSilentBuses)
#include "tst_silent_buses.moc"
