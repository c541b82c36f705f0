// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "icon_qt.h"

#include "icon.h"

#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include <cmath>

namespace zelvane {

QImage programIconImage(int scale, QColor ink)
{
    const IconBitmap &icon = programIcon();
    const int side = IconBitmap::size * scale;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb black = ink.rgba();
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            if (icon.black(y / scale, x / scale))
                line[x] = black;
        }
    }
    return image;
}

QPixmap programIconPixmap(qreal devicePixelRatio, QColor ink)
{
    // At a fractional ratio the largest whole factor that fits is used, and the
    // pixmap is tagged with the screen's ratio so that it is painted 1:1 in device
    // pixels: slightly smaller than 32 logical pixels, but never blurred.
    const int scale = std::max(1, static_cast<int>(std::floor(devicePixelRatio + 0.001)));
    QPixmap pixmap = QPixmap::fromImage(programIconImage(scale, ink));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QColor programIconInk(const QPalette &palette)
{
    const auto rgb = [](QColor colour) {
        return Rgb{static_cast<unsigned char>(colour.red()), static_cast<unsigned char>(colour.green()),
                   static_cast<unsigned char>(colour.blue())};
    };
    const Rgb ink = iconInk(rgb(palette.color(QPalette::Window)), rgb(palette.color(QPalette::WindowText)));
    return QColor(ink.red, ink.green, ink.blue);
}

QIcon programWindowIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(programIconImage(1)));
    icon.addPixmap(QPixmap::fromImage(programIconImage(2)));
    return icon;
}

} // namespace zelvane
