// What a desktop does to the work area, for the e2e runs, each held while the tool runs (at most
// SECONDS) and undone when it ends (SIGTERM or the time is up):
//   xdesk dock EDGE SIZE SECONDS
//       a panel SIZE pixels deep along EDGE (left, right, top or bottom): a dock window, painted
//       grey (128 128 128), whose strut asks the window manager to keep the work area clear of it.
//       Its type and strut are set before it is mapped, as a panel's are, so the window manager
//       takes them when it starts managing it. Prints "mapped" once it is on the screen.
//   xdesk screen W H SECONDS
//       a resolution change as xrandr makes it (RandR 1.2: a new mode on the screen's output, the
//       screen resized to it); the old mode and size come back at the end. Prints "resized".
//   xdesk state add|remove STATE[,STATE...] [WINDOW]
//       what a window manager's menu or key does to a window's state: the EWMH request (a client
//       message to the root) that adds or removes _NET_WM_STATE_<STATE> (maximized_vert,
//       maximized_horz, fullscreen, ...) of WINDOW (the active window, or the one client listed).
//   xdesk monitors LAYOUT SECONDS
//       two RandR monitors side by side, each half the screen (xrandr --setmonitor): LAYOUT "left"
//       or "right" names the primary; the output belongs to the left one. Both go at the end, and
//       the one monitor of the output comes back. Prints "monitors".
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t stop;
static void on_signal(int sig) {
    (void)sig;
    stop = 1;
}

static double now_s(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// Serves the connection until a signal or the time is up; a lost server ends it too.
static void hold(Display* d, double seconds) {
    const double end = now_s() + seconds;
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    while (!stop && now_s() < end) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        if (poll(&p, 1, 100) > 0 && (p.revents & (POLLHUP | POLLERR))) return;
    }
}

static int dock(Display* d, const char* edge, int size, double seconds) {
    const int screen = DefaultScreen(d);
    const int sw = DisplayWidth(d, screen), sh = DisplayHeight(d, screen);
    // The strut: left, right, top, bottom, then each edge's start and end along it.
    long strut[12] = {0};
    int x = 0, y = 0, w = sw, h = sh;
    if (!strcmp(edge, "left")) {
        w = size;
        strut[0] = size, strut[4] = 0, strut[5] = sh - 1;
    } else if (!strcmp(edge, "right")) {
        x = sw - size, w = size;
        strut[1] = size, strut[6] = 0, strut[7] = sh - 1;
    } else if (!strcmp(edge, "top")) {
        h = size;
        strut[2] = size, strut[8] = 0, strut[9] = sw - 1;
    } else if (!strcmp(edge, "bottom")) {
        y = sh - size, h = size;
        strut[3] = size, strut[10] = 0, strut[11] = sw - 1;
    } else {
        fprintf(stderr, "xdesk: no edge %s\n", edge);
        return 2;
    }
    XSetWindowAttributes a;
    a.background_pixel = 0x808080;
    a.event_mask = StructureNotifyMask;
    const Window win =
        XCreateWindow(d, RootWindow(d, screen), x, y, (unsigned)w, (unsigned)h, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &a);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom docktype = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, win, type, XA_ATOM, 32, PropModeReplace, (const unsigned char*)&docktype, 1);
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)strut, 12);
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)strut, 4);
    XSizeHints hints;
    hints.flags = PPosition | PSize | USPosition;
    hints.x = x, hints.y = y, hints.width = w, hints.height = h;
    XSetWMNormalHints(d, win, &hints);
    XMapWindow(d, win);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && e.xmap.window == win) break;
    }
    printf("mapped\n");
    fflush(stdout);
    hold(d, seconds);
    XDestroyWindow(d, win);
    XSync(d, False);
    return 0;
}

static RRMode find_mode(XRRScreenResources* res, int w, int h) {
    for (int i = 0; i < res->nmode; i++)
        if ((int)res->modes[i].width == w && (int)res->modes[i].height == h) return res->modes[i].id;
    return None;
}

// The output's CRTC shows `mode` on a screen of w x h (millimetres mw x mh).
static void set_size(Display* d, XRRScreenResources* res, RRCrtc crtc, RROutput out, RRMode mode, int w,
                     int h, int mw, int mh) {
    const Window root = DefaultRootWindow(d);
    XGrabServer(d);
    // The screen may only shrink once nothing shows beyond its new size.
    XRRSetCrtcConfig(d, res, crtc, CurrentTime, 0, 0, None, RR_Rotate_0, NULL, 0);
    XRRSetScreenSize(d, root, w, h, mw, mh);
    XRRSetCrtcConfig(d, res, crtc, CurrentTime, 0, 0, mode, RR_Rotate_0, &out, 1);
    XUngrabServer(d);
    XSync(d, False);
}

