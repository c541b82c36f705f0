// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class QDialog;
class QString;
class QWidget;

namespace zelvane {

// Shows the "ERROR" box with this text and returns when the user has answered it.
// It is modal for the whole program and stays above other windows: the closest
// an X11 desktop has to a system-modal box.
void showErrorReport(QWidget *parent, const QString &text);

// The ERROR box on Wayland, made but not shown: where the program draws the
// title bars a message box would show no title, so this dialog says the same
// under a bar of the program's own; where the compositor draws them, it keeps
// its size against a state the compositor imposes.
std::unique_ptr<QDialog> makeErrorDialog(QWidget *parent, const QString &text);

} // namespace zelvane
