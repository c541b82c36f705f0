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
#include "one_line_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QStyleHints>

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
// steady, and, while every character reads as well without it, the text not
// shaped (no ligatures, kerning or mark placement), which cuts the cost of a
// repaint or a change by three to four. Family and size stay the system's.
constexpr qsizetype longTextLength = 10000;

// Whether a text needs shaping to be drawn right: letters that join or change
// with their neighbours (Arabic, the Indic scripts and most others), marks
// stacked on a letter, joiners, and emoji and flags built of several
// characters. The toolkit's own test leaves Arabic out, and draws it unjoined.
bool needsShaping(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x0300)
            continue; // Basic Latin to the IPA extensions and the spacing modifiers
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return true;
        default:
            break;
        }
        if ((c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F3FB && c <= 0x1F3FF))
            return true; // regional indicators, skin tones
        switch (QChar::script(c)) {
        case QChar::Script_Common:
        case QChar::Script_Inherited:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Armenian:
        case QChar::Script_Hebrew:
        case QChar::Script_Georgian:
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Bopomofo:
            break;
        default:
            return true;
        }
    }
    return false;
}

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

// An access key presses its button as a click does, but the toolkit first
// gives the button the focus and shows it held down for 100 ms: Exit ends
// the program at once, so its access key clicks it at once, leaving the focus
// where it is (moving it repainted the text box, its whole text measured).
class ImmediateAccessKey final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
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
    zelvane::keepToOneLine(FileName);
    FileName->installEventFilter(new KeyReleaseFilter(FileName));
    Command2->installEventFilter(new ImmediateAccessKey(Command2));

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
    const QString text = FileName->text();
    const bool longText = text.size() > longTextLength;
    const bool shaped = !longText || needsShaping(text);
    const bool wasLong = normalCursorFlashTime_ >= 0;
    const bool wasShaped = !(FileName->font().styleStrategy() & QFont::PreferNoShaping);
    // The setting is the application's; this is its only text box.
    QStyleHints *hints = QGuiApplication::styleHints();
    if (longText && !wasLong) {
        normalCursorFlashTime_ = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else if (!longText && wasLong) {
        hints->setCursorFlashTime(normalCursorFlashTime_);
        normalCursorFlashTime_ = -1;
    }
    if (shaped == wasShaped)
        return;
    // A font with nothing set leaves the box with the window's own again.
    QFont font;
    if (!shaped)
        font.setStyleStrategy(QFont::PreferNoShaping);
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
