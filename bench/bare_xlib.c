/* SPDX-FileCopyrightText: 2026 The Zelvane developers
 * SPDX-License-Identifier: MIT
 * The machine's floor: a bare Xlib window of the main window's size. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(void)
{
    Display *display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 273, 79, 0, 0,
                                   WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, w, "bare");
    XSelectInput(display, w, ExposureMask);
    XMapWindow(display, w);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
