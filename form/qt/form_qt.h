// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "window_description.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <vector>

// A described window in Qt's terms. Qt lays windows out in device-independent
// pixels and scales them itself, so twips are converted at 96 dpi, grown by
// the scale the fonts ask for (description::fontScale).
namespace zelvane::form::qt {

QString text(std::string_view utf8);
QRect geometry(const description::Control &control, double scale = 1.0);
QSize clientSize(const description::Window &window, double scale = 1.0);

// The window flags its border and task-bar presence ask for: a window of its
// own in the task bar, or a dialog, which the window system keeps with its
// owner and out of the task bar.
Qt::WindowFlags windowFlags(const description::Window &window);

// Builds the described window in `window`, made with windowFlags(): its
// object name and title, each control as a widget of its kind (a group box, a
// line edit, a push button, a label, the icon), named, placed and chained in
// tab order with the focus on the first, and the fixed client size; sizes
// and places grown by one factor where the widgets' fonts need more room than
// the twips give. Returns the widgets in the description's order.
std::vector<QWidget *> build(QWidget *window, const description::Window &described);

// The widget `build` made for a control, of the class its kind gives.
template<typename Widget, typename Id>
Widget *widget(const std::vector<QWidget *> &widgets, Id id)
{
    auto *found = qobject_cast<Widget *>(widgets.at(description::index(id)));
    if (!found)
        std::abort(); // the description gives this control another kind
    return found;
}

// Puts `window` where its description places it, as it is about to open over
// `owner`.
void placeOnOpening(QWidget *window, const description::Window &described, QWidget *owner);

} // namespace zelvane::form::qt
