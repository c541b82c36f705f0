// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The Qt form of each window against its description: the window's name,
// title, frame and size, and every described control there with its kind,
// caption, parent, geometry and place in the tab order, and nothing more.

#include "about_window.h"
#include "about_window_description.h"
#include "error_report.h"
#include "error_report_description.h"
#include "icon_qt.h"
#include "main_window.h"
#include "main_window_description.h"
#include "result_window.h"
#include "result_window_description.h"
#include "window_support.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace zelvane::description;

namespace {

using MakeWindow = std::function<std::unique_ptr<QWidget>(zelvane::Launcher &)>;

// Builds the string from pointer and length, since a string_view need not end in a null character.
QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The result is relative to the control's parent, as QWidget::geometry() is, so controls() can
// compare the two directly. The scale is fixed at 96, whatever screen the test runs on.
QRect pixels(const Control &c)
{
    return {toPixels(c.left, 96), toPixels(c.top, 96), toPixels(c.width, 96), toPixels(c.height, 96)};
}

// The widgets that Tab visits in `window`, from `first` round to it again.
QStringList tabChain(QWidget *window, QWidget *first)
{
    // Qt's focus chain is a ring through the window's widgets, including those that Tab skips, so
    // the walk filters as it goes. It starts at `first`, so that name leads the list if it passes
    // the filter.
    QStringList names;
    QWidget *widget = first;
    do {
        // isAncestorOf() is false for the window itself, which keeps it out of the list. The mask
        // also accepts policies that combine Tab with other ways to take the focus, such as
        // Qt::StrongFocus.
        if (window->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
            names << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget && widget != first && names.size() <= 64);
    return names;
}

} // namespace

// Lets QtTest store these types in data columns and QFETCH read them back.
Q_DECLARE_METATYPE(const Window *)
Q_DECLARE_METATYPE(MakeWindow)

class TestFormParity final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void window_data();
    void window();
    void controls_data();
    void controls();
    void errorReport();
    void resultWindow();
};

void TestFormParity::window_data()
{
    QTest::addColumn<const Window *>("described");
    QTest::addColumn<MakeWindow>("make");
    // A row holds a pointer to the description, not a copy, and a factory, so each test run builds
    // a fresh window.
    QTest::addRow("MAIN") << &main_window::window << MakeWindow([](zelvane::Launcher &launcher) {
        return std::unique_ptr<QWidget>(std::make_unique<MAIN>(launcher));
    });
    // FrmAbout needs no launcher; the lambda takes one and ignores it to fit MakeWindow.
    QTest::addRow("FrmAbout") << &about_window::window()
                              << MakeWindow([](zelvane::Launcher &) { return std::make_unique<FrmAbout>(); });
}

// The window's own fields: name, title, frame, task bar, size.
void TestFormParity::window()
{
    QFETCH(const Window *, described);
    QFETCH(MakeWindow, make);
    // Declared before the window so that it is destroyed after it, as the factory may hand the
    // window a reference to it.
    zelvane::test::FakeLauncher launcher;
    const std::unique_ptr<QWidget> window = make(launcher);

    QCOMPARE(window->objectName(), text(described->className));
    QCOMPARE(QString::fromLatin1(window->metaObject()->className()), text(described->className));
    QCOMPARE(window->windowTitle(), text(described->title));
    const Qt::WindowFlags flags = window->windowFlags();
    // windowType() leaves out the hint flags, which are checked one by one below.
    QCOMPARE(window->windowType(), described->inTaskBar ? Qt::Window : Qt::Dialog);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Checks both directions: a FixedSingle border needs the minimize button, and any other border
    // must not have it.
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), described->border == Border::FixedSingle);
    const QSize size(toPixels(described->clientWidth, 96), toPixels(described->clientHeight, 96));
    QCOMPARE(window->size(), size);
    // Equal minimum and maximum sizes keep the user from resizing the window.
    QCOMPARE(window->minimumSize(), size);
    QCOMPARE(window->maximumSize(), size);
}

void TestFormParity::controls_data()
{
    window_data();
}

