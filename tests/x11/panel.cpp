// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// Panels along the screen's left and top edges, as a desktop's docks and task
// bars are: each reserves its edge with _NET_WM_STRUT_PARTIAL, so that the
// window manager's work area no longer starts at 0,0.
//   panel LEFT TOP
// LEFT and TOP are the panels' thickness in pixels. Prints "ready" once both
// are mapped, and keeps them until its standard input ends.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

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

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: panel LEFT TOP\n");
        return 2;
    }
    const auto left = static_cast<uint16_t>(std::atoi(argv[1]));
    const auto top = static_cast<uint16_t>(std::atoi(argv[2]));
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint16_t width = screen->width_in_pixels, height = screen->height_in_pixels;
    const xcb_atom_t cardinal = XCB_ATOM_CARDINAL;
    const xcb_atom_t type = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t strut = atom(connection, "_NET_WM_STRUT");
    const xcb_atom_t strutPartial = atom(connection, "_NET_WM_STRUT_PARTIAL");

    // x, y, width, height, and the strut: left, right, top, bottom, then the
    // start and end of each along its edge.
    const struct
    {
        int16_t x, y;
        uint16_t width, height;
        uint32_t strut[12];
    } panels[] = {
        {0, 0, left, height, {left, 0, 0, 0, 0, uint32_t(height - 1), 0, 0, 0, 0, 0, 0}},
        {int16_t(left), 0, uint16_t(width - left), top, {0, 0, top, 0, 0, 0, 0, 0, left, uint32_t(width - 1), 0, 0}},
    };
    for (const auto &panel : panels) {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t values[] = {screen->black_pixel};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, panel.x, panel.y, panel.width,
                          panel.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                          values);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &dock);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, strut, cardinal, 32, 4, panel.strut);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, strutPartial, cardinal, 32, 12, panel.strut);
        xcb_map_window(connection, window);
    }
    xcb_flush(connection);
    std::printf("ready\n");
    std::fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {}
    xcb_disconnect(connection);
    return 0;
}
