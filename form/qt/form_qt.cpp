// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "form_qt.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zelvane::form::qt {

namespace {
constexpr int logicalDpi = 96;
}

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QRect geometry(const Control &control)
{
    return {toPixels(control.left, logicalDpi), toPixels(control.top, logicalDpi), toPixels(control.width, logicalDpi),
            toPixels(control.height, logicalDpi)};
}

QSize clientSize(const Window &window)
{
    return {toPixels(window.clientWidth, logicalDpi), toPixels(window.clientHeight, logicalDpi)};
}

const Control &control(const Window &window, std::string_view name)
{
    const auto found = std::find_if(window.controls.begin(), window.controls.end(),
                                    [name](const Control &c) { return c.name == name; });
    if (found == window.controls.end())
        std::abort();
    return *found;
}

void place(QWidget *widget, const Control &control)
{
    widget->setObjectName(text(control.name));
    widget->setGeometry(geometry(control));
}

QWidget *applyTabOrder(QWidget *window, const Window &form)
{
    std::vector<const Control *> order;
    for (const Control &c : form.controls) {
        if (takesFocus(c.kind))
            order.push_back(&c);
    }
    std::sort(order.begin(), order.end(), [](const Control *a, const Control *b) { return a->tabIndex < b->tabIndex; });
    QWidget *previous = nullptr, *first = nullptr;
    for (const Control *c : order) {
        auto *widget = window->findChild<QWidget *>(text(c->name));
        if (!widget)
            std::abort();
        if (previous)
            QWidget::setTabOrder(previous, widget);
        else
            first = widget;
        previous = widget;
    }
    return first;
}

} // namespace zelvane::form::qt
