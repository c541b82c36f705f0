// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

class QLineEdit;

namespace zelvane {

// Keeps `box` to one line, whatever inserts the text: what is inserted ends
// at its first line break. A paste, a drop or an input method's text so cut
// is one step in the box's undo history, as any other is.
void keepToOneLine(QLineEdit *box);

} // namespace zelvane
