/* SPDX-FileCopyrightText: 2026 The Zelvane developers
 * SPDX-License-Identifier: MIT
 *
 * Key latency and time to exit of a program with a long text in its focused
 * text box, driven as a user's keyboard would (XTest) on a real X server:
 *
 *   text_box [-r ROUNDS] [-k REPEATS] [-t ascii|mixed] SIZE[,SIZE...] NAME=COMMAND...
 *
 * For each size (bytes of UTF-8) and round each program is started in turn
 * (interleaved, so that drift and other load hit all alike), and once
 * its window is active the text is pasted with Ctrl+V from the CLIPBOARD,
 * which this program owns and serves (in INCR pieces when large). Then each
 * key is pressed and released REPEATS times: Left, BackSpace, the letter a,
 * and Alt alone; and at the end Alt+X. A second start of the program with the
 * same text is closed as the window manager's close box does it
 * (_NET_CLOSE_WINDOW).
 *
 * A key's latency is the time from its press reaching the X server to the
 * last moment the program's main (user-interface) thread was seen running
 * before it went idle for 300 ms; its cost is the CPU time that thread used
 * meanwhile (from /proc's schedstat, in nanoseconds). An exit's time runs from
 * the first key press (or the close request) to the process having ended;
 * beside it, the time to the window's being unmapped or destroyed, which is
 * what the user sees and can be earlier: the system frees a large process's
 * memory before it ends it. COMMAND is run by /bin/sh with exec. Prints one
 * line per measurement:
 *   NAME SIZE WHAT ROUND MILLISECONDS CPU_MILLISECONDS
 * with WHAT one of paste, Left, BackSpace, a, Alt, exit-alt-x, exit-close-box;
 * for an exit the last figure is the window's milliseconds instead; -1
 * milliseconds means a time-out.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static Display *display;
static Window root, owner;
static Window watched; /* the window whose end is timed, and when it went */
static double watched_gone;
static Atom clipboard, targets, utf8, text_plain, incr, active_atom, close_atom, pid_atom;
static char *text;
static const char *program; /* the NAME of the program measured */
static size_t text_size;

enum { chunk = 256 * 1024, settle_ms = 300, timeout_ms = 120000 };

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static void pause_ms(double ms)
{
    struct timespec ts = {(time_t)(ms / 1000), (long)((ms - (double)(time_t)(ms / 1000) * 1000) * 1e6)};
    nanosleep(&ts, NULL);
}

/* The text: words of lower-case letters and blanks, or the same with Greek,
 * Cyrillic, Arabic and Hebrew words between them (several scripts, both
 * directions, all in the default fonts). */
static void make_text(size_t size, int mixed)
{
    static const char *const ascii[] = {"notes", "draft", "report", "final", "copy", "of", "the", "old", "list"};
    static const char *const other[] = {"κείμενο", "текст", "نص", "טקסט", "notes", "draft", "αρχείο", "файл"};
    const char *const *words = mixed ? other : ascii;
    const size_t count = mixed ? sizeof other / sizeof *other : sizeof ascii / sizeof *ascii;
    text = realloc(text, size + 1);
    size_t used = 0;
    for (size_t i = 0; used < size; ++i) {
        const char *word = words[(i * 7 + i / count) % count];
        const size_t length = strlen(word);
        if (used + length + 1 > size)
            break;
        memcpy(text + used, word, length);
        used += length;
        text[used++] = ' ';
    }
    while (used < size)
        text[used++] = 'x';
    text_size = size;
}

/* One transfer in INCR pieces at a time: the requestor, its property and how
 * much has gone. */
static Window incr_window;
static Atom incr_property;
static size_t incr_sent;
static int incr_active;

static void serve(XEvent *event)
{
    if (event->type == SelectionRequest) {
        XSelectionRequestEvent *request = &event->xselectionrequest;
        XSelectionEvent reply = {.type = SelectionNotify,
                                 .requestor = request->requestor,
                                 .selection = request->selection,
                                 .target = request->target,
                                 .property = request->property ? request->property : request->target,
                                 .time = request->time};
        if (request->target == targets) {
            Atom list[] = {targets, utf8, text_plain};
            XChangeProperty(display, request->requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            (unsigned char *)list, 3);
        } else if (request->target == utf8 || request->target == text_plain) {
            if (text_size <= chunk) {
                XChangeProperty(display, request->requestor, reply.property, request->target, 8, PropModeReplace,
                                (unsigned char *)text, (int)text_size);
            } else {
                long size = (long)text_size;
                XSelectInput(display, request->requestor, PropertyChangeMask);
                XChangeProperty(display, request->requestor, reply.property, incr, 32, PropModeReplace,
                                (unsigned char *)&size, 1);
                incr_window = request->requestor;
                incr_property = reply.property;
                incr_sent = 0;
                incr_active = 1;
            }
        } else {
            reply.property = None;
        }
        XSendEvent(display, request->requestor, False, 0, (XEvent *)&reply);
    } else if (event->type == PropertyNotify && incr_active && event->xproperty.window == incr_window
               && event->xproperty.atom == incr_property && event->xproperty.state == PropertyDelete) {
        size_t piece = text_size - incr_sent < chunk ? text_size - incr_sent : chunk;
        XChangeProperty(display, incr_window, incr_property, utf8, 8, PropModeReplace,
                        (unsigned char *)text + incr_sent, (int)piece);
        incr_sent += piece;
        if (piece == 0) {
            XSelectInput(display, incr_window, NoEventMask);
            incr_active = 0;
        }
    }
}

