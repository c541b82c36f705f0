// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

class QWidget;

namespace zelvane {

// Whether the program draws its windows' title bars: natively on Wayland
// under a compositor that draws none (weston, mutter). Qt's own bar there
// offers maximise on every window and minimise on dialogs, whatever the
// window's flags say.
bool drawsOwnTitleBars();

enum class TitleBarButtons { Close, MinimiseAndClose };

// Gives the top-level `window`, whose controls fill a client area of
// `clientSize`, a frame that cannot be resized or maximised. Where the window
// system draws the title bar, that is a fixed size. Where the program draws
// it, the window is frameless, the bar (the window's title, `buttons` at the
// end) is put above the client area, which keeps its size below it, and a
// maximised or full-screen state the compositor imposes is given back: a
// fixed size there makes the toolkit answer such a state with a size the
// compositor did not configure, which weston punishes by ending the
// connection. Call before the window is first shown.
void setFixedClientSize(QWidget *window, QSize clientSize, TitleBarButtons buttons);

// What setFixedClientSize does where the program draws the title bar.
void drawOwnTitleBar(QWidget *window, QSize clientSize, TitleBarButtons buttons);

} // namespace zelvane
