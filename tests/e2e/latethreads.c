// Preloaded into a program under test: every thread it starts begins its work 0.3 s late, as on
// a machine too busy to run it at once. Shows what a program does when its main thread runs
// ahead of the threads it started (ends before them, or reads what they have not yet made).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

typedef void* (*TStart)(void*);
struct TLateStart {
    TStart Start;
    void* Argument;
};

static void* StartLate(void* p) {
    struct TLateStart late = *(struct TLateStart*)p;
    free(p);
    usleep(300000);
    return late.Start(late.Argument);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, TStart start, void* argument) {
    static int (*real)(pthread_t*, const pthread_attr_t*, TStart, void*);
    if (!real)
        real = (int (*)(pthread_t*, const pthread_attr_t*, TStart, void*))dlsym(RTLD_NEXT, "pthread_create");
    struct TLateStart* late = malloc(sizeof *late);
    if (!late) return real(thread, attributes, start, argument);
    late->Start = start;
    late->Argument = argument;
    const int status = real(thread, attributes, StartLate, late);
    if (status != 0) free(late);
    return status;
}
