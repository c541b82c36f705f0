// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "x11_window_state.h"

#include <QWidget>

#ifdef ZELVANE_X11
#include "x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>
#endif

namespace zelvane {

#ifdef ZELVANE_X11
namespace {

// Takes maximised and full-screen states away from held windows on X11, and keeps held dialogs off
// the taskbar and pager. One application-wide filter, StateWatch, sees changes of _NET_WM_STATE
// and passes them to the matching StateHold objects, found through the shared list in
// stateHolds(). A hold asks the window manager to drop a large state, and when a later change
// shows it gone, gives a fixed-size window its size back. X11OwnerStacking works apart from the
// holds: its constructor notes whether the owner is kept above or below, and its destructor asks
// for the removal of whichever has appeared since.
struct Atoms
{
    xcb_atom_t state, maximisedHorizontally, maximisedVertically, fullScreen, skipTaskbar, skipPager, above, below;
};

// Filled on the first call and kept for the process, so later calls do not look at their argument.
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
                                      "_NET_WM_STATE_BELOW"};
        std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
        // All requests go out before the first reply is awaited, so the names cost about one round
        // trip together rather than one each.
        for (std::size_t i = 0; i < names.size(); ++i)
            cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
        std::array<xcb_atom_t, names.size()> found{};
        for (std::size_t i = 0; i < names.size(); ++i) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            found[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
            std::free(reply);
        }
        // The order of names must match the order of the members: found[4] is skipTaskbar because
        // names[4] is "_NET_WM_STATE_SKIP_TASKBAR".
        return Atoms{found[0], found[1], found[2], found[3], found[4], found[5], found[6], found[7]};
    }();
    return known;
}

// Waits for the server's reply. A missing property, a failed request and a property of another
// type all give an empty list.
std::vector<xcb_atom_t> readState(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, atoms(connection).state,
                                                              XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<xcb_atom_t> state;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The length is in bytes and each atom takes four: 12 bytes are 3 atoms. The request above
        // counts in 32-bit units, so at most 64 atoms arrive.
        state.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return state;
}

bool holds(const std::vector<xcb_atom_t> &state, xcb_atom_t atom)
{
    // An atom that could not be interned is None and counts as not held.
    return atom != XCB_ATOM_NONE && std::find(state.begin(), state.end(), atom) != state.end();
}

xcb_window_t rootOf(xcb_connection_t *connection, xcb_window_t window)
{
    // The server names the root of the window's own screen. None comes back when the query fails,
    // for instance because the window is gone, and askState then sends nothing.
    xcb_query_tree_reply_t *reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t root = reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    return root;
}

bool isMapped(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    // A window that is mapped under an unmapped ancestor counts as mapped too; a failed query
    // counts as unmapped.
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
    // The window manager listens on the root window with these masks, so the message goes there
    // and names the window it is about in event.window.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    // xcb buffers requests; without the flush this one could wait until something else is sent.
    xcb_flush(connection);
}

class StateHold;

// Holds enter and leave this list by themselves; it does not own them.
QList<StateHold *> &stateHolds()
{
    static QList<StateHold *> all;
    return all;
}

// A child of the window it watches, so it is deleted with the window and needs no other owner.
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

    // Runs while the window itself is being destroyed, so it touches the list and not window_.
    ~StateHold() override { stateHolds().removeOne(this); }

    // Unlike winId(), internalWinId() does not create a native window: it gives 0, the same as
    // XCB_WINDOW_NONE, while there is none.
    xcb_window_t nativeWindow() const { return static_cast<xcb_window_t>(window_->internalWinId()); }

    // The window's _NET_WM_STATE has changed.
    void stateChanged()
    {
        const Atoms &known = atoms(connection_);
        // The event says only that the property changed, so its present value is read from the
        // server.
        const std::vector<xcb_atom_t> state = readState(connection_, nativeWindow());
        const bool maximised = holds(state, known.maximisedHorizontally) || holds(state, known.maximisedVertically);
        const bool fullScreen = holds(state, known.fullScreen);
        if (maximised)
            askState(connection_, nativeWindow(), false, known.maximisedHorizontally, known.maximisedVertically);
        if (fullScreen)
            askState(connection_, nativeWindow(), false, known.fullScreen);
        // Maximising brings a first call that sets large_ and givenBack_ and asks for removal. The
        // manager's removal brings a second call, which finds neither state, clears large_ and
        // schedules the restoring of the size.
        large_ = maximised || fullScreen;
        if (large_)
            givenBack_ = true;
        else
            restoreSoon();
        if (dialog_ && window_->isVisible())
            keepOffTaskbar(state);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show && dialog_ && nativeWindow() != XCB_WINDOW_NONE)
            keepOffTaskbar(readState(connection_, nativeWindow()));
        else if (event->type() == QEvent::Resize && !large_)
            restoreSize();
        // The hold only observes; the window still handles the event.
        return false;
    }

