// Looks at a region of the X screen through shared memory (XShm), about every 0.2-1 ms, and times
// what the reader meets:
//   screenprobe start X Y W H -- PROGRAM ARGS...
//       starts PROGRAM and prints "ms PID" when the region first shows a pixel that is not black
//       (r + g + b > 30); the program is stopped there (SIGSTOP) so its memory can be read as it was,
//       and left stopped.
//   screenprobe click X Y W H CX CY [FX FY FW FH MS]
//       clicks (XTest) at CX,CY and prints the ms until the region first differs from before; with a
//       second region, goes on watching it for MS ms from the click and prints after that
//       "changes first_ms last_ms maxgap_ms" (the transition the click started: its frames, the
//       first and last change, the longest time between two).
//   screenprobe page X Y W H R G B TOL  TX TY TW TH  CX CY
//       clicks at CX,CY and prints the ms until the region X,Y,W,H shows the colour R G B (mean,
//       within TOL) while the region TX,TY,TW,TH differs from before the click: a page that has
//       replaced the last one and has its colour.
//   screenprobe reveal X Y W H -- PROGRAM ARGS...
//       starts PROGRAM and watches the region from its first change until it has not changed for
//       300 ms: prints "changes span_ms maxgap_ms pid", the distinct images it showed, the time from
//       the first to the last change and the longest time between two changes (a transition's
//       frames on the screen). The program is left running.
//   screenprobe frames X Y W H MS
//       watches the region for MS ms and prints "changes first_ms last_ms": how many distinct images
//       it showed and when the first and the last change came.
// Screen coordinates. Gives up after 30 s (prints "none").
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

static Display* dpy;
static XImage* img;
static XShmSegmentInfo shm;
static int rx, ry;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void setup(int x, int y, int w, int h) {
    dpy = XOpenDisplay(NULL);
    if (!dpy || !XShmQueryExtension(dpy)) {
        fprintf(stderr, "no display with XShm\n");
        exit(2);
    }
    const int screen = DefaultScreen(dpy);
    if (w < 0) { // the whole screen
        w = DisplayWidth(dpy, screen);
        h = DisplayHeight(dpy, screen);
    }
    img = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, NULL, &shm,
                          (unsigned)w, (unsigned)h);
    shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * img->height, IPC_CREAT | 0600);
    shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
    shm.readOnly = False;
    XShmAttach(dpy, &shm);
    XSync(dpy, False);
    shmctl(shm.shmid, IPC_RMID, NULL);
    rx = x;
    ry = y;
}

static void grab(void) {
    XShmGetImage(dpy, DefaultRootWindow(dpy), img, rx, ry, AllPlanes);
}

static uint32_t pixel(int x, int y) {
    return *(uint32_t*)(img->data + (size_t)y * img->bytes_per_line + (size_t)x * 4);
}

static int any_lit(void) {
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const uint32_t p = pixel(x, y);
            if (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) > 30) return 1;
        }
    return 0;
}

static void mean(int x0, int y0, int w, int h, double* r, double* g, double* b) {
    double sr = 0, sg = 0, sb = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t p = pixel(x, y);
            sr += (p >> 16) & 255;
            sg += (p >> 8) & 255;
            sb += p & 255;
        }
    const double n = (double)w * h;
    *r = sr / n;
    *g = sg / n;
    *b = sb / n;
}

static uint64_t hash(int x0, int y0, int w, int h) {
    uint64_t v = 1469598103934665603ull;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) v = (v ^ (pixel(x, y) & 0xFFFFFF)) * 1099511628211ull;
    return v;
}

static void click(int x, int y) {
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
}

static void pause_a_little(void) {
    // About 0.2 ms between grabs: a grab of the region costs about as much again.
    struct timespec t = {0, 200000};
    nanosleep(&t, NULL);
}

