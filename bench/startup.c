/* SPDX-FileCopyrightText: 2026 The Zelvane developers
 * SPDX-License-Identifier: MIT
 *
 * Start-up time and memory of desktop programs, from the X server's events:
 * the time from exec to the program's window being mapped and made the active
 * window by the window manager (a PropertyNotify of _NET_ACTIVE_WINDOW on the
 * root window naming a viewable window created after the exec, which then
 * holds the input focus), and the program's VmRSS and RssAnon at that moment.
 *
 *   startup ROUNDS NAME=COMMAND [NAME=COMMAND...]
 *
 * One warm-up run of each, then ROUNDS rounds that run every program once, in
 * turn (interleaved, so that drift hits all alike). Prints one line per run:
 *   NAME ROUND MILLISECONDS RSS_KIB ANON_KIB
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static long status_kib(pid_t pid, const char *key)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *f = fopen(path, "r");
    long value = -1;
    if (!f)
        return -1;
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, key, strlen(key)) == 0) {
            value = strtol(line + strlen(key), NULL, 10);
            break;
        }
    }
    fclose(f);
    return value;
}

static Window active_window(Display *display, Atom active)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    Window w = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data)
            == Success
        && data && count == 1)
        w = *(Window *)data;
    if (data)
        XFree(data);
    return w;
}

/* Windows created since the exec: the client and, once reparented, its frame. */
#define MAX_NEW 4096
static Window fresh[MAX_NEW];
static int fresh_count;

static int is_fresh(Window w)
{
    for (int i = 0; i < fresh_count; ++i)
        if (fresh[i] == w)
            return 1;
    return 0;
}

static int ignore_errors(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0;
}

/* Runs one program until its window is active; returns the milliseconds, or
 * -1 on a time-out of 20 s. */
static double run_once(Display *display, Atom active, const char *command, long *rss, long *anon)
{
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask | PropertyChangeMask);
    XSync(display, True); /* drop older events */
    fresh_count = 0;

    char *argv[] = {"/bin/sh", "-c", NULL, NULL};
    char exec_command[4096];
    snprintf(exec_command, sizeof exec_command, "exec %s", command);
    argv[2] = exec_command;
    pid_t pid;
    const double start = now_ms();
    if (posix_spawn(&pid, "/bin/sh", NULL, NULL, argv, environ) != 0)
        return -1;

    double result = -1;
    while (now_ms() - start < 20000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && fresh_count < MAX_NEW) {
                fresh[fresh_count++] = event.xcreatewindow.window;
            } else if (event.type == ReparentNotify && fresh_count < MAX_NEW) {
                if (is_fresh(event.xreparent.window))
                    fresh[fresh_count++] = event.xreparent.parent;
            } else if (event.type == PropertyNotify && event.xproperty.atom == active) {
                Window w = active_window(display, active);
                XWindowAttributes attributes;
                if (w != None && is_fresh(w) && XGetWindowAttributes(display, w, &attributes)
                    && attributes.map_state == IsViewable) {
                    result = now_ms() - start;
                    *rss = status_kib(pid, "VmRSS:");
                    *anon = status_kib(pid, "RssAnon:");
                    goto done;
                }
            }
        }
        /* Sleep until the server sends something, up to 5 ms. */
        struct timespec pause = {0, 200000};
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        struct timeval timeout = {0, 5000};
        select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &timeout);
        (void)pause;
    }
done:
    kill(pid, SIGTERM);
    for (int i = 0; i < 200 && waitpid(pid, NULL, WNOHANG) == 0; ++i)
        usleep(10000);
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    usleep(150000); /* let the window manager settle before the next */
    return result;
}

int main(int argc, char *argv[])
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s ROUNDS NAME=COMMAND...\n", argv[0]);
        return 2;
    }
    const int rounds = atoi(argv[1]);
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "startup: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const int programs = argc - 2;
    for (int round = 0; round <= rounds; ++round) {
        for (int p = 0; p < programs; ++p) {
            char name[256];
            const char *entry = argv[2 + p];
            const char *eq = strchr(entry, '=');
            snprintf(name, sizeof name, "%.*s", (int)(eq - entry), entry);
            long rss = -1, anon = -1;
            const double ms = run_once(display, active, eq + 1, &rss, &anon);
            if (round > 0) /* round 0 is the warm-up */
                printf("%s %d %.2f %ld %ld\n", name, round, ms, rss, anon);
            fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return 0;
}
