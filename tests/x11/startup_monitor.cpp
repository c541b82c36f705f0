// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Prints each startup-notification message sent to the root window, one a
// line, as it is completed; prints "ready" once it listens, and "mark" each
// time the root window's _ZELVANE_TEST_MARK property is set: a test sets it
// to learn which messages the X server had delivered before that moment.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

} // namespace

int main()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    const xcb_atom_t mark = atom(connection, "_ZELVANE_TEST_MARK");
    // Others may have selected events on the root already: add ours.
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, root), nullptr);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    std::free(attributes);
    xcb_flush(connection);
    std::printf("ready\n");
    std::fflush(stdout);

    std::map<xcb_window_t, std::string> pending;
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (message->format == 8 && (message->type == begin || message->type == more)) {
                std::string &text = pending[message->window];
                if (message->type == begin)
                    text.clear();
                const char *data = reinterpret_cast<const char *>(message->data.data8);
                const std::size_t length = strnlen(data, 20);
                text.append(data, length);
                if (length < 20) {
                    std::printf("%s\n", text.c_str());
                    std::fflush(stdout);
                    pending.erase(message->window);
                }
            }
        } else if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                   && reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == mark) {
            std::printf("mark\n");
            std::fflush(stdout);
        }
        std::free(event);
    }
    return 0;
}
