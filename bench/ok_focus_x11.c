/* SPDX-FileCopyrightText: 2026 The Zelvane developers
 * SPDX-License-Identifier: MIT
 *
 * From the press of OK to the encoder's window holding the focus, on X: the
 * key or button events are sent with XTest, and the time runs from just
 * before they are sent to the window manager's PropertyNotify of
 * _NET_ACTIVE_WINDOW naming a viewable window created since (the encoder's,
 * mapped and given the input focus). Beside it, the same encoder started
 * from a shell with Zelvane not running.
 *
 *   ok_focus_x11 ROUNDS ZELVANE ENCODER FILE
 *
 * Run in the folder that holds FILE, with ENCODER first on PATH as
 * TAVIK.EXE (Zelvane starts it by that name). One warm-up round, then
 * ROUNDS rounds of: Zelvane started (not timed) with FILE typed into its
 * text box, "enter" (Enter in the text box), "click" (a click on OK),
 * "beside" (sh -c 'exec ENCODER FILE' with Zelvane's window open and active),
 * "session" (the same in a session of its own, as Zelvane starts it),
 * Zelvane ended, "shell" (the encoder with Zelvane not running). Each encoder is closed with
 * Escape and the desktop given back to the state of the round's start before
 * the next. Prints one line per measurement:
 *   MODE ROUND MILLISECONDS CREATED_MS
 * where CREATED_MS is the time to the first new managed window (the
 * encoder's window created, before the window manager maps it); -1 for a
 * time-out of 20 s.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

/* OK's centre in the main window's client area at 96 dpi (the form's twips
 * divided by 15): left 80, top 48, 57 by 25 pixels. */
enum { ok_x = 108, ok_y = 60 };

static Display *display;
static Atom active_atom, pid_atom;

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static void pause_ms(int ms)
{
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&ts, NULL);
}

static Window active_window(void)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    Window w = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), active_atom, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data)
            == Success
        && data && count == 1)
        w = *(Window *)data;
    if (data)
        XFree(data);
    return w;
}

static pid_t window_pid(Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    pid_t pid = 0;
    if (XGetWindowProperty(display, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1)
        pid = (pid_t) * (unsigned long *)data;
    if (data)
        XFree(data);
    return pid;
}

static int ignore_errors(Display *d, XErrorEvent *error)
{
    (void)d;
    (void)error;
    return 0;
}

/* Blocks until the server sends something, at most 5 ms. */
static void wait_for_events(void)
{
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(display), &fds);
    struct timeval timeout = {0, 5000};
    select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &timeout);
}

/* Windows created since the start of a measurement: the client and, once
 * reparented, its frame. */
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

static void start_watching(void)
{
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask | PropertyChangeMask);
    XSync(display, True); /* drop older events */
    fresh_count = 0;
}

/* Follows the root window's events from `start` until a window created since
 * is the active one; returns it, or None after 20 s. `created` gets the time
 * to the first managed (not override-redirect) window created. */
static Window wait_for_fresh_active(double start, double *total, double *created)
{
    *total = *created = -1;
    while (now_ms() - start < 20000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && fresh_count < MAX_NEW) {
                fresh[fresh_count++] = event.xcreatewindow.window;
                if (*created < 0 && !event.xcreatewindow.override_redirect)
                    *created = now_ms() - start;
            } else if (event.type == ReparentNotify && fresh_count < MAX_NEW) {
                if (is_fresh(event.xreparent.window))
                    fresh[fresh_count++] = event.xreparent.parent;
            } else if (event.type == PropertyNotify && event.xproperty.atom == active_atom) {
                Window w = active_window();
                XWindowAttributes attributes;
                if (w != None && is_fresh(w) && XGetWindowAttributes(display, w, &attributes)
                    && attributes.map_state == IsViewable) {
                    *total = now_ms() - start;
                    return w;
                }
            }
        }
        wait_for_events();
    }
    return None;
}

/* Waits up to 20 s for `w` to be the active window again. */
static int wait_until_active(Window w)
{
    const double start = now_ms();
    while (now_ms() - start < 20000) {
        if (active_window() == w)
            return 1;
        pause_ms(5);
    }
    return 0;
}

