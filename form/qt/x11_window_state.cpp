// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "x11_window_state.h"

#include <QWidget>

#include "x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zelvane {

namespace {

struct Atoms
{
    xcb_atom_t state, maximisedHorizontally, maximisedVertically, fullScreen, skipTaskbar, skipPager, above, below,
        modal, motifHints;
};

const Atoms &atoms(xcb_connection_t *connection)
{
    static const Atoms known = [connection] {
        constexpr std::array names = {"_NET_WM_STATE",
                                      "_NET_WM_STATE_MAXIMIZED_HORZ",
                                      "_NET_WM_STATE_MAXIMIZED_VERT",
                                      "_NET_WM_STATE_FULLSCREEN",
                                      "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_WM_STATE_SKIP_PAGER",
                                      "_NET_WM_STATE_ABOVE",
                                      "_NET_WM_STATE_BELOW",
                                      "_NET_WM_STATE_MODAL",
                                      "_MOTIF_WM_HINTS"};
        std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
        for (std::size_t i = 0; i < names.size(); ++i)
            cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
        std::array<xcb_atom_t, names.size()> found{};
        for (std::size_t i = 0; i < names.size(); ++i) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            found[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
            std::free(reply);
        }
        return Atoms{found[0], found[1], found[2], found[3], found[4],
                     found[5], found[6], found[7], found[8], found[9]};
    }();
    return known;
}

std::vector<xcb_atom_t> readState(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, atoms(connection).state,
                                                              XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<xcb_atom_t> state;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        state.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return state;
}

bool holds(const std::vector<xcb_atom_t> &state, xcb_atom_t atom)
{
    return atom != XCB_ATOM_NONE && std::find(state.begin(), state.end(), atom) != state.end();
}

// The root window a state request goes to. With one X screen (as nearly
// always) it is the connection's setup's, with no round trip: the requests
// are sent while a dialog's state is given back, and a reply waited for
// there was seen to keep the main thread waiting until some other event
// came, under Window Maker and pekwm on a loaded machine.
xcb_window_t rootOf(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    if (setup && xcb_setup_roots_length(setup) == 1)
        return xcb_setup_roots_iterator(setup).data->root;
    xcb_query_tree_reply_t *reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t root = reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    return root;
}

bool isMapped(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

// Asks the window manager to add or remove up to two states of a mapped
// window, as a normal application does: the manager owns the property then.
void askState(xcb_connection_t *connection, xcb_window_t window, bool add, xcb_atom_t first,
              xcb_atom_t second = XCB_ATOM_NONE)
{
    const xcb_window_t root = rootOf(connection, window);
    if (root == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atoms(connection).state;
    event.data.data32[0] = add ? 1 : 0;
    event.data.data32[1] = first;
    event.data.data32[2] = second;
    event.data.data32[3] = 1; // from a normal application
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

// The Motif hints' fields: flags, functions, decorations. A set "all" bit
// turns the other bits of its field into the ones left out.
constexpr uint32_t motifFunctionsGiven = 1U << 0, motifDecorationsGiven = 1U << 1;
constexpr uint32_t motifAll = 1U << 0;
constexpr uint32_t motifResizeFunction = 1U << 1, motifMaximiseFunction = 1U << 4;
constexpr uint32_t motifResizeHandles = 1U << 2, motifMaximiseButton = 1U << 6;

// Takes resizing and maximising out of the window's Motif hints. Qt offers
// the resize function and resize handles on every framed window, fixed size
// or not, and managers that read these hints (Window Maker, fvwm3) draw and
// list what they offer.
void withoutResizing(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t atom = atoms(connection).motifHints;
    if (atom == XCB_ATOM_NONE)
        return;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 5), nullptr);
    std::vector<uint32_t> hints;
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        hints.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    const xcb_atom_t type = reply ? reply->type : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    if (hints.size() < 3)
        return;
    const std::vector<uint32_t> before = hints;
    const auto leaveOut = [](uint32_t &field, uint32_t bits) {
        if (field & motifAll)
            field |= bits;
        else
            field &= ~bits;
    };
    if (hints[0] & motifFunctionsGiven)
        leaveOut(hints[1], motifResizeFunction | motifMaximiseFunction);
    if (hints[0] & motifDecorationsGiven)
        leaveOut(hints[2], motifResizeHandles | motifMaximiseButton);
    if (hints == before)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom, type, 32, static_cast<uint32_t>(hints.size()),
                        hints.data());
    xcb_flush(connection);
}

class StateHold;

QList<StateHold *> &stateHolds()
{
    static QList<StateHold *> all;
    return all;
}

class StateHold final : public QObject
{
public:
    StateHold(QWidget *window, xcb_connection_t *connection)
        : QObject(window)
        , window_(window)
        , connection_(connection)
        , dialog_(window->windowType() == Qt::Dialog)
    {
        window->installEventFilter(this);
        stateHolds().append(this);
    }

