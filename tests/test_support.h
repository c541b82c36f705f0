// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

// Helpers for any test; those for the window tests are in window_support.h.

#include <QFile>
#include <QtTest>

#include <optional>

namespace zelvane::test {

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
