/* activationtoken: asks the Wayland compositor (WAYLAND_DISPLAY) for an xdg-activation token, as a
 * launcher does before it starts a program, and prints it. Exit status 1 when the compositor has
 * no xdg_activation_v1 or gives no token within five seconds. The protocol's two interfaces are
 * declared here, as wayland-scanner would write them (the machine has no protocol files). */
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

/* Declared ahead of its contents because new_token_types needs its address, while the full
   definition further down needs the request and event tables. */
static const struct wl_interface token_interface;
/* libwayland reads one entry per argument of a message; NULL stands for an argument that is not an
   object of a known interface. */
static const struct wl_interface *no_types[] = {NULL, NULL};
static const struct wl_interface *new_token_types[] = {&token_interface};
static const struct wl_interface *serial_seat_types[] = {NULL, &wl_seat_interface};
static const struct wl_interface *surface_types[] = {&wl_surface_interface};
static const struct wl_interface *activate_types[] = {NULL, &wl_surface_interface};

/* A request's place in this table is its opcode on the wire, so the order must stay:
   get_activation_token is 1, the number main sends. */
static const struct wl_message activation_requests[] = {
    {"destroy", "", no_types},
    {"get_activation_token", "n", new_token_types},
    {"activate", "so", activate_types},
};
static const struct wl_interface activation_interface = {
    "xdg_activation_v1", 1, 3, activation_requests, 0, NULL};

/* Here commit is opcode 3. The requests before it hold their places even though main never sends
   them. */
static const struct wl_message token_requests[] = {
    {"set_serial", "uo", serial_seat_types}, {"set_app_id", "s", no_types},
    {"set_surface", "o", surface_types},     {"commit", "", no_types},
    {"destroy", "", no_types},
};
static const struct wl_message token_events[] = {{"done", "s", no_types}};
static const struct wl_interface token_interface = {
    "xdg_activation_token_v1", 1, 5, token_requests, 1, token_events};

static struct wl_proxy *activation;
/* Empty until the token arrives; main waits on its first byte. */
static char token[512];

/* Called once for each global the compositor announces; activation stays NULL if none has the
   wanted name. */
static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, "xdg_activation_v1") == 0)
        activation = wl_registry_bind(registry, name, &activation_interface, 1);
}
static void global_remove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

/* libwayland treats a listener as an array of function pointers indexed by event opcode, so done,
   event 0, must come first. */
struct token_listener {
    void (*done)(void *data, struct wl_proxy *token, const char *text);
};
static void done(void *data, struct wl_proxy *proxy, const char *text) {
    (void)data;
    (void)proxy;
    /* Copies the text, which belongs to the event, and cuts it at 511 characters if it is longer. */
    snprintf(token, sizeof token, "%s", text);
}
static const struct token_listener listener = {done};

int main(void) {
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "activationtoken: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    /* Returns once the compositor has answered everything sent so far, so all its globals have
       been through global by then. */
    wl_display_roundtrip(display);
    if (!activation) {
        fprintf(stderr, "activationtoken: the compositor has no xdg_activation_v1\n");
        return 1;
    }
    /* The NULL holds the place of the new object's id, which libwayland fills in. */
    struct wl_proxy *request = wl_proxy_marshal_constructor(activation, 1, &token_interface, NULL);
    wl_proxy_add_listener(request, (void (**)(void)) & listener, NULL);
    wl_proxy_marshal(request, 3); /* commit */
    const time_t end = time(NULL) + 5;
    while (!token[0] && time(NULL) < end) {
        /* Requests wait in a buffer on this side; without the flush the poll could wait for an
           answer to a commit never sent. */
        wl_display_flush(display);
        struct pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
        /* The 200 ms limit lets the loop look at the clock again when the compositor is silent.
           Dispatching blocks if nothing has come, so it runs only after poll reports something,
           and an error ends the wait. */
        if (poll(&fd, 1, 200) > 0 && wl_display_dispatch(display) < 0) break;
    }
    if (!token[0]) {
        fprintf(stderr, "activationtoken: no token\n");
        return 1;
    }
    puts(token);
    wl_display_disconnect(display);
    return 0;
}