    ~StateHold() override { stateHolds().removeOne(this); }

    xcb_window_t nativeWindow() const { return static_cast<xcb_window_t>(window_->internalWinId()); }

    // The window's _NET_WM_STATE has changed.
    void stateChanged()
    {
        const Atoms &known = atoms(connection_);
        const std::vector<xcb_atom_t> state = readState(connection_, nativeWindow());
        const bool maximised = holds(state, known.maximisedHorizontally) || holds(state, known.maximisedVertically);
        const bool fullScreen = holds(state, known.fullScreen);
        if (maximised)
            askState(connection_, nativeWindow(), false, known.maximisedHorizontally, known.maximisedVertically);
        if (fullScreen)
            askState(connection_, nativeWindow(), false, known.fullScreen);
        large_ = maximised || fullScreen;
        if (large_)
            givenBack_ = true;
        else
            restoreSoon();
        if (dialog_ && window_->isVisible())
            keepDialogStates(state);
    }

    // The window's Motif hints have changed (the toolkit writes them again
    // whenever the window's flags change).
    void motifHintsChanged()
    {
        if (window_->minimumSize() == window_->maximumSize())
            withoutResizing(connection_, nativeWindow());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show && nativeWindow() != XCB_WINDOW_NONE) {
            motifHintsChanged();
            if (dialog_)
                keepDialogStates(readState(connection_, nativeWindow()));
        } else if (event->type() == QEvent::Resize && !large_)
            restoreSize();
        return false;
    }

private:
    // The toolkit delivers a window's new size queued, and this event at
    // once: a large size the manager gave before it takes the state away may
    // not have reached the window yet. Judged once it has.
    void restoreSoon()
    {
        QTimer::singleShot(0, this, [this] {
            QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::AllEvents);
            if (!large_)
                restoreSize();
        });
    }

    // Once a large state has been given back, the fixed size again, unless
    // the manager has put it back itself. Only then: a tiling manager that
    // holds the window at a size of its own is not fought.
    void restoreSize()
    {
        if (!givenBack_ || window_->minimumSize() != window_->maximumSize())
            return;
        givenBack_ = false;
        if (window_->size() != window_->minimumSize())
            window_->resize(window_->minimumSize());
    }

    // Out of the task bar and the pager, and modal if it is: pekwm drops the
    // modal state Qt gives a modal dialog, though it lists it as supported.
    void keepDialogStates(const std::vector<xcb_atom_t> &state)
    {
        const Atoms &known = atoms(connection_);
        std::vector<xcb_atom_t> missing;
        const xcb_atom_t modal = window_->isModal() ? known.modal : xcb_atom_t{XCB_ATOM_NONE};
        for (const xcb_atom_t atom : {known.skipTaskbar, known.skipPager, modal}) {
            if (atom != XCB_ATOM_NONE && !holds(state, atom))
                missing.push_back(atom);
        }
        if (missing.empty())
            return;
        // Before the window is mapped the property is the window's own to
        // write; Qt adds its states to it when it maps the window.
        if (!isMapped(connection_, nativeWindow())) {
            xcb_change_property(connection_, XCB_PROP_MODE_APPEND, nativeWindow(), known.state, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(missing.size()), missing.data());
            xcb_flush(connection_);
            return;
        }
        // A request names two states at most.
        for (std::size_t i = 0; i < missing.size(); i += 2)
            askState(connection_, nativeWindow(), true, missing[i],
                     i + 1 < missing.size() ? missing[i + 1] : xcb_atom_t{XCB_ATOM_NONE});
    }

    QWidget *window_;
    xcb_connection_t *connection_;
    bool dialog_;
    bool large_ = false;
    bool givenBack_ = false;
};

// Hands each change of a held window's _NET_WM_STATE to its hold, and the
// structure events of a centred window and of its frame to its centring; the
// toolkit handles the events as well.
class FrameCentring;

QList<FrameCentring *> &frameCentrings()
{
    static QList<FrameCentring *> all;
    return all;
}

void structureChanged(xcb_window_t window);

