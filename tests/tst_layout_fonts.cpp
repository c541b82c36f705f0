// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Both windows at the fonts users set: exact at the font the layout was drawn
// for; grown by one factor, never shrunk, where a font needs more room; and at
// every font each caption, label and the typed text whole in its control, no
// control over another, the size fixed. Checked from the toolkit's own
// metrics, against the sizes at the reference font in tests/expected_layouts.txt.

#include "about_window.h"
#include "main_window.h"
#include "window_support.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QtTest>

#include <memory>

using zelvane::test::FakeLauncher;

namespace {

enum class Which { Main, About };

// The room a control's style gives its text and where the text is, both in
// the control's coordinates.
struct TextPlace
{
    QRect room;
    QRect text;
};

TextPlace textPlace(QWidget *widget)
{
    QStyle *style = widget->style();
    const QFontMetrics metrics(widget->font());
    const auto centred = [](const QRect &room, QSize extent) {
        return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, extent, room);
    };
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.features = button->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
        const QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return {room, centred(room, metrics.size(Qt::TextShowMnemonic, button->text()))};
    }
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // The style draws the caption from the top of the rectangle it gives it.
        const QRect caption = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        return {caption, QRect(caption.left(), caption.top(), caption.width(), metrics.height())};
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // Inside the frame, the line the box draws its text on: from where its
        // cursor starts, once painted, the font's line.
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        const QRect inside = edit->rect().adjusted(frame, frame, -frame, -frame);
        const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return {inside, QRect(inside.left(), cursor.top(), inside.width(), metrics.height())};
    }
    auto *label = qobject_cast<QLabel *>(widget);
    const QRect room = label->contentsRect();
    return {room, QRect(room.topLeft(), metrics.size(0, label->text()))};
}

QString shown(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestLayoutFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void layout_data();
    void layout();

private:
    QFont systemFont_;
};

void TestLayoutFonts::initTestCase()
{
    systemFont_ = QApplication::font();
}

void TestLayoutFonts::cleanup()
{
    QApplication::setFont(systemFont_);
}

void TestLayoutFonts::layout_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("package");
    QTest::addColumn<Which>("which");

    const struct
    {
        const char *name;
        const char *family;
        double points;
        const char *package;
    } fonts[] = {
        {"reference DejaVu Sans 9", "DejaVu Sans", 9, "fonts-dejavu-core"},
        {"DejaVu Sans 10", "DejaVu Sans", 10, "fonts-dejavu-core"},
        {"DejaVu Sans 12", "DejaVu Sans", 12, "fonts-dejavu-core"},
        {"DejaVu Sans 14", "DejaVu Sans", 14, "fonts-dejavu-core"},
        {"CJK WenQuanYi Micro Hei 9", "WenQuanYi Micro Hei", 9, "fonts-wqy-microhei"},
        {"CJK WenQuanYi Micro Hei 12", "WenQuanYi Micro Hei", 12, "fonts-wqy-microhei"},
    };
    for (const auto &font : fonts) {
        for (const Which which : {Which::Main, Which::About}) {
            QTest::addRow("%s, %s", font.name, which == Which::Main ? "MAIN" : "FrmAbout")
                << QString::fromLatin1(font.family) << font.points << QString::fromLatin1(font.package) << which;
        }
    }
}