private:
    // The toolkit delivers a window's new size queued, and this event at
    // once: a large size the manager gave before it takes the state away may
    // not have reached the window yet. Judged once it has.
    void restoreSoon()
    {
        // With this object as context, the timer's call is dropped if the hold is deleted first.
        // large_ is tested again afterwards because the state may have changed since the call was
        // scheduled.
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
        // Equal minimum and maximum sizes mark a window of fixed size; one that can be resized
        // keeps the size it has.
        if (!givenBack_ || window_->minimumSize() != window_->maximumSize())
            return;
        // Cleared before resize(), whose Resize event comes back through eventFilter to this
        // method and must find nothing left to do.
        givenBack_ = false;
        if (window_->size() != window_->minimumSize())
            window_->resize(window_->minimumSize());
    }

    void keepOffTaskbar(const std::vector<xcb_atom_t> &state)
    {
        const Atoms &known = atoms(connection_);
        std::vector<xcb_atom_t> missing;
        for (const xcb_atom_t atom : {known.skipTaskbar, known.skipPager}) {
            if (atom != XCB_ATOM_NONE && !holds(state, atom))
                missing.push_back(atom);
        }
        // This also ends the cycle: adding the states changes the property, which leads back here
        // through stateChanged with nothing missing.
        if (missing.empty())
            return;
        // Before the window is mapped the property is the window's own to
        // write; Qt adds its states to it when it maps the window.
        if (!isMapped(connection_, nativeWindow())) {
            // Appending keeps the atoms already in the property. The length counts 32-bit items,
            // not bytes.
            xcb_change_property(connection_, XCB_PROP_MODE_APPEND, nativeWindow(), known.state, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(missing.size()), missing.data());
            xcb_flush(connection_);
            return;
        }
        askState(connection_, nativeWindow(), true, missing[0],
                 missing.size() > 1 ? missing[1] : xcb_atom_t{XCB_ATOM_NONE});
    }

    QWidget *window_;
    xcb_connection_t *connection_;
    // Taken once, at construction; a later change of the window's type is not noticed.
    bool dialog_;
    bool large_ = false;
    // Set when a large state is seen, and kept until restoreSize has dealt with the size.
    bool givenBack_ = false;
};

// Hands each change of a held window's _NET_WM_STATE to its hold; the
// toolkit handles the event as well.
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
        // The top bit marks an event sent by another client and is masked off: 0x9C becomes 0x1C,
        // which is PropertyNotify (28).
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->atom != atoms(connection_).state)
            return false;
        // Walks a copy, so that a change to the shared list during the calls does not disturb the
        // loop.
        const QList<StateHold *> all = stateHolds();
        for (StateHold *hold : all) {
            if (hold->nativeWindow() == notify->window)
                hold->stateChanged();
        }
        return false;
    }

private:
    xcb_connection_t *connection_;
};

} // namespace
#endif

void holdX11WindowState([[maybe_unused]] QWidget *window)
{
#ifdef ZELVANE_X11
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // Removes itself from the application, if there still is one, when the
    // program ends.
    static StateWatch watch(connection);
    // The initialiser of a static runs once, so the filter is installed a single time however many
    // windows are held. The application object must exist by then.
    static const bool watching = [] {
        QCoreApplication::instance()->installNativeEventFilter(&watch);
        return true;
    }();
    Q_UNUSED(watching);
    new StateHold(window, connection);
#endif
}

X11OwnerStacking::X11OwnerStacking(QWidget *owner)
    : owner_(owner)
{
#ifdef ZELVANE_X11
    xcb_connection_t *connection = x11Connection();
    if (!connection || !owner || !owner->internalWinId())
        return;
    const std::vector<xcb_atom_t> state = readState(connection, static_cast<xcb_window_t>(owner->internalWinId()));
    above_ = holds(state, atoms(connection).above);
    below_ = holds(state, atoms(connection).below);
#endif
}

X11OwnerStacking::~X11OwnerStacking()
{
#ifdef ZELVANE_X11
    xcb_connection_t *connection = x11Connection();
    if (!connection || !owner_ || !owner_->internalWinId() || !owner_->isVisible())
        return;
    const auto window = static_cast<xcb_window_t>(owner_->internalWinId());
    const std::vector<xcb_atom_t> state = readState(connection, window);
    const Atoms &known = atoms(connection);
    // Only a state that was absent at construction is removed: an owner that was already above
    // stays above.
    if (!above_ && holds(state, known.above))
        askState(connection, window, false, known.above);
    if (!below_ && holds(state, known.below))
        askState(connection, window, false, known.below);
#endif
}

} // namespace zelvane
