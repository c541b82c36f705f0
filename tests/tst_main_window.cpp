// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The main window: its controls, keys and focus, the launch it asks for, and
// the ERROR box. Exit ends the process, so it is tested on a real window
// system by the x11 test instead.

#include "main_window.h"
#include "window_support.h"

#include <QAccessible>
#include <QClipboard>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStyleHints>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <map>

using namespace zelvane;
using zelvane::test::FakeLauncher;
using zelvane::test::ModalWatch;

namespace {

// Counts the events of one type that reach a widget.
class EventCounter final : public QObject
{
public:
    // The count is the caller's variable, held by reference. It must therefore outlive this
    // object, and the caller may set it back to zero between two phases of a test.
    EventCounter(QObject *watched, QEvent::Type type, int &count)
        : watched_(watched)
        , type_(type)
        , count_(count)
    {
        // As an event filter, the counter sees an event before the widget handles it.
        watched_->installEventFilter(this);
    }
    // The pointer is used once more here, so the watched widget must still exist. The tests keep
    // the counter as a local and leave the window to cleanup(), which runs after the local is
    // gone.
    ~EventCounter() override { watched_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            ++count_;
        // False lets the event go on to the widget. With true, a counted paint would never be
        // drawn and the widget would behave differently while watched.
        return false;
    }

private:
    QObject *watched_;
    QEvent::Type type_;
    int &count_;
};

} // namespace

// QTest calls the private slots by itself: init() and cleanup() around each data row, and a slot
// ending in _data to build the rows of the test it is named after. State therefore carries over
// between rows only through what is global to the application, such as the clipboard and the style
// hints.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void window();
    void focusAndTabOrder();
    void keys_data();
    void keys();
    void accessKeyMovesTheFocus_data();
    void accessKeyMovesTheFocus();
    void launchesWhatIsTyped_data();
    void launchesWhatIsTyped();
    void errorBox_data();
    void errorBox();
    void longTextMode_data();
    void longTextMode();
    void longTextShapedWhereItsScriptNeedsIt_data();
    void longTextShapedWhereItsScriptNeedsIt();
    void keysThatChangeNothingDoNotRepaint_data();
    void keysThatChangeNothingDoNotRepaint();
    void exitAccessKeyClicksAtOnce();
    void insertedTextEndsAtItsFirstLineBreak_data();
    void insertedTextEndsAtItsFirstLineBreak();
    void cutPasteIsOneUndoStep();

private:
    // Finds a control by object name and type together, and gives null when either does not match.
    // The tests use the result without a check, so a renamed control shows up as a crash, not as a
    // failed comparison.
    template<class T>
    T *child(const char *name) const
    {
        return window_->findChild<T *>(QString::fromLatin1(name));
    }
    void typeInto(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

    // Declared before window_, so that it is destroyed after it: the window is built on this
    // launcher.
    FakeLauncher launcher_;
    std::unique_ptr<MAIN> window_;
};

void TestMainWindow::init()
{
    // Clears the recorded lines and a failure set by the row before. The object is assigned to in
    // place, so the window made next and the checks share this one launcher.
    launcher_ = FakeLauncher{};
    window_ = std::make_unique<MAIN>(launcher_);
    window_->show();
    // Without an active window QApplication::focusWidget() is null, and the keys sent through it
    // would have no receiver.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void TestMainWindow::cleanup()
{
    // The window goes before init() assigns to the launcher it was built on.
    window_.reset();
}

void TestMainWindow::typeInto(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // To the focus widget through the application, shortcut override first, as
    // the window system's keys arrive.
    target->setFocus();
    // The key goes to whatever has the focus, not to the target itself. A control that refuses the
    // focus thus shows up as a key handled elsewhere.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<bool>("isDefault");

    // "default" and "button" give the same class and differ only in the isDefault column. A kind
    // not listed here makes at() throw, so a new kind in the expected layout cannot slip by
    // unnoticed.
    const std::map<std::string, QString> classes{{"frame", QStringLiteral("QGroupBox")},
                                                 {"text", QStringLiteral("QLineEdit")},
                                                 {"default", QStringLiteral("QPushButton")},
                                                 {"button", QStringLiteral("QPushButton")}};
    // The rows come from the expected layout, so a control added there is tested with no change
    // here.
    for (const auto &part : zelvane::test::expectedControls("MAIN")) {
        QTest::addRow("%s", part.name.c_str())
            << QString::fromStdString(part.name) << classes.at(part.kind) << zelvane::test::expectedCaption(part)
            << zelvane::test::expectedRect(part) << QString::fromStdString(part.parent) << (part.kind == "default");
    }
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(QString, parentName);
    QFETCH(bool, isDefault);

    auto *widget = window_->findChild<QWidget *>(name);
    // QVERIFY returns from the function when it fails, so the null pointer is not used below.
    QVERIFY(widget);
    // The class name is that of the nearest class with Q_OBJECT. A subclass that has the macro
    // reports its own name and fails here, while one without it still reports its Qt base.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    // Relative to the parent widget, and exact: this holds only while the window has not been
    // grown for a larger font.
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        QCOMPARE(box->title(), caption);
        // The frame must not become a stop of the Tab key: focusAndTabOrder() expects the box and
        // the three buttons and nothing else.
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        QCOMPARE(edit->text(), caption);
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // text() keeps the "&" that marks the access key, so the expected caption has to contain
        // it too.
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->isDefault(), isDefault);
    }
    // The window system's default font: none is set here.
    QVERIFY(!widget->testAttribute(Qt::WA_SetFont));
    // Qt sets these two attributes when a font or palette is given to the widget itself. Unset,
    // the widget goes on following the application's. For the font this holds with short text
    // only, as longTextMode() shows.
    QVERIFY(!widget->testAttribute(Qt::WA_SetPalette));
}

