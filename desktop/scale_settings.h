// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <string>

namespace zelvane {

// Why the value of a scale variable the toolkit reads (QT_SCALE_FACTOR: one
// factor; QT_SCREEN_SCALE_FACTORS: factors, or name=factor pairs, split by
// ';') cannot work, or an empty string when it can. Qt takes 0 for a window
// of one pixel that is never shown, a negative factor for a crash, and NaN,
// infinity or a huge factor for a window with no size at all.
std::string unusableScaleReason(const char *variable, const QByteArray &value);

// Takes each scale variable that cannot work out of the environment, before
// the toolkit starts, saying so on stderr in one line each, after `program: `.
void dropUnusableScaleSettings(const char *program);

} // namespace zelvane
