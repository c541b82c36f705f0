// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "one_line_box.h"

#include "one_line.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QValidator>

#include <algorithm>

namespace zelvane {

namespace {

std::u16string_view view(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Where the first line break in `text` is, or -1.
qsizetype firstLineBreak(const QString &text)
{
    const std::u16string_view chars = view(text);
    const auto found = std::find_if(chars.begin(), chars.end(), one_line::isLineBreak<char16_t>);
    return found == chars.end() ? -1 : found - chars.begin();
}

// Keeps the box to one line, whatever inserts the text: the toolkit lets
// every way in (keys, the context menu, the selection's middle click, a drop,
// an input method, an assistive tool's editable-text interface) through its
// validator, which may rewrite what it is given. It is given the text after
// the change only, with the cursor where the change left it, so the text
// before is kept here to tell what was inserted.
class OneLine final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        using one_line::insertedLineBreakCut;
        const auto cut = insertedLineBreakCut(view(before_), view(input), static_cast<std::size_t>(pos));
        if (cut.from != cut.to) {
            input.remove(static_cast<qsizetype>(cut.from), static_cast<qsizetype>(cut.to - cut.from));
            const auto cursor = static_cast<std::size_t>(pos);
            if (cursor >= cut.to)
                pos = static_cast<int>(cursor - (cut.to - cut.from));
            else if (cursor > cut.from)
                pos = static_cast<int>(cut.from);
        }
        before_ = input;
        return Acceptable; // anything else keeps Enter from pressing OK
    }

private:
    mutable QString before_; // the box's text, as last accepted
};

// The toolkit's undo history takes a paste as a step of its own, marked at
// both ends by a move of the cursor: the same, without one.
void endUndoStep(QLineEdit *box)
{
    const int cursor = box->cursorPosition();
    if (box->text().isEmpty() || box->hasSelectedText())
        return;
    box->setCursorPosition(cursor > 0 ? cursor - 1 : cursor + 1);
    box->setCursorPosition(cursor);
}

// A paste, as the toolkit pastes, of the text cut at its first line break.
void pasteOneLine(QLineEdit *box, QClipboard::Mode mode)
{
    QString text = QGuiApplication::clipboard()->text(mode);
    if (text.isEmpty() && !box->hasSelectedText())
        return;
    if (const qsizetype lineBreak = firstLineBreak(text); lineBreak >= 0)
        text.truncate(lineBreak);
    endUndoStep(box);
    box->insert(text);
    endUndoStep(box);
}

// The validator alone would keep the box to one line, but by setting the text
// anew, which empties the undo history. What inserts text that holds a line
// break is given the text cut instead, before the toolkit sees it: a paste
// from the clipboard or the selection (keys, the middle button, the context
// menu), a drop, an input method. Each paste is made here: the clipboard's
// text is read once (a long one comes over the window system each time).
class Insertions final : public QObject
{
public:
    explicit Insertions(QLineEdit *box)
        : QObject(box)
        , box_(box)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == box_ && !box_->isReadOnly()) {
            switch (event->type()) {
            case QEvent::KeyPress:
                return keyPress(static_cast<QKeyEvent *>(event));
            case QEvent::MouseButtonRelease:
                return mouseRelease(static_cast<QMouseEvent *>(event));
            case QEvent::ContextMenu:
                return contextMenu(static_cast<QContextMenuEvent *>(event));
            case QEvent::Drop:
                return drop(static_cast<QDropEvent *>(event));
            case QEvent::InputMethod:
                return inputMethod(static_cast<QInputMethodEvent *>(event));
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool keyPress(QKeyEvent *event)
    {
        if (!event->matches(QKeySequence::Paste))
            return false;
        // As the toolkit reads it: Ctrl+Shift+Insert pastes the selection.
        const bool selection = event->key() == Qt::Key_Insert
            && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)
            && QGuiApplication::clipboard()->supportsSelection();
        pasteOneLine(box_, selection ? QClipboard::Selection : QClipboard::Clipboard);
        return true;
    }

    bool mouseRelease(QMouseEvent *event)
    {
        if (event->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        box_->deselect();
        pasteOneLine(box_, QClipboard::Selection);
        return true;
    }

    // The standard menu's Paste: named so from Qt 6.5; before, known by its
    // caption, which the toolkit writes as here (translated, if at all, alike).
    static QAction *pasteAction(QMenu *menu)
    {
        const auto actions = menu->actions();
        for (QAction *action : actions) {
            if (action->objectName() == QLatin1String("edit-paste")
                || action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))
                return action;
        }
        return nullptr;
    }

    bool contextMenu(QContextMenuEvent *event)
    {
        QMenu *menu = box_->createStandardContextMenu();
        if (QAction *paste = pasteAction(menu)) {
            QObject::disconnect(paste, &QAction::triggered, box_, nullptr);
            QObject::connect(paste, &QAction::triggered, box_,
                             [box = box_] { pasteOneLine(box, QClipboard::Clipboard); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        return true;
    }

    bool drop(QDropEvent *event)
    {
        const QString text = event->mimeData()->text();
        const qsizetype lineBreak = firstLineBreak(text);
        if (lineBreak < 0)
            return false;
        QMimeData cutData;
        cutData.setText(text.left(lineBreak));
        QDropEvent cut(event->position(), event->possibleActions(), &cutData, event->buttons(), event->modifiers());
        cut.setDropAction(event->dropAction());
        QCoreApplication::sendEvent(box_, &cut);
        event->setDropAction(cut.dropAction());
        event->setAccepted(cut.isAccepted());
        return true;
    }

    bool inputMethod(QInputMethodEvent *event)
    {
        const QString text = event->commitString();
        const qsizetype lineBreak = firstLineBreak(text);
        if (lineBreak < 0)
            return false;
        // The cursor the input method asks for is counted in the text with
        // all it committed: move what lay after the part cut away.
        const int start = std::max(
            0, (box_->hasSelectedText() ? box_->selectionStart() : box_->cursorPosition()) + event->replacementStart());
        const auto place = [&](int at) {
            const int cutFrom = start + int(lineBreak);
            return at <= cutFrom ? at : std::max(cutFrom, at - int(text.size() - lineBreak));
        };
        QList<QInputMethodEvent::Attribute> attributes = event->attributes();
        for (QInputMethodEvent::Attribute &attribute : attributes) {
            if (attribute.type == QInputMethodEvent::Selection) {
                const int from = place(attribute.start), to = place(attribute.start + attribute.length);
                attribute.start = from;
                attribute.length = to - from;
            }
        }
        QInputMethodEvent cut(event->preeditString(), attributes);
        cut.setCommitString(text.left(lineBreak), event->replacementStart(), event->replacementLength());
        QCoreApplication::sendEvent(box_, &cut);
        event->setAccepted(cut.isAccepted());
        return true;
    }

    QLineEdit *box_;
};

} // namespace

void keepToOneLine(QLineEdit *box)
{
    box->setValidator(new OneLine(box));
    box->installEventFilter(new Insertions(box));
}

} // namespace zelvane