int main(int argc, char** argv) {
    if (argc < 6) {
        fprintf(stderr, "usage: see the comment at the top of screenprobe.c\n");
        return 2;
    }
    const char* mode = argv[1];
    const int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
    if (!strcmp(mode, "start") && argc > 7 && !strcmp(argv[6], "--")) {
        // The region spans the whole composition; the page regions of "page" are inside it.
        setup(x, y, w, h);
        // The last program's window may still be on the screen for a moment after it was killed.
        for (const double t = now_ms(); now_ms() - t < 5000;) {
            grab();
            if (!any_lit()) break;
            pause_a_little();
        }
        const double t0 = now_ms();
        const pid_t pid = fork();
        if (pid == 0) {
            // The caller reads this probe's output to its end: the program, left stopped, keeps none.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp(argv[7], argv + 7);
            _exit(127);
        }
        while (now_ms() - t0 < 30000) {
            grab();
            if (any_lit()) {
                const double t = now_ms() - t0;
                kill(pid, SIGSTOP);
                printf("%.1f %d\n", t, (int)pid);
                return 0;
            }
            pause_a_little();
        }
        printf("none %d\n", (int)pid);
        return 1;
    }
    if (!strcmp(mode, "click") && (argc == 8 || argc == 13)) {
        // The whole screen is grabbed when a second region is watched; both are looked at in it.
        const int watch = argc == 13;
        const int fx = watch ? atoi(argv[8]) : 0, fy = watch ? atoi(argv[9]) : 0;
        const int fw = watch ? atoi(argv[10]) : 0, fh = watch ? atoi(argv[11]) : 0;
        const double span = watch ? atof(argv[12]) : 0;
        if (watch)
            setup(0, 0, -1, -1);
        else
            setup(x, y, w, h);
        const int ox = watch ? x : 0, oy = watch ? y : 0;
        grab();
        const uint64_t before = hash(ox, oy, w, h);
        uint64_t last = watch ? hash(fx, fy, fw, fh) : 0;
        const double t0 = now_ms();
        double clickMs = -1, first = -1, lastAt = -1, gap = 0;
        int changes = 0;
        click(atoi(argv[6]), atoi(argv[7]));
        while (now_ms() - t0 < 30000) {
            grab();
            const double t = now_ms() - t0;
            if (clickMs < 0 && hash(ox, oy, w, h) != before) clickMs = t;
            if (watch) {
                const uint64_t v = hash(fx, fy, fw, fh);
                if (v != last) {
                    last = v;
                    ++changes;
                    if (lastAt >= 0 && t - lastAt > gap) gap = t - lastAt;
                    lastAt = t;
                    if (first < 0) first = t;
                }
                if (t >= span && clickMs >= 0) break;
            } else if (clickMs >= 0) {
                break;
            }
            pause_a_little();
        }
        if (clickMs < 0) {
            printf("none\n");
            return 1;
        }
        if (watch)
            printf("%.2f %d %.1f %.1f %.1f\n", clickMs, changes, first, lastAt, gap);
        else
            printf("%.2f\n", clickMs);
        return 0;
    }
    if (!strcmp(mode, "page") && argc == 16) {
        const double R = atof(argv[6]), G = atof(argv[7]), B = atof(argv[8]), tol = atof(argv[9]);
        const int tx = atoi(argv[10]), ty = atoi(argv[11]), tw = atoi(argv[12]), th = atoi(argv[13]);
        // One grab covering both regions.
        const int ux = x < tx ? x : tx, uy = y < ty ? y : ty;
        const int ux2 = x + w > tx + tw ? x + w : tx + tw, uy2 = y + h > ty + th ? y + h : ty + th;
        setup(ux, uy, ux2 - ux, uy2 - uy);
        grab();
        const uint64_t before = hash(tx - ux, ty - uy, tw, th);
        const double t0 = now_ms();
        click(atoi(argv[14]), atoi(argv[15]));
        while (now_ms() - t0 < 30000) {
            grab();
            double r, g, b;
            mean(x - ux, y - uy, w, h, &r, &g, &b);
            if (r > R - tol && r < R + tol && g > G - tol && g < G + tol && b > B - tol && b < B + tol &&
                hash(tx - ux, ty - uy, tw, th) != before) {
                printf("%.1f\n", now_ms() - t0);
                return 0;
            }
            pause_a_little();
        }
        printf("none\n");
        return 1;
    }
    if (!strcmp(mode, "reveal") && argc > 7 && !strcmp(argv[6], "--")) {
        setup(x, y, w, h);
        for (const double t = now_ms(); now_ms() - t < 5000;) {
            grab();
            if (!any_lit()) break;
            pause_a_little();
        }
        grab();
        uint64_t last = hash(0, 0, w, h);
        const double t0 = now_ms();
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp(argv[7], argv + 7);
            _exit(127);
        }
        int changes = 0;
        double first = -1, lastAt = -1, gap = 0;
        while (now_ms() - t0 < 30000) {
            grab();
            const double t = now_ms();
            const uint64_t v = hash(0, 0, w, h);
            if (v != last) {
                last = v;
                ++changes;
                if (first < 0) first = t;
                if (lastAt >= 0 && t - lastAt > gap) gap = t - lastAt;
                lastAt = t;
            } else if (lastAt >= 0 && t - lastAt > 300) {
                break;
            }
            pause_a_little();
        }
        if (changes < 2) {
            printf("none %d\n", (int)pid);
            return 1;
        }
        printf("%d %.1f %.1f %d\n", changes, lastAt - first, gap, (int)pid);
        return 0;
    }
    if (!strcmp(mode, "frames") && argc == 7) {
        setup(x, y, w, h);
        grab();
        uint64_t last = hash(0, 0, w, h);
        const double t0 = now_ms(), span = atof(argv[6]);
        int changes = 0;
        double first = -1, lastAt = -1;
        while (now_ms() - t0 < span) {
            grab();
            const uint64_t v = hash(0, 0, w, h);
            if (v != last) {
                last = v;
                ++changes;
                lastAt = now_ms() - t0;
                if (first < 0) first = lastAt;
            }
            pause_a_little();
        }
        printf("%d %.1f %.1f\n", changes, first, lastAt);
        return 0;
    }
    fprintf(stderr, "usage: see the comment at the top of screenprobe.c\n");
    return 2;
}