class StateWatch final : public QAbstractNativeEventFilter
{
public:
    explicit StateWatch(xcb_connection_t *connection)
        : connection_(connection)
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            structureChanged(reinterpret_cast<const xcb_map_notify_event_t *>(event)->window);
            return false;
        case XCB_CONFIGURE_NOTIFY:
            structureChanged(reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window);
            return false;
        case XCB_REPARENT_NOTIFY:
            structureChanged(reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window);
            return false;
        case XCB_PROPERTY_NOTIFY:
            break;
        default:
            return false;
        }
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        const Atoms &known = atoms(connection_);
        if (notify->atom != known.state && notify->atom != known.motifHints)
            return false;
        const QList<StateHold *> all = stateHolds();
        for (StateHold *hold : all) {
            if (hold->nativeWindow() != notify->window)
                continue;
            if (notify->atom == known.state)
                hold->stateChanged();
            else
                hold->motifHintsChanged();
        }
        return false;
    }

private:
    xcb_connection_t *connection_;
};

// Installs the filter once; it removes itself from the application, if there
// still is one, when the program ends.
void watchX11Events(xcb_connection_t *connection)
{
    static StateWatch watch(connection);
    static const bool watching = [] {
        QCoreApplication::instance()->installNativeEventFilter(&watch);
        return true;
    }();
    Q_UNUSED(watching);
}

bool isViewable(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

// The windows that hold `window`, from its parent up to the top-level one
// (the manager's frame); none where the manager adds no frame, or where the
// window is gone.
std::vector<xcb_window_t> ancestorsOf(xcb_connection_t *connection, xcb_window_t window)
{
    std::vector<xcb_window_t> ancestors;
    for (;;) {
        xcb_generic_error_t *error = nullptr;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error);
        std::free(error);
        if (!tree)
            return {};
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return ancestors;
        ancestors.push_back(parent);
        window = parent;
    }
}

// A window's rectangle in root coordinates, its border included.
QRect rectangleOnRoot(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_generic_error_t *error = nullptr;
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window),
                                                                &error);
    std::free(error);
    if (!geometry)
        return {};
    const xcb_window_t root = geometry->root;
    const int border = geometry->border_width;
    const QSize size(geometry->width + 2 * border, geometry->height + 2 * border);
    std::free(geometry);
    xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), &error);
    std::free(error);
    if (!place)
        return {};
    // The origin is inside the border.
    const QRect rectangle(QPoint(place->dst_x - border, place->dst_y - border), size);
    std::free(place);
    return rectangle;
}

// Once the window manager has framed and shown `window` (its frame mapped
// and around it), moves it so that the centre of the frame is the centre of
// the area. Managers frame a new window in steps (KWin maps it in a frame of
// 1x1 at first, fluxbox lays its title out after mapping it), so the frame is
// watched (its structure events selected) and measured again at each change,
// after the toolkit has handled the event. A move is asked for at the first
// measure, in answer to a move (the manager applied it in another way than
// the first place: Window Maker puts the frame at a new window's position,
// and later the client at the positions asked for), and when the frame's
// size or the window's place in it changed (a new decoration); not when the
// frame moved alone (the user's drag), and three times at most: a manager
// that places the window itself is not fought.
class FrameCentring final : public QObject
{
public:
    FrameCentring(QWidget *window, QRect area, xcb_connection_t *connection)
        : QObject(window)
        , window_(window)
        , area_(area)
        , connection_(connection)
    {
        window->installEventFilter(this);
        frameCentrings().append(this);
    }

    ~FrameCentring() override { frameCentrings().removeOne(this); }

    xcb_window_t nativeWindow() const { return static_cast<xcb_window_t>(window_->internalWinId()); }

