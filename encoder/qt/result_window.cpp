// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "result_window.h"

#include "icon_qt.h"
#include "report.h"
#include "result_window_description.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace tavik {

namespace {

namespace described = description;
using described::Heading;
using described::Id;

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString pattern(Heading heading)
{
    return text(described::headingPattern(heading));
}

// Names a part as its description does.
template<typename Widget>
Widget *named(Widget *widget, Id id)
{
    const described::Part &part = described::part(id);
    widget->setObjectName(text(part.name));
    if (!part.accessibleName.empty())
        widget->setAccessibleName(text(part.accessibleName));
    return widget;
}

// Below this size the work is done before a progress bar could be read.
constexpr std::uint64_t progressThreshold = 8u << 20;

// The name's last component, as it may be shown.
QString shownBaseName(const std::string &fileName)
{
    const std::size_t slash = fileName.rfind('/');
    return QString::fromStdString(shownName(slash == std::string::npos ? fileName : fileName.substr(slash + 1)));
}

// Work that takes longer than this shows the window before its result.
constexpr int appearAfterMs = 200;

// Screen readers read the loose labels of a window as it comes up, in place
// of its description; the heading is exposed as a heading, and its text is
// read as part of the window's description.
class HeadingAccessible final : public QAccessibleWidget
{
public:
    explicit HeadingAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::Heading)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// The window says how the work went, as a message box does, and is exposed
// as one: an alert, which screen readers read out as it comes up, title and
// description once (a dialog's description some read twice).
QAccessibleInterface *resultWindowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(ResultWindow::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    if (className == QLatin1String("QLabel") && object->objectName() == QLatin1String("heading")
        && qobject_cast<ResultWindow *>(object->parent()))
        return new HeadingAccessible(static_cast<QLabel *>(object));
    return nullptr;
}

// The summary wraps anywhere if it must, so that a long path stays in the
// window; it looks like a label, and its text can be selected.
QTextEdit *makeSummary(QWidget *parent)
{
    auto *summary = new QTextEdit(parent);
    named(summary, Id::Summary);
    summary->setReadOnly(true);
    summary->setAcceptRichText(false);
    summary->setFrameShape(QFrame::NoFrame);
    summary->setLineWrapMode(QTextEdit::WidgetWidth);
    summary->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    summary->viewport()->setAutoFillBackground(false);
    summary->document()->setDocumentMargin(0);
    summary->setTabChangesFocus(true);
    summary->setFixedHeight(0);
    return summary;
}

QPlainTextEdit *makeMorse(QWidget *parent)
{
    auto *morse = new QPlainTextEdit(parent);
    named(morse, Id::Morse);
    morse->setReadOnly(true);
    morse->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    morse->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    morse->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    morse->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    morse->setTabChangesFocus(true);
    morse->hide();
    return morse;
}

// A font's dialog base units, as the Windows dialog manager takes them.
described::DialogBase dialogBase(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int sample = metrics.horizontalAdvance(text(described::averageLetterSample));
    const int letters = static_cast<int>(described::averageLetterSample.size());
    return {(sample + letters / 2) / letters, metrics.height()};
}

} // namespace

