// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace zelvane {

// The parent to give a dialog of `owner`'s: the owner, except under a
// Wayland compositor known to configure no window that has a parent, where
// the dialog would never be shown and the owner stay blocked (cage 0.2.0
// sends no configure for a toplevel given a parent before its first commit;
// without one it does). There the dialog has none, and is modal to the whole
// program instead.
QWidget *dialogParent(QWidget *owner);

} // namespace zelvane
