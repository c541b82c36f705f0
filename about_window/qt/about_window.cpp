// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "about_window.h"

#include "about_window_description.h"
#include "form_qt.h"

#include <QLabel>
#include <QPushButton>

// Builds the About dialog from the toolkit-neutral description, so a text or position is changed
// there; the constructor picks the built controls out by Id and wires OK, and openAboutWindow
// places the dialog and runs it.
FrmAbout::FrmAbout(QWidget *parent)
    : QDialog(parent, zelvane::form::qt::windowFlags(zelvane::description::about_window::window()))
{
    namespace qt = zelvane::form::qt;
    using Id = zelvane::description::about_window::Id;
    const auto widgets = qt::build(this, zelvane::description::about_window::window());
    Picture1 = qt::widget<QLabel>(widgets, Id::Picture1);
    Label1 = qt::widget<QLabel>(widgets, Id::Label1);
    Label3 = qt::widget<QLabel>(widgets, Id::Label3);
    Label4 = qt::widget<QLabel>(widgets, Id::Label4);
    CommandOk = qt::widget<QPushButton>(widgets, Id::CommandOk);
    setModal(true);

    connect(CommandOk, &QPushButton::clicked, this, &FrmAbout::CommandOk_Click);
}

void FrmAbout::CommandOk_Click()
{
    // Ends the exec() in openAboutWindow; the dialog is only hidden here and destroyed when that
    // function returns.
    accept();
}

namespace zelvane {

void openAboutWindow(QWidget *owner)
{
    FrmAbout about(form::qt::dialogParent(owner));
    // Has to come before exec(), which blocks until the dialog closes.
    form::qt::placeOnOpening(&about, description::about_window::window(), owner);
    about.exec();
}

} // namespace zelvane