/* Handles what the X server sent, waiting for it up to `ms`. */
static void pump(double ms)
{
    XFlush(display);
    if (!XPending(display)) {
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, (int)ms);
    }
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        serve(&event);
        if ((event.type == UnmapNotify || event.type == DestroyNotify) && event.xany.window == watched
            && watched_gone < 0)
            watched_gone = now_ms();
    }
}

static long long thread_ns(pid_t pid)
{
    char path[64];
    long long ns = -1;
    snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", (int)pid, (int)pid);
    FILE *f = fopen(path, "r");
    if (f) {
        if (fscanf(f, "%lld", &ns) != 1)
            ns = -1;
        fclose(f);
    }
    return ns;
}

/* Waits until the main thread has not run for settle_ms; gives the time of
 * its last run seen and the CPU it used since `start_ns`. */
static double wait_idle(pid_t pid, long long start_ns, double *cpu_ms)
{
    long long last = thread_ns(pid);
    double last_change = now_ms();
    const double start = last_change;
    while (now_ms() - last_change < settle_ms && now_ms() - start < timeout_ms) {
        pump(0.5);
        pause_ms(0.25);
        const long long ns = thread_ns(pid);
        if (ns < 0)
            break;
        if (ns != last) {
            last = ns;
            last_change = now_ms();
        }
    }
    *cpu_ms = (double)(last - start_ns) / 1e6;
    return last_change;
}

static Window active_window(void)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    Window w = None;
    if (XGetWindowProperty(display, root, active_atom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1)
        w = *(Window *)data;
    if (data)
        XFree(data);
    return w;
}

static int ignore_errors(Display *d, XErrorEvent *error)
{
    (void)d;
    (void)error;
    return 0;
}

