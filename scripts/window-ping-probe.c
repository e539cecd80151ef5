/* How long a program's window leaves the window system unanswered: pings
 * its top-level window as a window manager does (_NET_WM_PING), one ping at
 * a time, the next 10 ms after the answer, and times each answer. A window
 * answers on its GUI thread, so the longest wait is the longest time the
 * window answered nothing (within about 10 ms).
 *
 *   cc -O2 -o window-ping-probe window-ping-probe.c -lxcb
 *   window-ping-probe PID SECONDS
 *
 * Waits for a mapped window of process PID that takes pings, pings it for
 * SECONDS, then prints the number of pings, the longest wait, its time from
 * the start, and every wait over 100 ms. */
#include <xcb/xcb.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), NULL);
    xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

static int cardinalProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                            uint32_t* values, int max)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, max), NULL);
    if (!reply)
        return 0;
    int count = xcb_get_property_value_length(reply) / 4;
    if (count > max)
        count = max;
    memcpy(values, xcb_get_property_value(reply), count * 4);
    free(reply);
    return count;
}

/* A viewable top-level window of `pid` that lists _NET_WM_PING among its protocols. */
static xcb_window_t findWindow(xcb_connection_t* c, xcb_window_t root, uint32_t pid, xcb_atom_t pidAtom,
                               xcb_atom_t protocols, xcb_atom_t ping)
{
    xcb_window_t found = XCB_WINDOW_NONE;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), NULL);
    if (!tree)
        return found;
    xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        uint32_t owner = 0;
        if (cardinalProperty(c, children[i], pidAtom, XCB_ATOM_CARDINAL, &owner, 1) != 1 || owner != pid)
            continue;
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), NULL);
        const int viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable)
            continue;
        uint32_t list[32];
        const int count = cardinalProperty(c, children[i], protocols, XCB_ATOM_ATOM, list, 32);
        for (int k = 0; k < count; ++k) {
            if (list[k] == ping)
                found = children[i];
        }
    }
    free(tree);
    return found;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s PID SECONDS\n", argv[0]);
        return 2;
    }
    const uint32_t pid = (uint32_t)atol(argv[1]);
    const double seconds = atof(argv[2]);
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(NULL, &screenNumber);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");

    xcb_window_t window = XCB_WINDOW_NONE;
    for (int tries = 0; tries < 600 && window == XCB_WINDOW_NONE; ++tries) {
        window = findWindow(c, root, pid, pidAtom, protocols, ping);
        if (window == XCB_WINDOW_NONE)
            usleep(100000);
    }
    if (window == XCB_WINDOW_NONE) {
        fprintf(stderr, "no window of process %u takes pings\n", pid);
        return 1;
    }
    /* The answers go to the root window, to those selecting its structure events. */
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const double start = nowMs();
    double longest = 0, longestAt = 0;
    long pings = 0;
    uint32_t sequence = 1;
    while (nowMs() - start < seconds * 1000) {
        xcb_client_message_event_t message;
        memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = ++sequence;
        message.data.data32[2] = window;
        const double sent = nowMs();
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, (const char*)&message);
        xcb_flush(c);
        int answered = 0;
        while (!answered && nowMs() - start < seconds * 1000 + 60000) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                if (xcb_connection_has_error(c))
                    goto done;
                usleep(500);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const xcb_client_message_event_t* answer = (const xcb_client_message_event_t*)event;
                answered = answer->data.data32[0] == ping && answer->data.data32[1] == sequence;
            }
            free(event);
        }
        if (!answered) {
            printf("the window stopped answering\n");
            break;
        }
        const double wait = nowMs() - sent;
        ++pings;
        if (wait > 100)
            printf("wait of %.0f ms at %.1f s\n", wait, (sent - start) / 1000);
        if (wait > longest) {
            longest = wait;
            longestAt = (sent - start) / 1000;
        }
        fflush(stdout);
        usleep(10000);
    }
done:
    printf("pings answered: %ld; longest wait %.0f ms at %.1f s\n", pings, longest, longestAt);
    xcb_disconnect(c);
    return 0;
}