void TestLayoutFonts::layout()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(QString, package);
    QFETCH(Which, which);

    QFont font(family);
    font.setPointSizeF(points);
    if (QFontInfo(font).family() != family) {
        const QString why = family + QStringLiteral(" is not installed (Debian package ") + package
            + QStringLiteral(")");
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    QApplication::setFont(font);
    const bool reference = family == QLatin1String("DejaVu Sans") && points == 9;

    FakeLauncher launcher;
    std::unique_ptr<QWidget> window;
    if (which == Which::Main)
        window = std::make_unique<MAIN>(launcher);
    else
        window = std::make_unique<FrmAbout>(nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The windows at the reference font, DejaVu Sans 9 at 96 dpi; a label's
    // width is its text's.
    const char *windowName = which == Which::Main ? "MAIN" : "FrmAbout";
    const QSize referenceSize = zelvane::test::expectedClientSize(windowName);
    const auto expected = zelvane::test::expectedControls(windowName);

    // The size: exact at the reference, else grown, by one factor, and fixed.
    const QSize size = window->size();
    QCOMPARE(window->minimumSize(), size);
    QCOMPARE(window->maximumSize(), size);
    if (reference)
        QCOMPARE(size, referenceSize);
    QVERIFY2(size.width() >= referenceSize.width() && size.height() >= referenceSize.height(),
             qPrintable(QStringLiteral("shrunk to %1x%2").arg(size.width()).arg(size.height())));
    const double factor = double(size.width()) / referenceSize.width();
    QVERIFY2(qAbs(size.height() - referenceSize.height() * factor) <= 1,
             qPrintable(QStringLiteral("%1x%2 is not %3x%4 grown by %5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(referenceSize.width())
                            .arg(referenceSize.height())
                            .arg(factor)));

    const auto inWindow = [&](QWidget *widget) {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    };
    QList<QWidget *> controls;
    for (const auto &e : expected) {
        const QString name = QString::fromStdString(e.name);
        const QRect at = zelvane::test::expectedRect(e);
        auto *control = window->findChild<QWidget *>(name);
        QVERIFY2(control, e.name.c_str());
        controls << control;
        const QRect place = control->geometry();
        // Every place and size grown by the window's factor (a label's width
        // is its text's).
        const auto near = [factor](int got, int want) { return qAbs(got - want * factor) <= 1.0; };
        const bool placed = near(place.x(), at.x()) && near(place.y(), at.y())
            && (at.width() == 0 || (near(place.width(), at.width()) && near(place.height(), at.height())));
        QVERIFY2(placed,
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, not at its reference place grown by %6")
                                .arg(name)
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())
                                .arg(factor)));
        if (reference && at.width())
            QCOMPARE(place, at);

        // Its text whole, inside the control and the window.
        if (!qobject_cast<QPushButton *>(control) && !qobject_cast<QGroupBox *>(control)
            && !qobject_cast<QLineEdit *>(control)
            && !(qobject_cast<QLabel *>(control) && name != QLatin1String("Picture1")))
            continue;
        const TextPlace text = textPlace(control);
        QVERIFY2(text.room.contains(text.text) && control->rect().contains(text.room),
                 qPrintable(QStringLiteral("%1's text at %2, its room %3, the control %4")
                                .arg(name, shown(text.text), shown(text.room), shown(control->rect()))));
        QVERIFY2(window->rect().contains(inWindow(control)),
                 qPrintable(name + QStringLiteral(" runs out of the window")));
    }

    // No control over another: the frame holds the text box, below its caption.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget *a = controls[i], *b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            QVERIFY2(
                !inWindow(a).intersects(inWindow(b)),
                qPrintable(a->objectName() + QStringLiteral(" and ") + b->objectName() + QStringLiteral(" overlap")));
        }
    }
    if (auto *frame = window->findChild<QGroupBox *>(QStringLiteral("Frame1"))) {
        auto *edit = window->findChild<QLineEdit *>(QStringLiteral("FileName"));
        QCOMPARE(edit->parentWidget(), frame);
        const QRect caption = textPlace(frame).text;
        QVERIFY2(caption.bottom() < edit->geometry().top(),
                 qPrintable(QStringLiteral("the frame's caption ends at %1, the text box starts at %2")
                                .arg(caption.bottom())
                                .arg(edit->geometry().top())));
        QVERIFY(frame->rect().contains(edit->geometry()));

        // A typed name with an underscore and descenders: its whole line in the box.
        edit->setText(QStringLiteral("my_file.txt, Typography"));
        edit->repaint();
        const TextPlace typed = textPlace(edit);
        QVERIFY2(typed.room.contains(typed.text),
                 qPrintable(QStringLiteral("the typed line %1 runs out of the box's inside %2")
                                .arg(shown(typed.text), shown(typed.room))));
    }
}

QTEST_MAIN(TestLayoutFonts)
#include "tst_layout_fonts.moc"