ResultWindow::ResultWindow(const std::string &fileName, QWidget *parent)
    : QDialog(parent)
    , fileName_(fileName)
    , endWhileWorking_([] {
        removeTemporaryNow();
        std::fflush(nullptr);
        std::_Exit(1);
    })
{
    // The work begins at once: a small file's result is there before the
    // window is built, and comes with the event loop's first turn.
    const auto work = [this] {
        result_ = encodeFile(fileName_, &progress_);
        finished_ = true;
        // Delivered on the window's thread; dropped if the window is gone.
        QMetaObject::invokeMethod(this, &ResultWindow::finish, Qt::QueuedConnection);
    };
    try {
        worker_ = std::jthread(work);
    } catch (const std::system_error &) {
        // No thread to be had (the user's process limit, a cgroup's
        // pids.max): the work is done here, and the window shows its result.
        work();
    }

    static const bool accessibleFactoryInstalled = [] {
        QAccessible::installFactory(resultWindowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleFactoryInstalled);

    setObjectName(text(described::className));
    setWindowTitle(displayedName().isEmpty()
                       ? text(described::title)
                       : text(described::title) + text(described::titleSeparator) + displayedName());
    setWindowIcon(zelvane::programWindowIcon());
    buildControls();
    buildTimers();
    connect(this, &QDialog::finished, this, [this] {
        stopWork();
        QCoreApplication::quit();
    });
}

// Closed while it works, the program ends at once where the work waits on its
// input: that may be for ever (a pipe nobody writes), and cancelling is only
// seen between reads. Anything else the work does ends soon, with the cancel
// seen before its next read or with the output in place: it is waited for, so
// that an output put in place just as the window closes is reported as made.
void ResultWindow::stopWork()
{
    progress_.cancel = true;
    if (done_)
        return;
    if (!finished_ && worker_.joinable() && progress_.reading.exchange(false)) {
        endWhileWorking_();
        return;
    }
    if (worker_.joinable())
        worker_.join();
    done_ = true;
}

void ResultWindow::buildControls()
{
    // The heading elides a long name in the middle and never widens the
    // window; the tooltip holds the whole name when the heading does not.
    heading_ = new QLabel(this);
    named(heading_, Id::Heading);
    heading_->setTextFormat(Qt::PlainText);
    heading_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);

    progressBar_ = new QProgressBar(this);
    named(progressBar_, Id::Progress);
    progressBar_->setRange(0, 1000);
    progressBar_->hide();

    summary_ = makeSummary(this);
    connect(summary_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ResultWindow::fitSummary);
    morse_ = makeMorse(this);

    // Added by its text: a standard button would look up an icon in the
    // icon theme first (a tenth of the time to the window), only to drop it.
    auto *buttons = new QDialogButtonBox(this);
    close_ = named(buttons->addButton(text(described::part(Id::Close).caption), QDialogButtonBox::RejectRole),
                   Id::Close);
    close_->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The description's layout, in the window font's dialog units.
    const described::Layout &d = described::layout;
    const described::DialogBase base = dialogBase(font());
    const int marginAcross = described::across(d.margin, base), marginDown = described::down(d.margin, base);
    heading_->setFixedHeight(described::down(d.headingHeight, base));
    progressBar_->setFixedHeight(described::down(d.progressHeight, base));
    morse_->setMinimumHeight(described::down(d.morseHeight, base));
    close_->setFixedSize(described::across(d.closeWidth, base), described::down(d.closeHeight, base));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(marginAcross, marginDown, marginAcross, marginDown);
    layout->setSpacing(described::down(d.spacing, base));
    layout->addWidget(heading_);
    layout->addWidget(progressBar_);
    layout->addWidget(summary_);
    layout->addWidget(morse_, 1);
    layout->addWidget(buttons);
    resize(described::across(d.width, base), 0);
}

// The result is signalled when it is there; the progress is looked at while
// the work runs.
void ResultWindow::buildTimers()
{
    timer_ = new QTimer(this);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &ResultWindow::poll);
    appearTimer_ = new QTimer(this);
    appearTimer_->setObjectName(QStringLiteral("appear"));
    appearTimer_->setSingleShot(true);
    appearTimer_->setInterval(appearAfterMs);
    connect(appearTimer_, &QTimer::timeout, this, [this] {
        if (!isVisible())
            appear();
    });
}

ResultWindow::~ResultWindow()
{
    // The event loop can also end while the work runs: Qt 6.11 ends it when
    // the X connection breaks, where older Qt ended the process. The work
    // ends as closing the window ends it.
    stopWork();
}

void ResultWindow::start()
{
    describe(pattern(Heading::Encoding).arg(displayedName()), QString());
    setHeading(pattern(Heading::Encoding));
    timer_->start();
    appearTimer_->start();
}

void ResultWindow::finish()
{
    if (done_)
        return; // closed meanwhile: the result was taken then
    timer_->stop();
    appearTimer_->stop();
    if (worker_.joinable())
        worker_.join();
    done_ = true;
    showResult();
}

