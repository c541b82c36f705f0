// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QtGlobal>

class QIcon;
class QImage;
class QPalette;
class QPixmap;

namespace zelvane {

// The program icon scaled by a whole factor with no smoothing: each source pixel
// becomes a scale x scale block, so the pixel art stays sharp. Its pixels are
// `ink` (black, as the icon is drawn) on a transparent ground.
QImage programIconImage(int scale = 1, QColor ink = Qt::black);

// A pixmap for a logical 32x32 area on a screen with this device pixel ratio,
// scaled by a whole factor and painted 1:1 in device pixels.
QPixmap programIconPixmap(qreal devicePixelRatio, QColor ink = Qt::black);

// The ink that makes the icon stand out on the palette's window colour
// (iconInk): black on light palettes, light on dark or high-contrast ones.
QColor programIconInk(const QPalette &palette);

// The window icon, with the 1x and 2x images so that no one has to scale it.
QIcon programWindowIcon();

} // namespace zelvane
