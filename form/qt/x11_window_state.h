// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace zelvane {

// On X11 (nothing elsewhere): keeps the fixed-size top-level `window` in the
// normal state, whatever the window manager imposes, and a dialog out of the
// task bar and the pager. Some managers maximise or make full screen any
// window on their keys or their window menu, size hints or not (fluxbox,
// icewm): the state is given back at once and the window's fixed size put
// back. Some show a transient dialog in the task bar unless it says
// otherwise (fluxbox, icewm): a dialog (Qt::Dialog) carries the skip-taskbar
// and skip-pager states from before it is mapped, and asks for them again
// when the manager rewrites its state without them. Call before the window
// is first shown, once its size is fixed.
void holdX11WindowState(QWidget *window);

// On X11 (nothing elsewhere): once the window manager has framed and shown
// the top-level `window`, placed before at the client rectangle it has now,
// moves it so that the centre of the frame the manager draws is the centre
// of `area`. Before the window is mapped its frame is unknown, managers
// frame a window in steps, and they apply the position asked for in their
// own ways (fvwm3, blackbox, Window Maker and twm each put a client position
// elsewhere): the frame is measured once it is mapped around the window and
// at each change after, and the window moved by the frame's offset from the
// wanted place, three times at most.
void centreX11FrameOnceShown(QWidget *window, QRect area);

// While it lives, notes the stacking states (above, below) of `owner` on
// X11, and when it ends takes away those the window manager gave the owner
// meanwhile: fluxbox lifts a dialog's owner into the dialog's stay-on-top
// layer and leaves it there after the dialog has gone, above the windows
// started later.
class X11OwnerStacking
{
public:
    explicit X11OwnerStacking(QWidget *owner);
    ~X11OwnerStacking();
    X11OwnerStacking(const X11OwnerStacking &) = delete;
    X11OwnerStacking &operator=(const X11OwnerStacking &) = delete;

private:
    QPointer<QWidget> owner_;
    bool above_ = false;
    bool below_ = false;
};

} // namespace zelvane