static void key(KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

static void type_text(const char *text)
{
    for (const char *c = text; *c; ++c) {
        char name[2] = {*c, 0};
        KeySym keysym = *c == '.' ? XK_period : XStringToKeysym(name);
        key(keysym);
        XSync(display, False);
        pause_ms(10);
    }
}

static pid_t spawn(const char *command, int new_session)
{
    char exec_command[4200]; /* "exec " and a command of up to 4 KiB */
    snprintf(exec_command, sizeof exec_command, "exec %s", command);
    char *argv[] = {"/bin/sh", "-c", exec_command, NULL};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (new_session)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid;
    const int failed = posix_spawn(&pid, "/bin/sh", NULL, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return failed ? -1 : pid;
}

static int process_gone(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d", (int)pid);
    return access(path, F_OK) != 0;
}

/* Closes the encoder's window with Escape, as a user would, and waits for its
 * process to be gone (killed after 20 s). `child` says whether it is ours to
 * reap. */
static void close_encoder(Window w, pid_t pid, int child)
{
    if (w != None)
        key(XK_Escape);
    const double start = now_ms();
    while (now_ms() - start < 20000) {
        if (child ? waitpid(pid, NULL, WNOHANG) == pid : process_gone(pid))
            return;
        pause_ms(5);
    }
    kill(pid, SIGKILL);
    if (child)
        waitpid(pid, NULL, 0);
}

/* The encoder's window names the file; another window (an error box, or an
 * encoder given a name half typed) would measure something else. */
static const char *expected_file;

static void check_title(const char *mode, Window w)
{
    char *name = NULL;
    if (w != None && (!XFetchName(display, w, &name) || !name || !strstr(name, expected_file)))
        fprintf(stderr, "ok_focus_x11: %s: the focused window is \"%s\", not the encoder's on %s\n", mode,
                name ? name : "", expected_file);
    if (name)
        XFree(name);
}

static void report(const char *mode, int round, double total, double created)
{
    if (round > 0) /* round 0 is the warm-up */
        printf("%s %d %.2f %.2f\n", mode, round, total, created);
    fflush(stdout);
}

/* One press of OK in the running Zelvane, by Enter or by a click, timed. */
static void press_ok(Window zelvane, int click, int round)
{
    int x = 0, y = 0;
    Window child;
    if (click) {
        XTranslateCoordinates(display, zelvane, DefaultRootWindow(display), ok_x, ok_y, &x, &y, &child);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        pause_ms(100); /* the button shows its hover state first */
    }
    start_watching();
    double total, created;
    const double start = now_ms();
    if (click) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    } else {
        key(XK_Return);
    }
    const Window encoder = wait_for_fresh_active(start, &total, &created);
    check_title(click ? "click" : "enter", encoder);
    report(click ? "click" : "enter", round, total, created);
    if (encoder != None) {
        close_encoder(encoder, window_pid(encoder), 0);
        wait_until_active(zelvane);
    }
    pause_ms(150); /* let the window manager settle before the next */
}

/* The encoder started from a shell, timed, as `mode`; `zelvane` is None when
 * Zelvane is not running, else its window, which is to be active again
 * afterwards. */
static void start_from_shell(const char *mode, const char *command, Window zelvane, int round)
{
    start_watching();
    double total, created;
    const double start = now_ms();
    const pid_t pid = spawn(command, strcmp(mode, "session") == 0);
    const Window encoder = wait_for_fresh_active(start, &total, &created);
    check_title(mode, encoder);
    report(mode, round, total, created);
    close_encoder(encoder, pid, 1);
    if (zelvane != None)
        wait_until_active(zelvane);
    pause_ms(150);
}

int main(int argc, char *argv[])
{
    if (argc != 5) {
        fprintf(stderr, "usage: %s ROUNDS ZELVANE ENCODER FILE\n", argv[0]);
        return 2;
    }
    const int rounds = atoi(argv[1]);
    const char *zelvane_program = argv[2], *encoder_program = argv[3], *file = argv[4];
    expected_file = file;
    display = XOpenDisplay(NULL);
    int event_base, error_base, major, minor;
    if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "ok_focus_x11: no display with XTest\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    active_atom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    char shell_command[4096];
    snprintf(shell_command, sizeof shell_command, "%s %s", encoder_program, file);

    for (int round = 0; round <= rounds; ++round) {
        /* Zelvane, with the file's name typed into its text box. */
        start_watching();
        double total, created;
        const double start = now_ms();
        const pid_t zelvane_pid = spawn(zelvane_program, 0);
        const Window zelvane = wait_for_fresh_active(start, &total, &created);
        if (zelvane == None) {
            fprintf(stderr, "ok_focus_x11: Zelvane's window did not come up\n");
            return 1;
        }
        pause_ms(150);
        type_text(file);
        pause_ms(150);
        press_ok(zelvane, 0, round);
        press_ok(zelvane, 1, round);
        start_from_shell("beside", shell_command, zelvane, round);
        start_from_shell("session", shell_command, zelvane, round);
        kill(zelvane_pid, SIGTERM);
        waitpid(zelvane_pid, NULL, 0);
        pause_ms(150);

        start_from_shell("shell", shell_command, None, round);
    }
    XCloseDisplay(display);
    return 0;
}
