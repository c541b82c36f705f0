// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "xdg_activation.h"

#include <QWindow>

#include "wayland_queue.h"
#include "xdg-activation-v1-client-protocol.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

namespace zelvane {

namespace {

// How long a press may wait for the compositor's token: two round trips,
// which a busy compositor was seen to take more than a second over. Without
// the token the encoder's window may not get the focus, so the press waits
// for it rather than give up early; the deadline only stops a compositor
// that does not answer at all from freezing the main window.
constexpr int tokenDeadlineMs = 5000;

void tokenDone(void *data, xdg_activation_token_v1 *, const char *token)
{
    *static_cast<std::string *>(data) = token;
}

const xdg_activation_token_v1_listener tokenListener = {tokenDone};

// The globals bound for one request, released with it.
struct Bound
{
    xdg_activation_v1 *activation = nullptr;
    wl_seat *seat = nullptr;

    ~Bound()
    {
        if (seat)
            wl_proxy_destroy(reinterpret_cast<wl_proxy *>(seat));
        if (activation)
            xdg_activation_v1_destroy(activation);
    }
};

// The toolkit's serial of the input event being handled.
uint32_t toolkitSerial(QPlatformNativeInterface *native)
{
    return static_cast<uint32_t>(reinterpret_cast<quintptr>(native->nativeResourceForIntegration("serial")));
}

// Records the toolkit's serial as each press is delivered.
class PressSerials final : public QObject
{
public:
    using QObject::QObject;

    uint32_t last = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::TouchBegin) {
            if (QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface())
                last = toolkitSerial(native);
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<PressSerials> pressSerials;

} // namespace

void rememberPressSerials(QObject *owner)
{
    if (pressSerials || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    pressSerials = new PressSerials(owner);
    qGuiApp->installEventFilter(pressSerials);
}

std::string xdgActivationToken(QWindow *window, const std::string &appId)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QWindow *handle = window;
    if (!native || !handle)
        return {};
    auto *surface = static_cast<wl_surface *>(native->nativeResourceForWindow("surface", handle));
    if (!surface)
        return {};

    const QDeadlineTimer deadline(tokenDeadlineMs);
    WaylandQueue queue;
    // A compositor without the protocol (weston 10) simply has no token to give.
    if (!queue.listGlobals(deadline) || queue.global(xdg_activation_v1_interface.name) == 0)
        return {};

    Bound bound;
    bound.activation = static_cast<xdg_activation_v1 *>(wl_registry_bind(
        queue.registry(), queue.global(xdg_activation_v1_interface.name), &xdg_activation_v1_interface, 1));
    // The serial of the press that led here, else of the input event being
    // handled: the toolkit asks its own seat for it, which exists whenever
    // the compositor lists one.
    uint32_t serial = 0;
    if (const uint32_t seatName = queue.global(wl_seat_interface.name); seatName != 0) {
        bound.seat = static_cast<wl_seat *>(wl_registry_bind(queue.registry(), seatName, &wl_seat_interface, 1));
        serial = pressSerials && pressSerials->last != 0 ? pressSerials->last : toolkitSerial(native);
    }

    std::string token;
    xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(bound.activation);
    xdg_activation_token_v1_add_listener(request, &tokenListener, &token);
    if (bound.seat && serial != 0)
        xdg_activation_token_v1_set_serial(request, serial, bound.seat);
    xdg_activation_token_v1_set_app_id(request, appId.c_str());
    xdg_activation_token_v1_set_surface(request, surface);
    xdg_activation_token_v1_commit(request);
    queue.dispatchUntil([&] { return !token.empty(); }, deadline);
    xdg_activation_token_v1_destroy(request);
    wl_display_flush(queue.display());
    return token;
}

} // namespace zelvane
