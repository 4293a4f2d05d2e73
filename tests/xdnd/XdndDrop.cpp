// frametick-xdnd-drop TITLE FILE...
//
// Drags the files onto the top-level X window named TITLE and drops them there, as a
// file manager does, by the XDND protocol (freedesktop.org's "Drag-and-Drop Protocol
// for the X Window System", version 5): enter with the type text/uri-list, one
// position at the window's centre, drop, and the file list handed over through the
// XdndSelection selection. Exit status 0 once the target said it finished, 1 when it
// refused or never answered, 2 for a usage error or no such window.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr long kXdndVersion = 5;
constexpr auto kAnswerLimit = std::chrono::seconds(20);

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

struct Atoms {
    explicit Atoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)),
          enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)),
          status(XInternAtom(d, "XdndStatus", False)),
          drop(XInternAtom(d, "XdndDrop", False)),
          finished(XInternAtom(d, "XdndFinished", False)),
          leave(XInternAtom(d, "XdndLeave", False)),
          selection(XInternAtom(d, "XdndSelection", False)),
          actionCopy(XInternAtom(d, "XdndActionCopy", False)),
          uriList(XInternAtom(d, "text/uri-list", False)),
          targets(XInternAtom(d, "TARGETS", False)),
          netWmName(XInternAtom(d, "_NET_WM_NAME", False)),
          utf8String(XInternAtom(d, "UTF8_STRING", False)) {}
    Atom aware, enter, position, status, drop, finished, leave, selection, actionCopy, uriList, targets, netWmName,
        utf8String;
};

std::string windowName(Display* d, const Atoms& atoms, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(d, w, atoms.netWmName, 0, 1024, False, atoms.utf8String, &type, &format, &count, &after,
                           &data) == Success && data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (name.empty()) {
        char* plain = nullptr;
        if (XFetchName(d, w, &plain) && plain) {
            name = plain;
            XFree(plain);
        }
    }
    return name;
}

bool isAware(Display* d, const Atoms& atoms, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool aware = XGetWindowProperty(d, w, atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                                          &data) == Success && type == XA_ATOM && count == 1;
    if (data) XFree(data);
    return aware;
}

// The mapped, XDND-aware window named `title`, searched depth first.
std::optional<Window> findTarget(Display* d, const Atoms& atoms, Window under, const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, under, &root, &parent, &children, &count)) return std::nullopt;
    std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (windowName(d, atoms, children[i]) == title && isAware(d, atoms, children[i])) return children[i];
        if (auto found = findTarget(d, atoms, children[i], title)) return found;
    }
    return std::nullopt;
}

// "file://" addresses, with every byte outside the unreserved set percent-encoded.
std::string uriList(const std::vector<std::string>& files) {
    std::string list;
    for (const auto& file : files) {
        list += "file://";
        for (unsigned char c : file) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
            if (plain) {
                list += static_cast<char>(c);
            } else {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                list += escaped;
            }
        }
        list += "\r\n";
    }
    return list;
}

void sendClientMessage(Display* d, Window target, Atom type, const long (&data)[5]) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = d;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(d, target, False, NoEventMask, &event);
    XFlush(d);
}

// Hands the file list to whoever asks for the selection.
void answerSelectionRequest(Display* d, const Atoms& atoms, const XSelectionRequestEvent& request,
                            const std::string& list) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    const Atom property = request.property != None ? request.property : request.target;
    if (request.target == atoms.uriList) {
        XChangeProperty(d, request.requestor, property, atoms.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.xselection.property = property;
    } else if (request.target == atoms.targets) {
        const Atom offered[] = {atoms.targets, atoms.uriList};
        XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
        reply.xselection.property = property;
    }
    XSendEvent(d, request.requestor, False, NoEventMask, &reply);
    XFlush(d);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: frametick-xdnd-drop TITLE FILE...\n");
        return 2;
    }
    const std::string title = argv[1];
    const std::vector<std::string> files(argv + 2, argv + argc);

    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "frametick-xdnd-drop: no X display\n");
        return 2;
    }
    Display* d = display.get();
    const Atoms atoms(d);
    const Window root = DefaultRootWindow(d);
    const auto target = findTarget(d, atoms, root, title);
    if (!target) {
        std::fprintf(stderr, "frametick-xdnd-drop: no window named \"%s\" takes drops\n", title.c_str());
        return 2;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, *target, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, *target, root, attributes.width / 2, attributes.height / 2, &x, &y, &child);

    const Window source = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, atoms.selection, source, CurrentTime);
    const std::string list = uriList(files);
    const long src = static_cast<long>(source);

    sendClientMessage(d, *target, atoms.enter, {src, kXdndVersion << 24, static_cast<long>(atoms.uriList), 0, 0});
    sendClientMessage(d, *target, atoms.position,
                      {src, 0, (static_cast<long>(x) << 16) | (y & 0xFFFF), CurrentTime,
                       static_cast<long>(atoms.actionCopy)});

    enum class Stage { WaitingForStatus, WaitingForFinish };
    Stage stage = Stage::WaitingForStatus;
    const auto end = std::chrono::steady_clock::now() + kAnswerLimit;
    while (std::chrono::steady_clock::now() < end) {
        if (!XPending(d)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        XEvent event{};
        XNextEvent(d, &event);
        if (event.type == SelectionRequest) {
            answerSelectionRequest(d, atoms, event.xselectionrequest, list);
        } else if (event.type == ClientMessage && event.xclient.message_type == atoms.status &&
                   stage == Stage::WaitingForStatus) {
            if (!(event.xclient.data.l[1] & 1)) {
                sendClientMessage(d, *target, atoms.leave, {src, 0, 0, 0, 0});
                std::fprintf(stderr, "frametick-xdnd-drop: the window refused the files\n");
                return 1;
            }
            sendClientMessage(d, *target, atoms.drop, {src, 0, CurrentTime, 0, 0});
            stage = Stage::WaitingForFinish;
        } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
            return 0;
        }
    }
    std::fprintf(stderr, "frametick-xdnd-drop: no answer from the window\n");
    return 1;
}
