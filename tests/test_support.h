// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

// Helpers for any test; those for the window tests are in window_support.h.

#include <QFile>
#include <QtTest>

#include <optional>

// Waits for a condition while events are processed, as Qt's QTRY_ macros do,
// then checks it with QVERIFY or QCOMPARE so that a failure reads the same.
// Qt's own macros cannot be used: from Qt 6.8 on they narrow the timeout's
// long to int inside our files, which the project's -Wconversion rejects.
#define ZELVANE_TRY_VERIFY_WITH_TIMEOUT(expr, timeoutMs)                                                               \
    do {                                                                                                               \
        zelvane::test::waitFor([&]() -> bool { return static_cast<bool>(expr); }, timeoutMs);                          \
        QVERIFY(expr);                                                                                                 \
    } while (false)
#define ZELVANE_TRY_VERIFY(expr) ZELVANE_TRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define ZELVANE_TRY_COMPARE_WITH_TIMEOUT(actual, expected, timeoutMs)                                                  \
    do {                                                                                                               \
        zelvane::test::waitFor([&]() -> bool { return (actual) == (expected); }, timeoutMs);                           \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)
#define ZELVANE_TRY_COMPARE(actual, expected) ZELVANE_TRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
#undef QTRY_VERIFY
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY2
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QTRY_COMPARE_WITH_TIMEOUT
#pragma GCC poison QTRY_VERIFY QTRY_VERIFY_WITH_TIMEOUT QTRY_VERIFY2 QTRY_VERIFY2_WITH_TIMEOUT
#pragma GCC poison QTRY_COMPARE QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_COMPARE_EQ
#undef QTRY_COMPARE_EQ_WITH_TIMEOUT
#undef QTRY_COMPARE_NE
#undef QTRY_COMPARE_NE_WITH_TIMEOUT
#undef QTRY_COMPARE_LT
#undef QTRY_COMPARE_LT_WITH_TIMEOUT
#undef QTRY_COMPARE_LE
#undef QTRY_COMPARE_LE_WITH_TIMEOUT
#undef QTRY_COMPARE_GT
#undef QTRY_COMPARE_GT_WITH_TIMEOUT
#undef QTRY_COMPARE_GE
#undef QTRY_COMPARE_GE_WITH_TIMEOUT
#pragma GCC poison QTRY_COMPARE_EQ QTRY_COMPARE_EQ_WITH_TIMEOUT QTRY_COMPARE_NE QTRY_COMPARE_NE_WITH_TIMEOUT QTRY_COMPARE_LT QTRY_COMPARE_LT_WITH_TIMEOUT
#pragma GCC poison QTRY_COMPARE_LE QTRY_COMPARE_LE_WITH_TIMEOUT QTRY_COMPARE_GT QTRY_COMPARE_GT_WITH_TIMEOUT QTRY_COMPARE_GE QTRY_COMPARE_GE_WITH_TIMEOUT

namespace zelvane::test {

// Processes events until `condition` holds or `timeoutMs` have passed.
template<typename Condition>
bool waitFor(Condition condition, int timeoutMs)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    return QTest::qWaitFor(condition, QDeadlineTimer(timeoutMs));
#else
    return QTest::qWaitFor(condition, timeoutMs);
#endif
}

// Writes `content` to `path`, replacing what was there, then gives the file
// `permissions` if they are set. A failure fails the running test.
inline void writeFile(const QString &path, const QByteArray &content,
                      std::optional<QFileDevice::Permissions> permissions = std::nullopt)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
    file.close();
    if (permissions)
        QVERIFY2(file.setPermissions(*permissions), qPrintable(path));
}

} // namespace zelvane::test
