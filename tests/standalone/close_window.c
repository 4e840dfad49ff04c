/* Stands in for a window manager's close button on a bare X server:
 *     qrv_close_window --prepare       creates the WM_PROTOCOLS and WM_DELETE_WINDOW atoms, as a
 *                                      window manager does before programs start (toolkits look
 *                                      them up and offer the protocol only when they exist; the
 *                                      server must run with -noreset to keep them)
 *     qrv_close_window <name prefix>   asks every top-level window whose name starts with the text
 *                                      to close (a WM_DELETE_WINDOW client message), provided the
 *                                      window takes part in that protocol, as a window manager would
 * Exit status 0 when at least one window was asked, 1 when none matched or one does not take
 * part in the protocol, 2 on a usage or X error. */

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <string.h>

static int takesDeleteWindow (Display* display, Window window, Atom deleteWindow)
{
    Atom* protocols = NULL;
    int count = 0, found = 0;

    if (XGetWMProtocols (display, window, &protocols, &count))
    {
        for (int i = 0; i < count; ++i)
            found = found || protocols[i] == deleteWindow;

        XFree (protocols);
    }

    return found;
}

static int nameStartsWith (Display* display, Window window, const char* prefix)
{
    XTextProperty property;
    int matches = 0;

    if (XGetWMName (display, window, &property) && property.value != NULL)
    {
        matches = strncmp ((const char*) property.value, prefix, strlen (prefix)) == 0;
        XFree (property.value);
    }

    return matches;
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf (stderr, "usage: qrv_close_window <name prefix>\n");
        return 2;
    }

    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "qrv_close_window: cannot open the display\n");
        return 2;
    }

    const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);

    if (strcmp (argv[1], "--prepare") == 0)
    {
        XCloseDisplay (display);
        return 0;
    }

    Window root, parent, *children = NULL;
    unsigned int count = 0;
    int asked = 0, refused = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            if (! nameStartsWith (display, children[i], argv[1]))
                continue;

            if (! takesDeleteWindow (display, children[i], deleteWindow))
            {
                fprintf (stderr, "qrv_close_window: window 0x%lx does not take WM_DELETE_WINDOW\n",
                         (unsigned long) children[i]);
                refused = 1;
                continue;
            }

            XEvent event;
            memset (&event, 0, sizeof (event));
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) deleteWindow;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, children[i], False, NoEventMask, &event);
            ++asked;
        }

        XFree (children);
    }

    XSync (display, False);
    XCloseDisplay (display);
    return asked > 0 && ! refused ? 0 : 1;
}
