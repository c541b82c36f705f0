// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "scale_settings.h"

#include <QList>
#include <QtGlobal>

#include <cmath>
#include <cstdio>

namespace zelvane {

namespace {

// From a quarter (the main window 68 pixels wide) to sixteen times (4,368
// pixels, wider than a 4K screen): outside it the window cannot be used.
constexpr double smallestFactor = 0.25;
constexpr double largestFactor = 16;

bool usableFactor(const QByteArray &text)
{
    bool ok = false;
    const double factor = text.toDouble(&ok); // C locale; blanks around are allowed
    return ok && std::isfinite(factor) && factor >= smallestFactor && factor <= largestFactor;
}

std::string quoted(const QByteArray &text)
{
    return '"' + text.toStdString() + '"';
}

} // namespace

std::string unusableScaleReason(const char *variable, const QByteArray &value)
{
    const std::string range = "a number from 0.25 to 16";
    if (value.isEmpty())
        return {};
    if (qstrcmp(variable, "QT_SCREEN_SCALE_FACTORS") != 0)
        return usableFactor(value) ? std::string() : quoted(value) + " is not " + range;
    for (const QByteArray &entry : value.split(';')) {
        if (entry.trimmed().isEmpty())
            continue;
        const qsizetype equals = entry.lastIndexOf('=');
        const QByteArray factor = equals < 0 ? entry : entry.mid(equals + 1);
        if (!usableFactor(factor))
            return "its factor " + quoted(factor) + " is not " + range;
    }
    return {};
}

void dropUnusableScaleSettings(const char *program)
{
    for (const char *variable : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
        const QByteArray value = qgetenv(variable);
        const std::string reason = unusableScaleReason(variable, value);
        if (reason.empty())
            continue;
        std::fprintf(stderr, "%s: %s=%s ignored: %s\n", program, variable, value.constData(), reason.c_str());
        qunsetenv(variable);
    }
}

} // namespace zelvane
