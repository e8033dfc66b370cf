"""A desktop of its own for the operator's windows: Xvfb on a free display, openbox as its window
manager, and the X tools that work it as an operator would (xdotool sends real pointer and key
events through the X server; xwininfo and xprop read what the window manager made of a window).

    with Desktop() as desktop:
        station = desktop_station(desktop, root, port)   # the end-to-end harness's Station
        station.start()
        window = desktop.wait_window(name="^Kelvane", pid=station.process.pid)
        desktop.click(window, 10, 10, button=3)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "end_to_end"))

from station_harness import Station, wait_until  # noqa: E402


class DesktopError(RuntimeError):
    pass


class Desktop:
    """Xvfb with openbox on it. Every process it starts ends with stop() (or the with block)."""

    def __init__(self, width=1600, height=1000):
        self.width = width
        self.height = height
        self.display = None
        self.folder = None
        self.xvfb = None
        self.openbox = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        self.folder = tempfile.mkdtemp(prefix="kelvane_desktop_")
        read_end, write_end = os.pipe()
        # -displayfd: the server takes the first free display number and names it on the pipe.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            with os.fdopen(read_end) as f:
                number = f.readline().strip()
            if not number:
                raise DesktopError("Xvfb did not start")
            self.display = ":" + number
            # The window manager reads no configuration of the user's: a folder of its own.
            env = self.env()
            env["XDG_CONFIG_HOME"] = os.path.join(self.folder, "config")
            self.openbox = subprocess.Popen(
                ["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                stderr=open(os.path.join(self.folder, "openbox.err"), "w"))
            if not wait_until(self.window_manager_running, 30):
                raise DesktopError("openbox did not take the display")
        except BaseException:
            self.stop()
            raise

    def stop(self):
        for process in (self.openbox, self.xvfb):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(30)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.openbox = self.xvfb = None
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def env(self, base=None):
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.display
        env.pop("XAUTHORITY", None)
        return env

    def tool(self, *args, check=True):
        """Runs an X tool on this display; its standard output."""
        done = subprocess.run(list(args), env=self.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60)
        if check and done.returncode != 0:
            raise DesktopError("%s: %s" % (" ".join(args), done.stderr.strip()))
        return done.stdout

    def window_manager_running(self):
        # An EWMH window manager names its check window on the root window.
        out = self.tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        return "window id #" in out

    # Windows -----------------------------------------------------------------------------

    def windows(self, name=None, pid=None, visible=True):
        """Ids of the windows whose title matches the regular expression name and (or) whose
        process is pid; only mapped ones unless visible is False."""
        # Every condition must hold (xdotool takes any one of them by default).
        args = ["xdotool", "search", "--all"]
        if visible:
            args.append("--onlyvisible")
        if pid is not None:
            args += ["--pid", str(pid)]
        if name is not None:
            args += ["--name", name]
        elif pid is None:
            args += ["--name", "."]
        out = self.tool(*args, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name=None, pid=None, timeout=60):
        found = []

        def seen():
            found[:] = self.windows(name=name, pid=pid)
            return bool(found)

        if not wait_until(seen, timeout, step=0.2):
            raise DesktopError("no window %r of process %s within %s s" % (name, pid, timeout))
        return found[0]

    def title(self, window):
        return self.tool("xdotool", "getwindowname", str(window)).rstrip("\n")

    def window_type(self, window):
        """The window's _NET_WM_WINDOW_TYPE atoms, e.g. ['_NET_WM_WINDOW_TYPE_POPUP_MENU']."""
        out = self.tool("xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE", check=False)
        return re.findall(r"_NET_WM_WINDOW_TYPE_\w+", out)

    def client_geometry(self, window):
        """(left, top, width, height) of the window's own area on the screen."""
        out = self.tool("xwininfo", "-id", str(window))

        def value(label):
            return int(re.search(label + r":\s+(-?\d+)", out).group(1))

        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def frame_extents(self, window):
        """(left, right, top, bottom) the window manager's frame adds; zeros when it adds none."""
        out = self.tool("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return tuple(int(v) for v in m.groups()) if m else (0, 0, 0, 0)

    def frame_geometry(self, window):
        """(left, top, width, height) of the window with its frame."""
        x, y, w, h = self.client_geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def work_area(self):
        """(left, top, width, height) the window manager leaves to windows."""
        out = self.tool("xprop", "-root", "_NET_WORKAREA")
        values = [int(v) for v in re.findall(r"-?\d+", out.split("=", 1)[1])]
        return tuple(values[:4])

    def active_window(self):
        out = self.tool("xdotool", "getactivewindow", check=False).strip()
        return int(out) if out else None

    # Input -------------------------------------------------------------------------------

    def move_pointer(self, window, x, y):
        """The pointer to (x, y) of the window's own area."""
        self.tool("xdotool", "mousemove", "--sync", "--window", str(window), str(x), str(y))

    def click(self, window, x, y, button=1):
        """A real press and release of the button at (x, y) of the window's own area."""
        self.move_pointer(window, x, y)
        self.tool("xdotool", "click", str(button))

    def key(self, window, *keys):
        """Key strokes (xdotool names: Escape, Return, Down, alt+F4 ...) to the focused window
        once window has the focus."""
        self.tool("xdotool", "windowactivate", "--sync", str(window), check=False)
        self.tool("xdotool", "key", "--clearmodifiers", *keys)

    # Pixels ------------------------------------------------------------------------------

    def grab(self, left=0, top=0, width=None, height=None):
        """The screen's pixels in the rectangle as bytes of RGB, row by row."""
        width = width or self.width
        height = height or self.height
        done = subprocess.run(
            ["ffmpeg", "-v", "error", "-f", "x11grab", "-video_size", "%dx%d" % (width, height),
             "-i", "%s+%d,%d" % (self.display, left, top), "-frames:v", "1", "-f", "rawvideo",
             "-pix_fmt", "rgb24", "-"], stdout=subprocess.PIPE, check=True, timeout=60)
        return done.stdout

    def client_pixels(self, window):
        """The window's own area as (width, height, RGB bytes)."""
        x, y, w, h = self.client_geometry(window)
        return w, h, self.grab(x, y, w, h)

    def wait_drawn(self, window, timeout=60):
        """The window's pixels once it has drawn itself (more than one colour)."""
        got = []

        def drawn():
            got[:] = [self.client_pixels(window)]
            return len(set(got[0][2][:3 * got[0][0] * got[0][1]])) > 1

        if not wait_until(drawn, timeout, step=0.2):
            raise DesktopError("window %d did not draw itself within %s s" % (window, timeout))
        return got[0]

    def screenshot(self, path):
        """The whole screen as a PNG file."""
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-video_size",
                        "%dx%d" % (self.width, self.height), "-i", self.display,
                        "-frames:v", "1", path], check=True, timeout=60)


