// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "window_description.h"

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// A described window in Qt's terms. Qt lays windows out in device-independent
// pixels and scales them itself, so twips are converted at 96 dpi.
namespace zelvane::form::qt {

QString text(std::string_view utf8);
QRect geometry(const Control &control);
QSize clientSize(const Window &window);
// The control of this name; it must be in the description.
const Control &control(const Window &window, std::string_view name);
// Gives the widget the control's name and geometry.
void place(QWidget *widget, const Control &control);
// Chains the window's focusable controls, found by name, in tab order, and
// returns the first of them.
QWidget *applyTabOrder(QWidget *window, const Window &form);

} // namespace zelvane::form::qt