    // The window or its frame was mapped, moved, resized or reparented.
    void changed(xcb_window_t window)
    {
        if (nativeWindow() == XCB_WINDOW_NONE || pending_
            || (window != nativeWindow() && std::find(frame_.begin(), frame_.end(), window) == frame_.end()))
            return;
        pending_ = true;
        // After the toolkit has handled the event itself.
        QTimer::singleShot(0, this, &FrameCentring::measure);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Not for a hide before the window was first shown (a change of its
        // flags hides it).
        if (watched == window_ && event->type() == QEvent::Hide && viewable_)
            deleteLater();
        return false;
    }

private:
    static constexpr int maximumMoves = 3;

    void measure()
    {
        pending_ = false;
        const xcb_window_t window = nativeWindow();
        if (window == XCB_WINDOW_NONE)
            return;
        // The changes of the frame and of every window between it and this
        // one (a manager maps each of them) come as events from now on; the
        // measures below read what is there now, so none is lost between.
        const std::vector<xcb_window_t> ancestors = ancestorsOf(connection_, window);
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (const xcb_window_t ancestor : ancestors) {
            if (std::find(frame_.begin(), frame_.end(), ancestor) == frame_.end())
                // One the manager has destroyed meanwhile is no error to report.
                std::free(xcb_request_check(
                    connection_,
                    xcb_change_window_attributes_checked(connection_, ancestor, XCB_CW_EVENT_MASK, &mask)));
        }
        frame_ = ancestors;
        const xcb_window_t top = ancestors.empty() ? window : ancestors.back();
        if (!isViewable(connection_, window))
            return; // the map of the frame, or of a window in it, comes
        viewable_ = true;
        const QRect native = rectangleOnRoot(connection_, top), client = rectangleOnRoot(connection_, window);
        if (native.isEmpty() || !native.contains(client))
            return; // not yet around the window: the frame's configure comes
        // A large state and the manager's large size come and go: the frame
        // they give is not the window's own.
        const qreal ratio = window_->devicePixelRatio();
        const Atoms &known = atoms(connection_);
        const std::vector<xcb_atom_t> state = readState(connection_, window);
        if (holds(state, known.maximisedHorizontally) || holds(state, known.maximisedVertically)
            || holds(state, known.fullScreen)
            || (window_->minimumSize() == window_->maximumSize()
                && QSizeF(QSizeF(client.size()) / ratio).toSize() != window_->minimumSize()))
            return;
        const Layout layout{native.size(), client.topLeft() - native.topLeft()};
        const bool relaidOut = measured_ && layout != layout_;
        const bool first = !measured_;
        measured_ = true;
        layout_ = layout;
        // The X server's pixels, and the toolkit's, which are larger by the
        // window's pixel ratio where the toolkit scales.
        const QRect frame(QPointF(native.topLeft()).toPoint() / ratio, QSizeF(QSizeF(native.size()) / ratio).toSize());
        const QPoint wanted = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame.size(), area_).topLeft();
        const QPoint off = wanted - frame.topLeft();
        const bool answer = awaitingAnswer_;
        awaitingAnswer_ = false;
        if ((std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1) || moves_ == maximumMoves
            || !(first || answer || relaidOut))
            return;
        ++moves_;
        awaitingAnswer_ = true;
        // From where the window is now (the manager keeps the window's place
        // in the frame when it moves it).
        const QPoint now = QPointF(QPointF(client.topLeft()) / ratio).toPoint();
        window_->setGeometry(QRect(now + off, window_->size()));
    }

    struct Layout
    {
        QSize size;
        QPoint inside;
        bool operator!=(const Layout &other) const { return size != other.size || inside != other.inside; }
    };

    QWidget *window_;
    QRect area_;
    xcb_connection_t *connection_;
    std::vector<xcb_window_t> frame_; // the windows that hold this one, the frame last
    Layout layout_;
    bool viewable_ = false;
    bool measured_ = false;
    bool pending_ = false;
    bool awaitingAnswer_ = false;
    int moves_ = 0;
};

void structureChanged(xcb_window_t window)
{
    const QList<FrameCentring *> all = frameCentrings();
    for (FrameCentring *centring : all)
        centring->changed(window);
}

} // namespace

void centreX11FrameOnceShown(QWidget *window, QRect area)
{
    if (xcb_connection_t *connection = x11Connection()) {
        watchX11Events(connection);
        new FrameCentring(window, area, connection);
    }
}

void holdX11WindowState(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    watchX11Events(connection);
    new StateHold(window, connection);
}

X11OwnerStacking::X11OwnerStacking(QWidget *owner)
    : owner_(owner)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !owner || !owner->internalWinId())
        return;
    const std::vector<xcb_atom_t> state = readState(connection, static_cast<xcb_window_t>(owner->internalWinId()));
    above_ = holds(state, atoms(connection).above);
    below_ = holds(state, atoms(connection).below);
}

X11OwnerStacking::~X11OwnerStacking()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !owner_ || !owner_->internalWinId() || !owner_->isVisible())
        return;
    const auto window = static_cast<xcb_window_t>(owner_->internalWinId());
    const std::vector<xcb_atom_t> state = readState(connection, window);
    const Atoms &known = atoms(connection);
    if (!above_ && holds(state, known.above))
        askState(connection, window, false, known.above);
    if (!below_ && holds(state, known.below))
        askState(connection, window, false, known.below);
}

} // namespace zelvane