def desktop_station(desktop, root, port, answer_boxes=True, **options):
    """The end-to-end harness's Station shown on the desktop (the X platform on its display).
    answer_boxes=False leaves message boxes standing for the test to work."""
    station = Station(root, port, **options)
    station.env = desktop.env(station.env)
    station.env["QT_QPA_PLATFORM"] = "xcb"
    if not answer_boxes:
        del station.env["KELVANE_UNATTENDED"]
    return station


def square_outlines(width, height, pixels, sides=range(10, 21)):
    """Centres of the square outlines in the pixels (one colour, 10 to 20 px a side with
    blended corners, another colour inside): the indicators of check boxes. Radio buttons are
    round and the other controls larger, so they give none."""

    def at(x, y):
        i = 3 * (y * width + x)
        return pixels[i:i + 3]

    found = []
    for y in range(height - min(sides)):
        for x in range(width - min(sides)):
            c = at(x + 1, y)
            if at(x + 2, y) != c or at(x + 1, y + 1) == c:
                continue
            edge = 1
            while x + 1 + edge < width and at(x + 1 + edge, y) == c:
                edge += 1
            side = edge + 2
            if side not in sides or y + side > height or x + side > width:
                continue
            inner = range(1, side - 1)
            if (all(at(x, y + k) == c for k in inner)
                    and all(at(x + side - 1, y + k) == c for k in inner)
                    and all(at(x + k, y + side - 1) == c for k in inner)
                    and at(x + side // 2, y + side // 2) != c):
                found.append((x + side // 2, y + side // 2))
    return found


def wait_for(condition, timeout, message):
    if not wait_until(condition, timeout, step=0.2):
        raise AssertionError(message)
    return True