void TestMainWindow::window()
{
    const QSize size = zelvane::test::expectedClientSize("MAIN");
    QCOMPARE(window_->objectName(), QStringLiteral("MAIN"));
    QCOMPARE(window_->windowTitle(), zelvane::test::expectedCaption("MAIN"));
    QCOMPARE(window_->size(), size);
    // Equal smallest and largest sizes are what makes the window's size fixed.
    QCOMPARE(window_->minimumSize(), size);
    QCOMPARE(window_->maximumSize(), size);
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(window_->windowIcon().availableSizes().contains(QSize(32, 32)));
    QVERIFY(!window_->testAttribute(Qt::WA_SetFont));

    // No length limit: Qt's own limit of 32767 is lifted.
    auto *fileName = child<QLineEdit>("FileName");
    const QString longText(100000, QLatin1Char('n'));
    fileName->setText(longText);
    // With the limit in place, the box would keep the first 32,767 of the 100,000 characters and
    // the comparison would fail.
    QCOMPARE(fileName->text(), longText);
}

void TestMainWindow::focusAndTabOrder()
{
    auto *fileName = child<QLineEdit>("FileName");
    // Checked before a key or a click is sent: the box has the focus from the start, so the user
    // can type at once.
    QCOMPARE(QApplication::focusWidget(), fileName);
    // Sent to the window and not to the box, so the text arrives only if the focus really routes
    // it there.
    zelvane::test::typeText(window_->windowHandle(), QStringLiteral("typed"));
    QCOMPARE(fileName->text(), QStringLiteral("typed"));

    // A full round from the box through the three buttons and back to the box. It ends where it
    // began, so the backward round below starts from the same place.
    const QStringList forward{QStringLiteral("Command1"), QStringLiteral("Command2"), QStringLiteral("Command3"),
                              QStringLiteral("FileName")};
    for (const QString &expected : forward) {
        QTest::keyClick(window_->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), expected);
    }
    const QStringList backward{QStringLiteral("Command3"), QStringLiteral("Command2"), QStringLiteral("Command1"),
                               QStringLiteral("FileName")};
    for (const QString &expected : backward) {
        // Qt delivers Shift+Tab as Key_Backtab with Shift still set, not as Key_Tab.
        QTest::keyClick(window_->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), expected);
    }
}

void TestMainWindow::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The button expected to act: "OK" stands for one launch, "About" for its window opening, and
    // an empty string for neither.
    QTest::addColumn<QString>("pressed");

    const int none = Qt::NoModifier, alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
    QTest::addRow("Return in the box") << "FileName" << int(Qt::Key_Return) << none << "OK";
    QTest::addRow("keypad Enter in the box") << "FileName" << int(Qt::Key_Enter) << keypad << "OK";
    QTest::addRow("Return on OK") << "Command1" << int(Qt::Key_Return) << none << "OK";
    QTest::addRow("Space on OK") << "Command1" << int(Qt::Key_Space) << none << "OK";
    // OK is what Return presses from the box, but a button with the focus takes Return for itself.
    QTest::addRow("Return on About") << "Command3" << int(Qt::Key_Return) << none << "About";
    QTest::addRow("Alt+O in the box") << "FileName" << int(Qt::Key_O) << alt << "OK";
    QTest::addRow("Alt+O on About") << "Command3" << int(Qt::Key_O) << alt << "OK";
    QTest::addRow("Alt+A in the box") << "FileName" << int(Qt::Key_A) << alt << "About";
    QTest::addRow("Alt+A on OK") << "Command1" << int(Qt::Key_A) << alt << "About";
    // Escape must press nothing and must leave the window open too. The visibility check at the
    // end of keys() covers the second part.
    QTest::addRow("Escape in the box") << "FileName" << int(Qt::Key_Escape) << none << "";
    QTest::addRow("Escape on OK") << "Command1" << int(Qt::Key_Escape) << none << "";
    QTest::addRow("Escape on Exit") << "Command2" << int(Qt::Key_Escape) << none << "";
    QTest::addRow("Escape on About") << "Command3" << int(Qt::Key_Escape) << none << "";
}