// Every described control as a widget of its kind, and no widget of a
// control's kind that is not described.
void TestFormParity::controls()
{
    QFETCH(const Window *, described);
    QFETCH(MakeWindow, make);
    zelvane::test::FakeLauncher launcher;
    const std::unique_ptr<QWidget> window = make(launcher);
    // Focus is checked further down, and QApplication::focusWidget() reports a widget only while a
    // window of the application is active.
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    // Filled in a pass of its own, in the order of described->controls, so one index serves both
    // lists and a control may name a parent that comes later.
    std::vector<QWidget *> widgets;
    for (const Control &c : described->controls) {
        const QString name = text(c.name);
        const QList<QWidget *> found = window->findChildren<QWidget *>(name);
        // The search covers all descendants, so zero means a missing control and two or more a
        // duplicated name.
        QVERIFY2(found.size() == 1, qPrintable(name + QStringLiteral(": ") + QString::number(found.size())));
        widgets.push_back(found.front());
    }
    for (std::size_t i = 0; i < described->controls.size(); ++i) {
        const Control &c = described->controls[i];
        QWidget *widget = widgets[i];
        const QString name = text(c.name);
        const QString caption = text(c.caption);
        // `parent` is an index into the controls, with noParent standing for the window itself.
        QWidget *parent = c.parent == noParent ? window.get() : widgets.at(c.parent);
        QVERIFY2(widget->parentWidget() == parent, qPrintable(name));
        QRect expected = pixels(c);
        switch (c.kind) {
        case Kind::GroupBox: {
            auto *box = qobject_cast<QGroupBox *>(widget);
            QVERIFY2(box, qPrintable(name));
            QCOMPARE(box->title(), caption);
            QCOMPARE(box->focusPolicy(), Qt::NoFocus);
            break;
        }
        case Kind::TextBox: {
            auto *edit = qobject_cast<QLineEdit *>(widget);
            QVERIFY2(edit, qPrintable(name));
            QCOMPARE(edit->text(), caption);
            // QLineEdit stops at 32767 characters by default, so the form has to raise the limit
            // itself.
            QCOMPARE(edit->maxLength(), std::numeric_limits<int>::max());
            break;
        }
        case Kind::PushButton: {
            auto *button = qobject_cast<QPushButton *>(widget);
            QVERIFY2(button, qPrintable(name));
            QCOMPARE(button->text(), caption);
            QCOMPARE(button->isDefault(), c.defaultButton);
            break;
        }
        case Kind::Label: {
            auto *label = qobject_cast<QLabel *>(widget);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->text(), caption);
            // With QLabel's default format, a caption that looks like markup would be rendered as
            // rich text.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // Sized to fit its text: only the corner is described.
            expected.setSize(label->sizeHint());
            break;
        }
        case Kind::Icon: {
            auto *label = qobject_cast<QLabel *>(widget);
            QVERIFY2(label, qPrintable(name));
            QVERIFY2(label->text().isEmpty(), qPrintable(name));
            // Both sides are converted to one format, so a difference in storage format alone does
            // not fail the comparison.
            QCOMPARE(label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                     zelvane::programIconImage(1).convertToFormat(QImage::Format_ARGB32));
            break;
        }
        }
        QCOMPARE(widget->geometry(), expected);
    }

    // The controls that take the focus, in tab order, the first of them with it.
    const std::vector<std::size_t> order = tabOrder(*described);
    QStringList expectedChain;
    for (const std::size_t i : order)
        expectedChain << text(described->controls[i].name);
    // A failed QVERIFY returns from the test, so order.front() below is never called on an empty
    // list.
    QVERIFY(!order.empty());
    QCOMPARE(tabChain(window.get(), widgets[order.front()]), expectedChain);
    ZELVANE_TRY_COMPARE(QApplication::focusWidget(), widgets[order.front()]);

    // Nothing of a control's kind that the description does not hold.
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // QAbstractButton is wider than the QPushButton checked above, so a stray check box or
        // radio button is caught too. Other widget classes are let through.
        const bool controlKind = qobject_cast<QGroupBox *>(widget) || qobject_cast<QLineEdit *>(widget)
            || qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget);
        // Compares pointers rather than names, so a widget without an object name is caught as
        // well.
        if (controlKind)
            QVERIFY2(std::find(widgets.begin(), widgets.end(), widget) != widgets.end(),
                     qPrintable(QStringLiteral("undescribed ") + QString::fromLatin1(widget->metaObject()->className())
                                + QStringLiteral(" ") + widget->objectName()));
    }
}