static long window_pid(Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    long pid = -1;
    if (XGetWindowProperty(display, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1)
        pid = *(long *)data;
    if (data)
        XFree(data);
    return pid;
}

/* Starts the program and waits for a window of its own (by _NET_WM_PID) to
 * become active, and for the program to go idle. */
static pid_t start(const char *command, Window *window)
{
    char exec_command[4096];
    snprintf(exec_command, sizeof exec_command, "exec %s", command);
    char *argv[] = {"/bin/sh", "-c", exec_command, NULL};
    pid_t pid;
    if (posix_spawn(&pid, "/bin/sh", NULL, NULL, argv, environ) != 0)
        return -1;
    const double begin = now_ms();
    while (now_ms() - begin < timeout_ms) {
        pump(5);
        const Window w = active_window();
        XWindowAttributes attributes;
        if (w != None && window_pid(w) == pid && XGetWindowAttributes(display, w, &attributes)
            && attributes.map_state == IsViewable) {
            *window = w;
            double cpu; /* and has done what it does after that */
            wait_idle(pid, thread_ns(pid), &cpu);
            return pid;
        }
    }
    return pid;
}

static void key(KeySym symbol, int down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
}

/* Presses the keys in order and lets them go in reverse, as a chord is typed. */
static void chord(const KeySym *keys, int count)
{
    for (int i = 0; i < count; ++i)
        key(keys[i], True);
    for (int i = count - 1; i >= 0; --i)
        key(keys[i], False);
    XSync(display, False);
}

static void measure(pid_t pid, size_t size, const char *what, int round, const KeySym *keys, int count)
{
    const long long before = thread_ns(pid);
    const double begin = now_ms();
    chord(keys, count);
    double cpu;
    const double end = wait_idle(pid, before, &cpu);
    printf("%s %zu %s %d %.2f %.2f\n", program, size, what, round, end - begin, cpu);
    fflush(stdout);
}

/* Watches the window for its end from now on. */
static void watch(Window window)
{
    watched = window;
    watched_gone = -1;
    XSelectInput(display, window, StructureNotifyMask);
    XSync(display, False);
}

/* Waits for the process to end and prints its time since `begin` and that of
 * the window's end (-1 on a time-out). */
static void wait_exit(pid_t pid, size_t size, const char *what, int round, double begin)
{
    const int fd = (int)syscall(SYS_pidfd_open, pid, 0);
    double result = -1;
    while (now_ms() - begin < timeout_ms) {
        struct pollfd fds[2] = {{fd, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
        XFlush(display);
        if (poll(fds, 2, 100) > 0 && (fds[0].revents & POLLIN)) {
            result = now_ms() - begin;
            break;
        }
        pump(0);
    }
    close(fd);
    if (result < 0)
        kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    pump(0);
    printf("%s %zu %s %d %.2f %.2f\n", program, size, what, round, result,
           watched_gone < 0 ? -1 : watched_gone - begin);
    fflush(stdout);
    watched = None;
}

static void paste(pid_t pid, size_t size, int round)
{
    XSetSelectionOwner(display, clipboard, owner, CurrentTime);
    static const KeySym keys[] = {XK_Control_L, XK_v};
    measure(pid, size, "paste", round, keys, 2);
}

/* One round of one program, NAME=COMMAND, with the text of `size` bytes. */
static int run(const char *entry, size_t size, int round, int repeats)
{
    static char name[256];
    const char *eq = strchr(entry, '=');
    if (!eq)
        return 1;
    snprintf(name, sizeof name, "%.*s", (int)(eq - entry), entry);
    program = name;
    const char *command = eq + 1;
    Window window = None;
    pid_t pid = start(command, &window);
    if (pid < 0 || window == None) {
        fprintf(stderr, "text_box: no window of %s\n", command);
        return 1;
    }
    paste(pid, size, round);
    static const KeySym left[] = {XK_Left}, backspace[] = {XK_BackSpace}, letter[] = {XK_a}, alt[] = {XK_Alt_L},
                        alt_x[] = {XK_Alt_L, XK_x}, escape[] = {XK_Escape};
    for (int i = 0; i < repeats; ++i) {
        measure(pid, size, "Left", round, left, 1);
        measure(pid, size, "BackSpace", round, backspace, 1);
        measure(pid, size, "a", round, letter, 1);
        measure(pid, size, "Alt", round, alt, 1);
        /* Alt alone puts a Windows window's menu in charge of the
         * keys that follow; Escape gives them back to the box (and
         * does nothing in Zelvane's Linux form). */
        chord(escape, 1);
        double cpu;
        wait_idle(pid, thread_ns(pid), &cpu);
    }
    watch(window);
    double begin = now_ms();
    chord(alt_x, 2);
    wait_exit(pid, size, "exit-alt-x", round, begin);

    pid = start(command, &window);
    if (pid < 0 || window == None) {
        fprintf(stderr, "text_box: no window of %s\n", command);
        return 1;
    }
    paste(pid, size, round);
    XEvent message = {.xclient = {.type = ClientMessage,
                                  .window = window,
                                  .message_type = close_atom,
                                  .format = 32,
                                  .data.l = {CurrentTime, 2}}};
    watch(window);
    begin = now_ms();
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
    wait_exit(pid, size, "exit-close-box", round, begin);
    return 0;
}

int main(int argc, char *argv[])
{
    int rounds = 3, repeats = 5, mixed = 0, option;
    while ((option = getopt(argc, argv, "+r:k:t:")) != -1) {
        if (option == 'r')
            rounds = atoi(optarg);
        else if (option == 'k')
            repeats = atoi(optarg);
        else if (option == 't')
            mixed = strcmp(optarg, "mixed") == 0;
        else
            return 2;
    }
    if (argc - optind < 2) {
        fprintf(stderr, "usage: %s [-r ROUNDS] [-k REPEATS] [-t ascii|mixed] SIZE[,SIZE...] NAME=COMMAND...\n",
                argv[0]);
        return 2;
    }
    char *sizes = argv[optind];
    char **programs = argv + optind + 1;
    const int program_count = argc - optind - 1;

    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "text_box: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    root = DefaultRootWindow(display);
    owner = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    targets = XInternAtom(display, "TARGETS", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    text_plain = XInternAtom(display, "text/plain;charset=utf-8", False);
    incr = XInternAtom(display, "INCR", False);
    active_atom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    close_atom = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    pid_atom = XInternAtom(display, "_NET_WM_PID", False);

    for (char *item = strtok(sizes, ","); item; item = strtok(NULL, ",")) {
        const size_t size = strtoull(item, NULL, 10);
        make_text(size, mixed);
        for (int round = 1; round <= rounds; ++round) {
            for (int p = 0; p < program_count; ++p)
                if (run(programs[p], size, round, repeats) != 0)
                    return 1;
        }
    }

    XCloseDisplay(display);
    return 0;
}