void TestMainWindow::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, pressed);

    QString opened;
    // Closes what opens, so that no modal window still covers MAIN when the results are checked.
    // The name stays empty if none opened.
    ModalWatch watch([&opened](QWidget *modal) {
        opened = modal->objectName();
        modal->close();
    });
    typeInto(window_->findChild<QWidget *>(focus), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // An access key holds its button down, and clicks it once released
    // (100 ms later): done when no button is down.
    const auto buttons = window_->findChildren<QPushButton *>();
    ZELVANE_TRY_VERIFY_WITH_TIMEOUT(
        std::none_of(buttons.begin(), buttons.end(), [](QPushButton *b) { return b->isDown(); }), 30000);
    if (QTest::currentTestFailed())
        return;

    // Both results are checked for each row. A key meant for About that also started the encoder
    // would fail here, and one meant for OK that also opened About would fail at the next line.
    QCOMPARE(launcher_.lines.size(), std::size_t(pressed == QLatin1String("OK") ? 1 : 0));
    QCOMPARE(opened, pressed == QLatin1String("About") ? QStringLiteral("FrmAbout") : QString());
    QVERIFY(window_->isVisible());
}

void TestMainWindow::accessKeyMovesTheFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");

    QTest::addRow("Alt+A in the box") << "FileName" << int(Qt::Key_A) << "Command3";
    QTest::addRow("Alt+A on OK") << "Command1" << int(Qt::Key_A) << "Command3";
    QTest::addRow("Alt+O in the box") << "FileName" << int(Qt::Key_O) << "Command1";
    QTest::addRow("Alt+O on About") << "Command3" << int(Qt::Key_O) << "Command1";
}

// An access key gives its button the focus before it presses it, as the
// Windows dialog manager does: Alt+A, Return (About closes), Return opens
// About again, and Alt+O, Return starts the encoder twice.
void TestMainWindow::accessKeyMovesTheFocus()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, button);

    // Collects the windows opened by both presses, the access key's and that of the Return after
    // it.
    QStringList opened;
    ModalWatch first([&opened](QWidget *modal) {
        opened << modal->objectName();
        QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
    });
    typeInto(window_->findChild<QWidget *>(focus), Qt::Key(key), Qt::AltModifier);
    const auto buttons = window_->findChildren<QPushButton *>();
    const auto noneDown = [&buttons] {
        return std::none_of(buttons.begin(), buttons.end(), [](QPushButton *b) { return b->isDown(); });
    };
    // This wait has to come first. Until the delayed click, About is not open yet, so a check for
    // "no modal window" would pass too early. For Alt+O no window opens and the next wait ends at
    // once.
    ZELVANE_TRY_VERIFY_WITH_TIMEOUT(noneDown(), 30000);
    ZELVANE_TRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    // The offscreen platform activates no window when About closes; a window
    // manager gives MAIN the activation back.
    window_->activateWindow();
    // The focus widget is null until the window is active again, and the Return below is meant for
    // the button that has the focus.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto *pressed = child<QPushButton>(button.toLatin1().constData());
    // For the Alt+O rows this is the check that counts: Return in the box would press OK as well,
    // so the number of launches alone could not tell where the focus is.
    ZELVANE_TRY_COMPARE(QApplication::focusWidget(), pressed);

    ModalWatch second([&opened](QWidget *modal) {
        opened << modal->objectName();
        QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
    });
    // Sent to the window, so the focus decides who gets it. Had the focus stayed in the box after
    // Alt+A, this would start the encoder instead of opening About a second time.
    QTest::keyClick(window_->windowHandle(), Qt::Key_Return);
    ZELVANE_TRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    const bool about = button == QLatin1String("Command3");
    const QStringList expected = about ? QStringList{QStringLiteral("FrmAbout"), QStringLiteral("FrmAbout")}
                                       : QStringList();
    // The Alt+A rows give two About windows and no launch. The Alt+O rows give no window and two
    // launches.
    QCOMPARE(opened, expected);
    QCOMPARE(launcher_.lines.size(), std::size_t(about ? 0 : 2));
}

void TestMainWindow::launchesWhatIsTyped_data()
{
    QTest::addColumn<QString>("typed");
    // With nothing typed, the expected line is still "TAVIK.EXE " with its blank at the end.
    QTest::addRow("empty") << QString();
    QTest::addRow("blanks and quotes") << QStringLiteral("  \"my file\".txt ");
    QTest::addRow("non-ASCII") << QStringLiteral("Übung 日本.txt");
    // Above both Qt's own limit of 32,767 characters and the 10,000 after which the box goes into
    // its long-text mode. Neither may change what is launched.
    QTest::addRow("very long") << QString(70000, QLatin1Char('x'));
}