// The ERROR box as the Qt form makes it where it draws its own (Wayland): the
// described names, title and button; the message box on X11 is checked by
// the main window's tests.
void TestFormParity::errorReport()
{
    const MessageBox &described = error_report::box;
    const std::unique_ptr<QDialog> dialog = zelvane::makeErrorDialog(nullptr, QStringLiteral("the report"));
    QCOMPARE(dialog->objectName(), text(described.className));
    QCOMPARE(dialog->windowTitle(), text(described.title));
    QCOMPARE(dialog->windowType(), Qt::Dialog);
    QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dialog->isModal());
    auto *report = dialog->findChild<QLabel *>(text(described.textName));
    QVERIFY(report);
    QCOMPARE(report->text(), QStringLiteral("the report"));
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.front()->objectName(), text(described.buttonName));
    QCOMPARE(buttons.front()->text(), text(described.buttonCaption));
    QVERIFY(buttons.front()->isDefault());
}
// The encoder's window: its name, title and every described part, named, with
// its accessible name and caption.
void TestFormParity::resultWindow()
{
    QTemporaryDir dir;
    tavik::ResultWindow window(dir.filePath(QStringLiteral("notes.txt")).toStdString());
    // The work starts with the window, and a window closed before it is done
    // ends the program: the result, a missing file, comes first.
    window.start();
    ZELVANE_TRY_VERIFY(window.isVisible()
                       && window.accessibleDescription().startsWith(
                           QString::fromStdString(zelvane::test::expectedHeadingStart("failed"))));
    QCOMPARE(window.objectName(), text(tavik::description::className));
    QCOMPARE(window.windowTitle(),
             text(tavik::description::title) + text(tavik::description::titleSeparator) + QStringLiteral("notes.txt"));
    for (const tavik::description::Part &part : tavik::description::parts) {
        const QString name = text(part.name);
        const QList<QWidget *> found = window.findChildren<QWidget *>(name);
        QVERIFY2(found.size() == 1, qPrintable(name + QStringLiteral(": ") + QString::number(found.size())));
        if (!part.accessibleName.empty())
            QCOMPARE(found.front()->accessibleName(), text(part.accessibleName));
        if (!part.caption.empty()) {
            auto *button = qobject_cast<QPushButton *>(found.front());
            QVERIFY2(button, qPrintable(name));
            QCOMPARE(button->text(), text(part.caption));
        }
    }
    // Its layout, in the window font's dialog units: the heading at the top
    // inside the margin at the window's width, Close at the bottom right.
    const tavik::description::Layout &d = tavik::description::layout;
    const QFontMetrics metrics(window.font());
    const int letters = int(tavik::description::averageLetterSample.size());
    const tavik::description::DialogBase base = {
        (metrics.horizontalAdvance(text(tavik::description::averageLetterSample)) + letters / 2) / letters,
        metrics.height()};
    const auto across = [&](int units) { return tavik::description::across(units, base); };
    const auto down = [&](int units) { return tavik::description::down(units, base); };
    QCOMPARE(window.width(), across(d.width));
    auto *heading = window.findChild<QWidget *>(text(tavik::description::part(tavik::description::Id::Heading).name));
    QCOMPARE(heading->geometry(),
             QRect(across(d.margin), down(d.margin), window.width() - 2 * across(d.margin), down(d.headingHeight)));
    auto *close = window.findChild<QWidget *>(text(tavik::description::part(tavik::description::Id::Close).name));
    const QRect closePlace(close->mapTo(&window, QPoint(0, 0)), close->size());
    QCOMPARE(closePlace.size(), QSize(across(d.closeWidth), down(d.closeHeight)));
    QCOMPARE(closePlace.right() + 1, window.width() - across(d.margin));
    QCOMPARE(closePlace.bottom() + 1, window.height() - down(d.margin));
}

QTEST_MAIN(TestFormParity)
#include "tst_form_parity.moc"
