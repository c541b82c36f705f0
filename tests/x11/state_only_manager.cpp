// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// A window manager of the tests' own, for what no packaged one does: asked
// to maximise or make full screen, it sets the state and makes the window as
// large as the screen, whatever its size hints; asked to take the state away,
// it takes the state alone and leaves the window large. It draws no frames,
// maps and configures windows as they ask (marking them managed with
// WM_STATE), and gives the focus to the window mapped last. It takes the
// standard _NET_WM_STATE requests (EWMH), for any state.
//   state_only_manager
// Prints "ready" once it manages the screen; fails if another manager does.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_connection_t *connection;
const xcb_screen_t *screen;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

std::vector<xcb_atom_t> readState(xcb_window_t window, xcb_atom_t state)
{
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

void focus(xcb_window_t window)
{
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
}

} // namespace

int main()
{
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    if (xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, events))) {
        std::free(error);
        std::fprintf(stderr, "state_only_manager: another window manager runs\n");
        return 1;
    }

    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t large[] = {atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                                atom("_NET_WM_STATE_FULLSCREEN")};
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t supported[] = {
        state, large[0], large[1], large[2], atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER"),
        check};
    const xcb_window_t own = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, own, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    for (const xcb_window_t window : {screen->root, own})
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, check, XCB_ATOM_WINDOW, 32, 1, &own);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                        std::size(supported), supported);
    xcb_flush(connection);
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<xcb_window_t> mapped; // in the order they were mapped
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST: {
            const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t *>(event)->window;
            // Managed, as every manager says: WM_STATE Normal, no icon window.
            const xcb_atom_t wmState = atom("WM_STATE");
            const uint32_t normal[] = {1, XCB_WINDOW_NONE};
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, normal);
            xcb_map_window(connection, window);
            mapped.push_back(window);
            focus(window);
            break;
        }
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t window = (event->response_type & 0x7f) == XCB_UNMAP_NOTIFY
                ? reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window
                : reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window;
            const auto found = std::find(mapped.begin(), mapped.end(), window);
            if (found == mapped.end())
                break;
            const bool last = found + 1 == mapped.end();
            mapped.erase(found);
            if (last && !mapped.empty())
                focus(mapped.back());
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto *request = reinterpret_cast<xcb_configure_request_event_t *>(event);
            // The values in the order of their bits, as the request holds them.
            std::vector<uint32_t> values;
            const struct
            {
                uint16_t bit;
                uint32_t value;
            } fields[] = {
                {XCB_CONFIG_WINDOW_X, uint32_t(request->x)},
                {XCB_CONFIG_WINDOW_Y, uint32_t(request->y)},
                {XCB_CONFIG_WINDOW_WIDTH, request->width},
                {XCB_CONFIG_WINDOW_HEIGHT, request->height},
                {XCB_CONFIG_WINDOW_BORDER_WIDTH, request->border_width},
                {XCB_CONFIG_WINDOW_SIBLING, request->sibling},
                {XCB_CONFIG_WINDOW_STACK_MODE, request->stack_mode},
            };
            for (const auto &field : fields) {
                if (request->value_mask & field.bit)
                    values.push_back(field.value);
            }
            xcb_configure_window(connection, request->window, request->value_mask, values.data());
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            if (message->type != state || message->format != 32)
                break;
            // 0 takes the states away, 1 adds them, 2 toggles them.
            const uint32_t action = message->data.data32[0];
            std::vector<xcb_atom_t> now = readState(message->window, state);
            bool madeLarge = false;
            for (const xcb_atom_t asked : {message->data.data32[1], message->data.data32[2]}) {
                if (asked == XCB_ATOM_NONE)
                    continue;
                const auto found = std::find(now.begin(), now.end(), asked);
                const bool held = found != now.end();
                const bool wanted = action == 1 || (action == 2 && !held);
                if (held && !wanted) {
                    now.erase(found);
                } else if (!held && wanted) {
                    now.push_back(asked);
                    madeLarge = madeLarge || std::find(std::begin(large), std::end(large), asked) != std::end(large);
                }
            }
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, message->window, state, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(now.size()), now.data());
            if (madeLarge) {
                const uint32_t whole[] = {0, 0, screen->width_in_pixels, screen->height_in_pixels};
                xcb_configure_window(connection, message->window,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                         | XCB_CONFIG_WINDOW_HEIGHT,
                                     whole);
            }
            break;
        }
        default:
            break;
        }
        std::free(event);
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
    return 0;
}