void TestMainWindow::launchesWhatIsTyped()
{
    QFETCH(QString, typed);
    auto *fileName = child<QLineEdit>("FileName");
    fileName->setText(typed);
    typeInto(fileName, Qt::Key_Return);
    typeInto(fileName, Qt::Key_Return);

    // Each press starts one more encoder; the text stays.
    const std::string expected = "TAVIK.EXE " + typed.toStdString();
    // Compared as whole strings: blanks at either end and quotes go to the launcher as they were
    // typed, with nothing trimmed or escaped.
    QCOMPARE(launcher_.lines, (std::vector<std::string>{expected, expected}));
    QCOMPARE(fileName->text(), typed);
}

void TestMainWindow::errorBox_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::addRow("not found") << 2 << "No such file or directory";
    // The tags must be shown as they are. A message box left to detect the format by itself would
    // take them for rich text and show bold words, hence the check for plain text below.
    QTest::addRow("negative") << -7 << "<b>not markup</b>";
}

void TestMainWindow::errorBox()
{
    QFETCH(int, number);
    QFETCH(QString, description);
    const QString text = QString::fromStdString(zelvane::test::expectedErrorText(number, description.toStdString()));

    // Set on the launcher the window already uses, so the next start fails with it. The new
    // launcher made in init() removes it again for the row after.
    launcher_.failure = LaunchFailure{number, description.toStdString()};
    auto *fileName = child<QLineEdit>("FileName");
    fileName->setText(QStringLiteral("missing.txt"));

    // The checks in the lambda run only if a box opens. This flag, tested afterwards, makes a
    // missing box a failure and not a silent pass. It is set after the type check, so another kind
    // of modal window does not count.
    bool inspected = false;
    ModalWatch watch([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        inspected = true;
        QCOMPARE(box->windowTitle(), zelvane::test::expectedCaption("ERROR"));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        // Some desktop styles put an icon on standard buttons, so its absence has to be checked on
        // the button itself.
        QVERIFY(box->button(QMessageBox::Ok)->icon().isNull());
        QCOMPARE(box->button(QMessageBox::Ok)->text(), zelvane::test::expectedCaption("ERROR", "Ok"));
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        // Read from the native window behind the box, and waited for, whereas the next line reads
        // the widget's own flags.
        ZELVANE_TRY_VERIFY(box->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        // The main window takes no input meanwhile.
        auto *about = child<QPushButton>("Command3");
        // Aimed at the middle of the About button. The button's geometry serves as window
        // coordinates as long as it lies directly on MAIN. If the click got through, About would
        // become the active modal window and the next check would fail.
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, about->geometry().center());
        QCOMPARE(QApplication::activeModalWidget(), box);
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    typeInto(fileName, Qt::Key_Return);
    // A check that fails inside the lambda returns only from the lambda, so this function has to
    // stop by itself.
    if (QTest::currentTestFailed())
        return;

    QVERIFY(inspected);
    QCOMPARE(launcher_.lines.size(), std::size_t(1));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(fileName->text(), QStringLiteral("missing.txt"));
    QVERIFY(window_->isVisible());
    // The box is gone and not merely hidden. Otherwise another one would pile up under the window
    // with each failed start.
    QCOMPARE(window_->findChildren<QMessageBox *>().size(), 0);
}

void TestMainWindow::longTextMode_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("longMode");
    // The long-text mode starts past 10,000 characters.
    QTest::addRow("9,999 characters") << 9'999 << false;
    // The two sides of the limit: 10,000 characters still count as normal and 10,001 are the first
    // that do not.
    QTest::addRow("10,000 characters") << 10'000 << false;
    QTest::addRow("10,001 characters") << 10'001 << true;
    QTest::addRow("5,000,000 characters") << 5'000'000 << true;
}

void TestMainWindow::longTextMode()
{
    // A blinking cursor repaints the box twice a second, and each repaint
    // measures the whole text: with a pasted 5 MB text that kept a core busy
    // while idle. Shaping that text (ligatures, kerning) made each repaint and
    // each change three to four times dearer again.
    QFETCH(int, length);
    QFETCH(bool, longMode);
    auto *fileName = child<QLineEdit>("FileName");
    const QFont windowFont = fileName->font();
    QStyleHints *hints = QGuiApplication::styleHints();
    // The offscreen platform does not blink: give it a desktop's setting.
    const int platform = hints->cursorFlashTime();
    // The style hints belong to the application and not to the window, so without this the changed
    // blink time would reach the tests that follow.
    auto restore = qScopeGuard([&] { hints->setCursorFlashTime(platform); });
    const int normal = 1000;
    // Set before the text becomes long: this is the value the window has to put back afterwards,
    // and 1000 can be told from the 0 of a steady cursor.
    hints->setCursorFlashTime(normal);

    fileName->setText(QString(length, QLatin1Char('a')));
    QCOMPARE(hints->cursorFlashTime(), longMode ? 0 : normal);
    QCOMPARE(bool(fileName->font().styleStrategy() & QFont::PreferNoShaping), longMode);
    // The long-text font is set on the box itself, which raises this attribute. Family and size
    // must stay the same, so that the text does not change its look in those two respects.
    QCOMPARE(fileName->testAttribute(Qt::WA_SetFont), longMode);
    QCOMPARE(fileName->font().family(), windowFont.family());
    QCOMPARE(fileName->font().pointSizeF(), windowFont.pointSizeF());

    // One character more or less crosses back, as typing does.
    if (longMode)
        QTest::keyClick(fileName, Qt::Key_Backspace);
    else
        QTest::keyClick(fileName, Qt::Key_A);
    // The key adds or removes one character. 9,999 becomes 10,000, which is still normal; 10,000
    // becomes 10,001 and enters the mode; 10,001 becomes 10,000 and leaves it; 5,000,000 loses one
    // and stays in it.
    const bool crossed = length == 10'000 || length == 10'001;
    // The mode after the key is the mode before it, inverted if the limit was crossed. For 10,001
    // that is true != true, so the normal blink time is back; for 10,000 it is false != true, so
    // the cursor is steady.
    QCOMPARE(hints->cursorFlashTime(), longMode != crossed ? 0 : normal);

    fileName->setText(QStringLiteral("notes.txt"));
    QCOMPARE(hints->cursorFlashTime(), normal);
    QVERIFY(!(fileName->font().styleStrategy() & QFont::PreferNoShaping));
    // Not just shaping turned on again but the box's own font removed, so that it follows the
    // application's font as before.
    QVERIFY(!fileName->testAttribute(Qt::WA_SetFont));
}

namespace {

// The glyphs a font draws a text with, and where: what shaping decides.
QList<QPair<quint32, QPointF>> drawnGlyphs(const QFont &font, const QString &text)
{
    // Glyph runs exist only after a line has been laid out, hence the begin, create and end steps
    // before they are read.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<QPair<quint32, QPointF>> glyphs;
    const auto runs = layout.glyphRuns();
    // One text can give several runs, for instance where a fallback font takes over, so they are
    // joined into one list for comparison.
    for (const QGlyphRun &run : runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // Both lists of a run are parallel: index i is the glyph and position i is where it goes.
        // Marks that land on one another differ in position even where the glyphs are the same.
        for (qsizetype i = 0; i < indexes.size(); ++i)
            glyphs.append({indexes.at(i), positions.at(i)});
    }
    return glyphs;
}

} // namespace

void TestMainWindow::longTextShapedWhereItsScriptNeedsIt_data()
{
    QTest::addColumn<QString>("word");
    // Letters that join, and marks stacked on one letter: drawn without
    // shaping, they come apart or land on one another.
    QTest::addRow("Arabic") << QStringLiteral("\u0639\u0631\u0628\u064A \u0645\u0644\u0641");
    QTest::addRow("Arabic with vowel marks") << QStringLiteral("\u0643\u064E\u062A\u064E\u0628\u064E");
    // The e is followed by two combining marks, one below it and one above.
    QTest::addRow("two marks on a Latin letter") << QStringLiteral("Vie\u0323\u0302t");
    QTest::addRow("two marks on a Cyrillic letter") << QStringLiteral("\u0438\u0306\u0301");
}

void TestMainWindow::longTextShapedWhereItsScriptNeedsIt()
{
    QFETCH(QString, word);
    auto *fileName = child<QLineEdit>("FileName");
    const QFont windowFont = fileName->font();
    // The box's font with nothing but shaping turned off, so that a difference in the glyphs can
    // come from nothing else.
    QFont unshaped = windowFont;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    // If the word were drawn alike with and without shaping, the comparisons below would pass
    // whichever font the box had chosen. This depends on the fonts installed.
    QVERIFY2(drawnGlyphs(unshaped, word) != drawnGlyphs(windowFont, word), "the font needs no shaping for the word");

    // Long, with the word at its end, and the word typed into a long text.
    fileName->setText(QString(20'000, QLatin1Char('a')) + QLatin1Char(' ') + word);
    // With more than 20,000 characters the box is in its long-text mode, yet it must draw the word
    // just as the window's font does.
    QCOMPARE(drawnGlyphs(fileName->font(), word), drawnGlyphs(windowFont, word));
    // Back to letters that need no shaping, so that the word arrives as an insertion into a text
    // that is already long, and the choice of font has to be made anew.
    fileName->setText(QString(20'000, QLatin1Char('a')));
    fileName->end(false);
    fileName->insert(QLatin1Char(' ') + word);
    QCOMPARE(drawnGlyphs(fileName->font(), word), drawnGlyphs(windowFont, word));
    // The cursor stays steady all the same.
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
}

void TestMainWindow::keysThatChangeNothingDoNotRepaint_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("press");
    QTest::addColumn<bool>("repaints");

    // Each repaint measures the box's whole text. Letting go of Alt and X
    // after Alt+X repainted it twice before the program could end.
    QTest::addRow("Alt pressed and let go") << int(Qt::Key_Alt) << true << false;
    // Only the release is sent, as when the press went to something else.
    QTest::addRow("x let go") << int(Qt::Key_X) << false << false;
    QTest::addRow("Shift pressed and let go") << int(Qt::Key_Shift) << true << false;
    // The counterpart that must repaint: it shows that the counter does see paints, without which
    // the rows expecting none would prove nothing. setText leaves the cursor at the end, so Left
    // has somewhere to go.
    QTest::addRow("Left, which moves the cursor") << int(Qt::Key_Left) << true << true;
}

void TestMainWindow::keysThatChangeNothingDoNotRepaint()
{
    QFETCH(int, key);
    QFETCH(bool, press);
    QFETCH(bool, repaints);

    auto *fileName = child<QLineEdit>("FileName");
    fileName->setText(QString(100'000, QLatin1Char('n')));
    int paints = 0;
    EventCounter counter(fileName, QEvent::Paint, paints);
    // Repaints are posted: sending what is pending paints what is due.
    QCoreApplication::sendPostedEvents();
    // Drops the paints due to the new text, so that only those caused by the key are left to
    // count.
    paints = 0;

    if (press)
        QTest::keyPress(fileName, Qt::Key(key));
    QTest::keyRelease(fileName, Qt::Key(key));
    QCoreApplication::sendPostedEvents();
    // Compares whether the box was repainted, not how often.
    QCOMPARE(paints > 0, repaints);
}

void TestMainWindow::exitAccessKeyClicksAtOnce()
{
    // Exit ends the process: its handler is kept from running here, and its
    // clicks counted instead.
    auto *exitButton = child<QPushButton>("Command2");
    // Must come before the key. It drops the connections whose receiver or context object is the
    // main window. An Exit handler attached to another object would still run and end the test
    // program.
    QObject::disconnect(exitButton, &QPushButton::clicked, window_.get(), nullptr);
    QSignalSpy clicks(exitButton, &QPushButton::clicked);
    auto *fileName = child<QLineEdit>("FileName");
    fileName->setText(QString(100'000, QLatin1Char('n')));
    // Paints the long text now, before the counter is attached, so that this paint is not taken
    // for one caused by the key.
    QCoreApplication::sendPostedEvents();
    int paints = 0;
    EventCounter counter(fileName, QEvent::Paint, paints);

    // Clicked while the key is handled, not after the toolkit's 100 ms of the
    // button held down; and the focus, left in the box, repaints nothing.
    typeInto(fileName, Qt::Key_X, Qt::AltModifier);
    // Checked with no wait in between: a click put off by 100 ms would still be missing here.
    QCOMPARE(clicks.count(), 1);
    QVERIFY2(!exitButton->isDown(), "Exit is held down, to be clicked later");
    // Unlike Alt+A and Alt+O, which move the focus to their button. Taking the focus from the box
    // would repaint it and so measure its whole text again.
    QCOMPARE(QApplication::focusWidget(), fileName);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(paints, 0);
    // Still one: nothing that was posted while the key was handled brings a second click.
    QCOMPARE(clicks.count(), 1);
}

// How text comes into the box.
enum class Insertion {
    CtrlV,
    ShiftInsert,
    ContextMenu,
    Drop,
    InputMethod,
    // A commit that also carries a selection of length 0 at position 0, which puts the cursor at
    // the start of the text.
    InputMethodCursorToStart,
    InputMethodReplacingTwoBefore, // its commit replaces the two characters before the cursor
    InputMethodReplacingTwoAfter,  // and the two after it
    // Through the accessibility interface of the box, with no key and no clipboard involved.
    AssistiveTool,
    SetText
};

void TestMainWindow::insertedTextEndsAtItsFirstLineBreak_data()
{
    QTest::addColumn<Insertion>("insertion");
    QTest::addColumn<QString>("before"); // "|" is the cursor, "[...]" a selection
    QTest::addColumn<QString>("inserted");
    // In the same notation: the test puts "|" into the resulting text at the cursor, so that text
    // and cursor are compared as one string.
    QTest::addColumn<QString>("after");

    // One insertion and its outcome. Only what stands before the first break is kept, and the text
    // around the insertion stays: "x\ny" into "ab|cd" gives "abx|cd". LF, CR, NEL and the two
    // Unicode separators count as breaks, while tab, vertical tab and form feed are kept as text.
    struct Row
    {
        const char *name;
        const char16_t *before, *inserted, *after;
        bool placeByCursor = false; // where the insertion is, only its end tells
    };
    // clang-format off
    const Row rows[] = {
        {"LF at the end", u"|", u"cpu.txt\n", u"cpu.txt|"},
        {"LF inside", u"|", u"line1\nline2\ttab", u"line1|"},
        {"CR", u"|", u"a\rb", u"a|"},
        {"CRLF", u"|", u"a.txt\r\nb.txt\r\n", u"a.txt|"},
        {"NEL", u"|", u"a\u0085b", u"a|"},
        {"line separator", u"|", u"a\u2028b", u"a|"},
        {"paragraph separator", u"|", u"a\u2029b", u"a|"},
        {"break first", u"ab|", u"\nzz", u"ab|"},
        {"into the middle", u"ab|cd", u"x\ny", u"abx|cd"},
        {"over a selection", u"ab[cd]ef", u"x\ry", u"abx|ef"},
        {"tabs and other controls kept", u"|", u"a\tb\u000Bc\u000Cd", u"a\tb\u000Bc\u000Cd|"},
        {"no break", u"my |.txt", u"long file", u"my long file|.txt"},
        {"before what was there", u"|notes.txt", u"dir/\nmore", u"dir/|notes.txt"},
        {"a break between repeats", u"ab|", u"b\nb", u"abb|"},
        // Only the cursor tells this from "\nbbb" inserted after the b.
        {"repeats after a break", u"a|b", u"b\nbb", u"ab|b", true},
    };
    // clang-format on
    const std::pair<const char *, Insertion> ways[] = {
        {"Ctrl+V", Insertion::CtrlV},
        {"Shift+Insert", Insertion::ShiftInsert},
        {"context menu", Insertion::ContextMenu},
        {"drop", Insertion::Drop},
        {"input method", Insertion::InputMethod},
        // An input method may move the cursor as it commits; an assistive
        // tool's insertion sets the text whole, the cursor at its end.
        {"input method, cursor to the start", Insertion::InputMethodCursorToStart},
        {"assistive tool", Insertion::AssistiveTool},
    };
    for (const auto &[way, insertion] : ways) {
        for (const Row &row : rows) {
            // A drop or an assistive tool inserts at a place, never over the
            // selection.
            if ((insertion == Insertion::Drop || insertion == Insertion::AssistiveTool)
                && std::u16string_view(row.before).find(u'[') != std::u16string_view::npos)
                continue;
            // Uncut, "b\nbb" into "a|b" gives "ab\nbbb", the same as "\nbbb" put after the b. The
            // first has to become "abb" and the second "ab". What differs is the cursor, at 5 in
            // one case and at 6 in the other, so a way that moves the cursor itself cannot be held
            // to this row.
            if (row.placeByCursor
                && (insertion == Insertion::InputMethodCursorToStart || insertion == Insertion::AssistiveTool))
                continue;
            QTest::addRow("%s, %s", way, row.name) << insertion << QString::fromUtf16(row.before)
                                                   << QString::fromUtf16(row.inserted) << QString::fromUtf16(row.after);
        }
    }
    // A commit that replaces a range (a correction): the cut text stands in
    // the range's place, not beside it.
    QTest::addRow("input method replacing before the cursor")
        << Insertion::InputMethodReplacingTwoBefore << "abc|d" << "x\ny" << "ax|d";
    // The commit removes "bc" and inserts "x\ry", of which "x" stays: "a", "x" and "d" are left,
    // with the cursor after the x.
    QTest::addRow("input method replacing after the cursor")
        << Insertion::InputMethodReplacingTwoAfter << "a|bcd" << "x\ry" << "ax|d";
    QTest::addRow("set as the text") << Insertion::SetText << "|"
                                     << "a\nb\nc"
                                     << "a|";
}

void TestMainWindow::insertedTextEndsAtItsFirstLineBreak()
{
    QFETCH(Insertion, insertion);
    QFETCH(QString, before);
    QFETCH(QString, inserted);
    QFETCH(QString, after);

    auto *fileName = child<QLineEdit>("FileName");
    QString text = before;
    // For "ab[cd]ef" the bracket is at 2 and its partner at 5, so the selection starts at 2 and is
    // 5 - 2 - 1 = 2 long. In the text without marks, "abcdef", that is "cd". The marks are removed
    // from a copy because the closing bracket is looked up in the original afterwards. A row's own
    // text therefore cannot contain these three characters.
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const qsizetype cursor = open >= 0 ? open : text.indexOf(QLatin1Char('|'));
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('|'));
    fileName->setText(text);
    if (open >= 0)
        fileName->setSelection(int(open), int(before.indexOf(QLatin1Char(']')) - open - 1));
    else
        fileName->setCursorPosition(int(cursor));
    fileName->setFocus();

    switch (insertion) {
    case Insertion::CtrlV:
    case Insertion::ShiftInsert:
    case Insertion::ContextMenu:
        QGuiApplication::clipboard()->setText(inserted);
        if (insertion == Insertion::ContextMenu) {
            // Sent straight to the box, which opens its menu in answer. The menu is then found as
            // the active popup.
            QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2), fileName->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(fileName, &request);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            const auto actions = menu->actions();
            // Only the start of the text is compared, because Qt may add the shortcut after it.
            const auto paste = std::find_if(actions.begin(), actions.end(), [](QAction *action) {
                return action->text().startsWith(QLatin1String("&Paste"));
            });
            QVERIFY(paste != actions.end());
            (*paste)->trigger();
            // Triggering an action from code does not close the menu, and an open popup would
            // still be there when the keys that follow are sent.
            menu->close();
        } else {
            QTest::keyClick(fileName, insertion == Insertion::CtrlV ? Qt::Key_V : Qt::Key_Insert,
                            insertion == Insertion::CtrlV ? Qt::ControlModifier : Qt::ShiftModifier);
        }
        break;
    case Insertion::Drop: {
        // Dropped where the cursor stands.
        QMimeData data;
        data.setText(inserted);
        // The middle of the cursor's own rectangle, so that the drop position falls on the place
        // the row has marked.
        const QPoint at = fileName->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        // Enter, move and drop in the order of a real drag. The data object is not copied into the
        // events, so it has to live until the drop has been handled.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(fileName, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(fileName, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(fileName, &drop);
        // A refused drop leaves the text as it was, which the row with the break first would take
        // for success.
        QVERIFY(drop.isAccepted());
        break;
    }
    case Insertion::InputMethod:
    case Insertion::InputMethodCursorToStart:
    case Insertion::InputMethodReplacingTwoBefore:
    case Insertion::InputMethodReplacingTwoAfter: {
        QList<QInputMethodEvent::Attribute> attributes;
        if (insertion == Insertion::InputMethodCursorToStart)
            attributes.append({QInputMethodEvent::Selection, 0, 0, {}});
        // No text in composition, just the commit. Where the commit replaces something, the two
        // numbers are the start relative to the cursor and the length: -2 and 2 take the two
        // characters before it, 0 and 2 the two after it.
        QInputMethodEvent commit(QString(), attributes);
        if (insertion == Insertion::InputMethodReplacingTwoBefore)
            commit.setCommitString(inserted, -2, 2);
        else if (insertion == Insertion::InputMethodReplacingTwoAfter)
            commit.setCommitString(inserted, 0, 2);
        else
            commit.setCommitString(inserted);
        QApplication::sendEvent(fileName, &commit);
        break;
    }
    case Insertion::AssistiveTool: {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(fileName);
        QVERIFY(accessible && accessible->editableTextInterface());
        // The place is passed explicitly, since such a tool does not insert at the cursor by
        // itself.
        accessible->editableTextInterface()->insertText(fileName->cursorPosition(), inserted);
        break;
    }
    case Insertion::SetText:
        fileName->setText(inserted);
        break;
    }

    // Where the cursor ends is the input method's or the tool's to say.
    if (insertion == Insertion::InputMethodCursorToStart || insertion == Insertion::AssistiveTool)
        QCOMPARE(fileName->text(), QString(after).remove(QLatin1Char('|')));
    else
        QCOMPARE(fileName->text().insert(fileName->cursorPosition(), QLatin1Char('|')), after);

    // Undo takes the insertion back, as it does one with no line break, and
    // Redo brings it again. (Text set whole, the toolkit's undo starts anew.)
    const QString cut = fileName->text();
    // When nothing was left to insert, as with the break first, the text is unchanged and no undo
    // step is required. Setting the text whole starts the history anew, which leaves nothing to
    // take back.
    if (insertion != Insertion::SetText && insertion != Insertion::AssistiveTool && cut != text) {
        QVERIFY(fileName->isUndoAvailable());
        fileName->undo();
        // A single undo must lead back to the text from before the insertion, including a
        // selection that was typed over: "abx" and "ef" become "abcdef" again.
        QCOMPARE(fileName->text(), text);
        fileName->redo();
        QCOMPARE(fileName->text(), cut);
    }

    // Enter still presses OK, with the one line.
    QTest::keyClick(fileName, Qt::Key_Return);
    // The launched line is the cut text, and there is exactly one: neither the insertion nor the
    // break in it may have pressed OK by itself.
    QCOMPARE(launcher_.lines, (std::vector<std::string>{"TAVIK.EXE " + fileName->text().toStdString()}));
}

void TestMainWindow::cutPasteIsOneUndoStep()
{
    // Between what was typed before it and what is typed after, as any paste.
    auto *fileName = child<QLineEdit>("FileName");
    fileName->setFocus();
    // Typed as keys and not set, so that it becomes part of the undo history the paste has to stay
    // apart from.
    QTest::keyClicks(fileName, QStringLiteral("my "));
    QGuiApplication::clipboard()->setText(QStringLiteral("notes.txt\nmore.txt"));
    QTest::keyClick(fileName, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(fileName, QStringLiteral("x"));
    QCOMPARE(fileName->text(), QStringLiteral("my notes.txtx"));

    // The first undo takes back the x alone. The second takes back the whole paste and stops at
    // "my ". If cutting were a step of its own, the uncut text or a part of the paste would show
    // up in between.
    QTest::keyClick(fileName, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fileName->text(), QStringLiteral("my notes.txt"));
    QTest::keyClick(fileName, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fileName->text(), QStringLiteral("my "));
    // Redo must bring back the cut text and not the two lines that were on the clipboard.
    fileName->redo();
    QCOMPARE(fileName->text(), QStringLiteral("my notes.txt"));
}

// Creates the QApplication before the test object and its windows, which widgets need, and then
// runs the slots.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
