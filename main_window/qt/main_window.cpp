// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "main_window.h"

#include "about_window.h"
#include "error_report.h"
#include "focus_handover.h"
#include "form_qt.h"
#include "icon_qt.h"
#include "launch.h"
#include "main_window_description.h"
#include "one_line.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QValidator>

namespace {

// A plain top-level QWidget is exposed to assistive technology as a mere
// filler; the main window is a frame with a title, as any application window.
// The frame's caption is the text box's name: a group named the same would
// be read out again as the focus enters it, so the group has no name.
QAccessibleInterface *mainWindowAccessible(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("MAIN"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("QGroupBox") && qobject_cast<MAIN *>(widget->parentWidget()))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    return nullptr;
}

// The toolkit measures the text box's whole text on every repaint and lays it
// out again on every change, so each costs time in proportion to its length:
// with megabytes in it, blinking alone kept a core busy and each key took
// seconds. Past this length the box is in its long-text mode: the cursor held
// steady, and the text not shaped where its script reads without it (no
// ligatures, kerning or mark placement for Latin and the like; Arabic, Indic
// and other scripts that need shaping still get it), which cuts the cost of a
// repaint or a change by three to four. Family and size stay the system's.
constexpr qsizetype longTextLength = 10000;

// A key release changes nothing in a text box, yet the toolkit repaints the
// box for it (to restart the cursor's blinking). With a long text in the box,
// letting go of Alt and X after Alt+X held up Exit by two repaints.
class KeyReleaseFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return event->type() == QEvent::KeyRelease || QObject::eventFilter(watched, event);
    }
};

// Keeps the box to one line, whatever inserts the text: the toolkit lets
// every way in (keys, the context menu, the selection's middle click, a drop,
// an input method) through its validator, which may rewrite what it is given.
class OneLine final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        using zelvane::description::main_window::lineBreakCut;
        for (;;) {
            const std::u16string_view text(reinterpret_cast<const char16_t *>(input.utf16()),
                                           static_cast<std::size_t>(input.size()));
            const auto cut = lineBreakCut(text, static_cast<std::size_t>(pos));
            if (cut.from == cut.to)
                return Acceptable; // anything else keeps Enter from pressing OK
            input.remove(static_cast<qsizetype>(cut.from), static_cast<qsizetype>(cut.to - cut.from));
            if (static_cast<std::size_t>(pos) > cut.from)
                pos = static_cast<int>(cut.from);
        }
    }
};

} // namespace

MAIN::MAIN(zelvane::Launcher &launcher, QWidget *parent)
    : QWidget(parent, zelvane::form::qt::windowFlags(zelvane::description::main_window::window))
    , launcher_(launcher)
{
    static const bool accessibleFactoryInstalled = [] {
        QAccessible::installFactory(mainWindowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleFactoryInstalled);

    namespace qt = zelvane::form::qt;
    using Id = zelvane::description::main_window::Id;
    const auto widgets = qt::build(this, zelvane::description::main_window::window);
    Frame1 = qt::widget<QGroupBox>(widgets, Id::Frame1);
    FileName = qt::widget<QLineEdit>(widgets, Id::FileName);
    Command1 = qt::widget<QPushButton>(widgets, Id::Command1);
    Command2 = qt::widget<QPushButton>(widgets, Id::Command2);
    Command3 = qt::widget<QPushButton>(widgets, Id::Command3);
    setWindowIcon(zelvane::programWindowIcon());
    FileName->setValidator(new OneLine(FileName));
    FileName->installEventFilter(new KeyReleaseFilter(FileName));

    // A QWidget window has no default button of its own: Enter in the text box
    // presses OK.
    connect(FileName, &QLineEdit::returnPressed, Command1, &QPushButton::click);
    connect(FileName, &QLineEdit::textChanged, this, &MAIN::FileName_Change);
    connect(Command1, &QPushButton::clicked, this, &MAIN::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &MAIN::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &MAIN::Command3_Click);
    zelvane::prepareFocusHandOver(this);
}

void MAIN::Command1_Click()
{
    const std::string typedText = FileName->text().toStdString();
    const auto failure = zelvane::startWithFocusHandOver(this, [&](std::span<const zelvane::EnvironmentEntry> focus) {
        return zelvane::startEncoder(launcher_, typedText, focus);
    });
    if (failure)
        zelvane::showErrorReport(this, QString::fromStdString(zelvane::errorReportText(*failure)));
}

void MAIN::FileName_Change()
{
    const bool longText = FileName->text().size() > longTextLength;
    if (longText == (normalCursorFlashTime_ >= 0))
        return;
    // The setting is the application's; this is its only text box.
    QStyleHints *hints = QGuiApplication::styleHints();
    QFont font;
    if (longText) {
        normalCursorFlashTime_ = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
        font.setStyleStrategy(QFont::PreferNoShaping);
    } else {
        hints->setCursorFlashTime(normalCursorFlashTime_);
        normalCursorFlashTime_ = -1;
    }
    // A font with nothing set leaves the box with the window's own again.
    FileName->setFont(font);
}

void MAIN::Command2_Click()
{
    QCoreApplication::exit(0);
}

void MAIN::Command3_Click()
{
    zelvane::openAboutWindow(this);
}
