// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "about_window_description.h"

#include "zelvane/product.h"

#include <string>
#include <type_traits>

namespace zelvane::description::about_window {

const Window &window()
{
    // The title ends in a blank after the name: that is its exact text.
    static const std::string title = std::string("About ") + product::name + " ";
    static const std::string versionLine = std::string(product::name) + " - Version "
        + std::to_string(product::versionMajor) + "." + std::to_string(product::versionMinor);
    static const std::string authorLine = std::string("Author: ") + product::author;
    static const std::string copyrightLine = std::string("\u00A9 ") + product::copyrightYear + " " + product::maker;
    // A label is sized to its text in every form: it has a place, no size.
    static const Control controls[] = {
        {"Picture1", Kind::Icon, "", 120, 120, 480, 480, 0},
        {"Label1", Kind::Label, versionLine, 720, 120, 0, 0, 1},
        {"Label3", Kind::Label, authorLine, 720, 360, 0, 0, 2},
        {"Label4", Kind::Label, copyrightLine, 720, 600, 0, 0, 3},
        {"CommandOk", Kind::PushButton, "&OK", 3240, 120, 735, 375, 4, noParent, true},
    };
    static_assert(std::extent_v<decltype(controls)> == index(Id::count),
                  "one control for each Id of about_window_description.h, in the same order");
    static const Window about = {
        "FrmAbout", title, 4110, 945, Border::FixedDialog, Placement::CentredOnScreen, false, controls,
    };
    return about;
}

} // namespace zelvane::description::about_window