static int screen_size(Display* d, int w, int h, double seconds) {
    int major = 0, minor = 0;
    if (!XRRQueryVersion(d, &major, &minor) || major * 100 + minor < 102) {
        fprintf(stderr, "xdesk: the server has no RandR 1.2\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    const int screen = DefaultScreen(d);
    XRRScreenResources* res = XRRGetScreenResources(d, root);
    if (!res || res->noutput < 1 || res->ncrtc < 1) {
        fprintf(stderr, "xdesk: no output to resize\n");
        return 1;
    }
    const RROutput out = res->outputs[0];
    const RRCrtc crtc = res->crtcs[0];
    XRRCrtcInfo* was = XRRGetCrtcInfo(d, res, crtc);
    const int ow = DisplayWidth(d, screen), oh = DisplayHeight(d, screen);
    const int omw = DisplayWidthMM(d, screen), omh = DisplayHeightMM(d, screen);
    // A mode is the resource of the client that made it: it lasts as long as this connection.
    RRMode mode = find_mode(res, w, h);
    if (mode == None) {
        char name[32];
        snprintf(name, sizeof name, "%dx%d", w, h);
        XRRModeInfo* info = XRRAllocModeInfo(name, (int)strlen(name));
        info->width = (unsigned)w, info->height = (unsigned)h;
        info->hTotal = (unsigned)w, info->vTotal = (unsigned)h;
        info->dotClock = (unsigned long)w * (unsigned long)h * 60;
        mode = XRRCreateMode(d, root, info);
        XRRFreeModeInfo(info);
        XRRAddOutputMode(d, out, mode);
    }
    set_size(d, res, crtc, out, mode, w, h, omw * w / ow, omh * h / oh);
    printf("resized\n");
    fflush(stdout);
    hold(d, seconds);
    set_size(d, res, crtc, out, was->mode, ow, oh, omw, omh);
    XRRFreeCrtcInfo(was);
    XRRFreeScreenResources(res);
    return 0;
}

static Window window_property(Display* d, Window w, const char* name) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = NULL;
    Window found = None;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, XA_WINDOW, &type, &format, &n,
                           &after, &data) == Success &&
        data && format == 32 && n >= 1)
        found = (Window)((long*)data)[0];
    if (data) XFree(data);
    return found;
}

static int state(Display* d, const char* action, const char* states, const char* id) {
    const Window root = DefaultRootWindow(d);
    Window w = id ? (Window)strtoul(id, NULL, 0) : window_property(d, root, "_NET_ACTIVE_WINDOW");
    if (w == None) w = window_property(d, root, "_NET_CLIENT_LIST");
    if (w == None) {
        fprintf(stderr, "xdesk: no window\n");
        return 1;
    }
    char copy[256];
    snprintf(copy, sizeof copy, "%s", states);
    for (char* name = strtok(copy, ","); name; name = strtok(NULL, ",")) {
        char atom[128];
        snprintf(atom, sizeof atom, "_NET_WM_STATE_%s", name);
        for (char* c = atom; *c; c++)
            if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
        XEvent e;
        memset(&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = strcmp(action, "add") ? 0 : 1;
        e.xclient.data.l[1] = (long)XInternAtom(d, atom, False);
        e.xclient.data.l[3] = 2; // a pager's or the user's request
        XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    XSync(d, False);
    printf("0x%lx\n", (unsigned long)w);
    return 0;
}

static void set_monitors(Display* d, int primary_right, int on) {
    const Window root = DefaultRootWindow(d);
    const int screen = DefaultScreen(d);
    const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    const int mw = DisplayWidthMM(d, screen), mh = DisplayHeightMM(d, screen);
    XRRScreenResources* res = XRRGetScreenResources(d, root);
    const char* names[2] = {"KESTROVA-LEFT", "KESTROVA-RIGHT"};
    for (int i = 0; i < 2; i++) {
        const Atom name = XInternAtom(d, names[i], False);
        if (!on) {
            XRRDeleteMonitor(d, root, name);
            continue;
        }
        XRRMonitorInfo* m = XRRAllocateMonitor(d, i == 0 && res && res->noutput ? 1 : 0);
        m->name = name;
        m->primary = i == primary_right;
        m->x = i * (w / 2), m->y = 0, m->width = w / 2, m->height = h;
        m->mwidth = mw / 2, m->mheight = mh;
        if (m->noutput) m->outputs[0] = res->outputs[0];
        XRRSetMonitor(d, root, m);
        XRRFreeMonitors(m);
    }
    if (res) XRRFreeScreenResources(res);
    XSync(d, False);
}

static int monitors(Display* d, const char* layout, double seconds) {
    int major = 0, minor = 0;
    if (!XRRQueryVersion(d, &major, &minor) || major * 100 + minor < 105) {
        fprintf(stderr, "xdesk: the server has no RandR 1.5\n");
        return 1;
    }
    set_monitors(d, !strcmp(layout, "right"), 1);
    printf("monitors\n");
    fflush(stdout);
    hold(d, seconds);
    set_monitors(d, 0, 0);
    return 0;
}

int main(int argc, char** argv) {
    signal(SIGTERM, on_signal);
    signal(SIGINT, on_signal);
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "xdesk: no display\n");
        return 2;
    }
    int rc = 2;
    if (argc == 5 && !strcmp(argv[1], "dock"))
        rc = dock(d, argv[2], atoi(argv[3]), atof(argv[4]));
    else if (argc == 5 && !strcmp(argv[1], "screen"))
        rc = screen_size(d, atoi(argv[2]), atoi(argv[3]), atof(argv[4]));
    else if ((argc == 4 || argc == 5) && !strcmp(argv[1], "state"))
        rc = state(d, argv[2], argv[3], argc == 5 ? argv[4] : NULL);
    else if (argc == 4 && !strcmp(argv[1], "monitors"))
        rc = monitors(d, argv[2], atof(argv[3]));
    else
        fprintf(stderr, "usage: xdesk dock EDGE SIZE SECONDS | xdesk screen W H SECONDS | xdesk state "
                        "add|remove STATES [WINDOW] | xdesk monitors left|right SECONDS\n");
    XCloseDisplay(d);
    return rc;
}
