// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

class QString;
class QWidget;

namespace zelvane {

// Shows the "ERROR" box with this text and returns when the user has answered it.
// It is modal for the whole program and stays above other windows: the closest
// an X11 desktop has to a system-modal box.
void showErrorReport(QWidget *parent, const QString &text);

} // namespace zelvane
