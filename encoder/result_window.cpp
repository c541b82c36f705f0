// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "result_window.h"

#include "icon_qt.h"
#include "report.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tavik {

namespace {

// Below this size the work is done before a progress bar could be read.
constexpr std::uint64_t progressThreshold = 8u << 20;

} // namespace

// Builds the widgets and connections only; the work waits for start(). The widgets are children of
// the dialog, which deletes them.
ResultWindow::ResultWindow(const std::string &fileName, QWidget *parent)
    : QDialog(parent)
    , fileName_(fileName)
{
    setObjectName(QStringLiteral("ResultWindow"));
    // Titles show the last path component, while fileName_ keeps the whole path for encodeFile().
    const QString shownName = QFileInfo(QString::fromStdString(fileName)).fileName();
    setWindowTitle(QStringLiteral("TAVIK.EXE - ") + shownName);
    setWindowIcon(zelvane::programWindowIcon());

    heading_ = new QLabel(QStringLiteral("Encoding %1 ...").arg(shownName), this);
    heading_->setObjectName(QStringLiteral("heading"));
    // Plain text, or a file name containing tags could be drawn as rich text.
    heading_->setTextFormat(Qt::PlainText);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progress"));
    // Thousandths rather than bytes, as the bar takes int and a file's size may not fit.
    progressBar_->setRange(0, 1000);
    progressBar_->setAccessibleName(QStringLiteral("Progress"));
    progressBar_->hide();

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    morse_ = new QPlainTextEdit(this);
    morse_->setObjectName(QStringLiteral("morse"));
    morse_->setReadOnly(true);
    morse_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    morse_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    morse_->setAccessibleName(QStringLiteral("Start of the Morse text"));
    morse_->setTabChangesFocus(true);
    morse_->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close_ = buttons->button(QDialogButtonBox::Close);
    close_->setObjectName(QStringLiteral("close"));
    close_->setDefault(true);
    close_->setIcon(QIcon());
    // The Close button has the reject role, so it leads through reject() to the finished signal
    // handled below.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(progressBar_);
    layout->addWidget(summary_);
    layout->addWidget(morse_, 1);
    layout->addWidget(buttons);
    resize(520, 160);

    timer_ = new QTimer(this);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &ResultWindow::poll);
    // Closing the window while it works cancels the work.
    connect(this, &QDialog::finished, this, [this] {
        progress_.cancel = true;
        QCoreApplication::quit();
    });
}

// The thread uses this object's members, so it must end before they go. It is no longer joinable
// if poll() has joined it, and destroying a joinable std::thread would terminate the program.
ResultWindow::~ResultWindow()
{
    progress_.cancel = true;
    if (worker_.joinable())
        worker_.join();
}

// To be called once: assigning to worker_ while it still holds a running thread would terminate
// the program.
void ResultWindow::start()
{
    show();
    raise();
    activateWindow();
    worker_ = std::thread([this] {
        result_ = encodeFile(fileName_, &progress_);
        // Set last: poll() reads result_ only after it sees this flag, so it finds the result
        // complete.
        finished_ = true;
    });
    timer_->start();
}

// Runs on the window's thread from timer_, so the worker never touches a widget.
void ResultWindow::poll()
{
    if (finished_) {
        timer_->stop();
        worker_.join();
        // Stays false when the window is closed early, so succeeded() then reports failure.
        done_ = true;
        showResult();
        return;
    }
    const std::uint64_t total = progress_.bytesTotal;
    // The threshold also keeps a total of 0 away from the division below.
    if (total >= progressThreshold) {
        progressBar_->show();
        // Multiplied before dividing: 4 MiB of 16 MiB gives 250, where dividing first would give
        // 0.
        progressBar_->setValue(static_cast<int>(progress_.bytesRead * 1000 / total));
    }
}

void ResultWindow::showResult()
{
    progressBar_->hide();
    const QString shownName = QFileInfo(QString::fromStdString(fileName_)).fileName();
    if (!result_.ok) {
        heading_->setText(QStringLiteral("Could not encode %1").arg(shownName));
        summary_->setText(QString::fromStdString(result_.error));
        return;
    }
    heading_->setText(QStringLiteral("Encoded %1").arg(shownName));
    // formatSummary() ends with a newline, which would leave a blank line in the label.
    summary_->setText(QString::fromStdString(formatSummary(result_)).trimmed());
    if (!result_.preview.empty()) {
        morse_->setPlainText(QString::fromStdString(formatPreview(result_.preview, 40, 2000)));
        morse_->show();
        // Makes room for the Morse text without shrinking a window already taller: 160 becomes
        // 320, 500 stays.
        resize(width(), std::max(height(), 320));
    }
    close_->setFocus();
}

} // namespace tavik