// Shown with its result, the window is read out whole as it comes up, and
// does not change in front of the user. Shown before it, it is read out with
// its heading, and a screen reader reads the change of its description when
// the result comes.
void ResultWindow::appear()
{
    close_->setFocus();
    show();
    raise();
    activateWindow();
}

void ResultWindow::poll()
{
    if (finished_)
        return; // finish() is on its way
    const std::uint64_t total = progress_.bytesTotal;
    if (total >= progressThreshold) {
        progressBar_->show();
        progressBar_->setValue(static_cast<int>(progress_.bytesRead * 1000 / total));
    } else if (total == 0) {
        // A pipe, which may never end: a busy bar and the amount
        // read show that it runs, and that it may be closed.
        progressBar_->setRange(0, 0);
        progressBar_->show();
        const QString read = QString::fromStdString(formatAmountRead(progress_.bytesRead));
        if (summary_->toPlainText() != read)
            summary_->setPlainText(read);
    }
    if (!isVisible() && progressBar_->isVisibleTo(this))
        appear();
}

QString ResultWindow::displayedName() const
{
    return shownBaseName(fileName_);
}

void ResultWindow::setHeading(const QString &format)
{
    const QString name = displayedName();
    const QFontMetrics metrics(heading_->font());
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right() - metrics.horizontalAdvance(format.arg(QString()));
    const QString shown = metrics.elidedText(name, Qt::ElideMiddle, std::max(room, 0));
    heading_->setText(format.arg(shown));
    // Qt hands the tooltip to screen readers as the label's description: one
    // that repeated the name shown would be read out twice.
    const QString whole = QString::fromStdString(shownName(fileName_));
    heading_->setToolTip(shown == whole ? QString() : whole);
}

// Set before the parts change: screen readers take the focus to a text that
// changes, and would not read a change of the window's description then.
void ResultWindow::describe(const QString &heading, const QString &summary)
{
    setAccessibleDescription(summary.isEmpty() ? heading : heading + QLatin1Char('\n') + summary);
}

void ResultWindow::fitSummary()
{
    const QFontMetrics metrics(summary_->font());
    const int content = static_cast<int>(summary_->document()->size().height() + 0.5);
    const int height = std::min(content, metrics.lineSpacing() * described::layout.summaryMaxLines);
    summary_->setFixedHeight(height + 2 * summary_->frameWidth());
    summary_->setVerticalScrollBarPolicy(content > height ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ResultWindow::keepOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QSize decoration = frame.size() - size();
    resize(std::min(width(), available.width() - decoration.width()),
           std::min(height(), available.height() - decoration.height()));
    // A window not shown yet is placed whole by the window manager.
    if (!isVisible())
        return;
    QRect placed = frameGeometry();
    placed.moveRight(std::min(placed.right(), available.right()));
    placed.moveBottom(std::min(placed.bottom(), available.bottom()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    if (placed.topLeft() != frame.topLeft())
        move(placed.topLeft());
}

void ResultWindow::showResult()
{
    progressBar_->hide();
    if (!result_.ok) {
        if (fileName_.empty()) {
            const QString heading = pattern(Heading::NoFileName);
            const QString summary = QString::fromUtf8(usageText).trimmed();
            describe(heading, summary);
            heading_->setText(heading);
            summary_->setPlainText(summary);
        } else {
            const QString summary = QString::fromStdString(result_.error);
            describe(pattern(Heading::Failed).arg(displayedName()), summary);
            setHeading(pattern(Heading::Failed));
            summary_->setPlainText(summary);
        }
    } else {
        const QString summary = QString::fromStdString(formatSummary(result_)).trimmed();
        describe(pattern(Heading::Encoded).arg(displayedName()), summary);
        setHeading(pattern(Heading::Encoded));
        summary_->setPlainText(summary);
        if (!result_.preview.empty()) {
            morse_->setPlainText(QString::fromStdString(formatPreview(result_.preview, 40, 2000)));
            morse_->show();
            resize(width(), std::max(height(), minimumSizeHint().height()));
        }
    }
    fitSummary();
    keepOnScreen();
    // Moving the focus now would cut a screen reader short as it reads the
    // result: Close has had it since the window came up.
    if (!isVisible())
        appear();
}

} // namespace tavik
