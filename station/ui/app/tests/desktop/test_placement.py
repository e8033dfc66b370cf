"""Where the operator's windows stand under a window manager: the installed program on Xvfb
under openbox, its windows measured through the X server with the frames openbox gives them."""

import os
import shutil
import struct
import sys
import tempfile
import unittest

from desktop import Desktop, desktop_station, wait_for
from station_harness import Host, wait_until

WORK = os.environ.get("KELVANE_TEST_WORK", tempfile.gettempdir())

MAIN_TITLE = "^Kelvane - .*running"
RAIL_TITLE = "^Rail image$"


def saved_rail_placement(station):
    """The normal rectangle (left, top, right, bottom) of the saved "RailWin" record, or None."""
    path = os.path.join(station.config, "Korvath Rail", "Trevik7260.conf")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3 and fields[0] == "binary" and fields[1].lower() == "railwin":
                record = bytes.fromhex(fields[2])
                if len(record) == 44:
                    return struct.unpack_from("<4i", record, 28)
    return None


def set_saved_rail_placement(station, rect):
    """Saves the rectangle as the "RailWin" record, as a run that ended there would."""
    path = os.path.join(station.config, "Korvath Rail", "Trevik7260.conf")
    record = struct.pack("<IIIiiii4i", 44, 0, 1, -1, -1, -1, -1, *rect).hex()
    with open(path) as f:
        lines = [line for line in f if line.split("\t")[1:2] != ["RailWin"]]
    with open(path, "w") as f:
        f.writelines(lines + ["binary\tRailWin\t%s\n" % record])


def outer(geometry):
    """(left, top, width, height) as (left, top, right, bottom)."""
    left, top, width, height = geometry
    return (left, top, left + width, top + height)


class PlacementTest(unittest.TestCase):
    """One desktop, one host and one station (started as often as a test needs) per test."""

    def setUp(self):
        self.desktop = Desktop()
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        # The window manager names its work area a moment after it takes the display.
        wait_for(lambda: "=" in self.desktop.tool("xprop", "-root", "_NET_WORKAREA", check=False),
                 30, "openbox gave no work area")
        self.host = Host()
        self.addCleanup(self.host.close)
        root = os.path.join(WORK, "placement_" + self.id().split(".")[-1])
        self.station = desktop_station(self.desktop, root, self.host.port)
        self.addCleanup(self.remove_station)

    def remove_station(self):
        if self.station.process is not None and self.station.process.poll() is None:
            self.station.stop()
        shutil.rmtree(self.station.root, ignore_errors=True)

    def start(self):
        self.station.start()
        self.host.accept()

    def stop(self):
        self.assertEqual(self.station.stop(timeout=30), 0)

    def window(self, title):
        # By title alone: the desktop is the test's own, and a search by process and title
        # gives the windows that match either.
        return self.desktop.wait_window(name=title)

    def framed(self, window):
        """The window's outer rectangle, once the window manager has framed it."""
        wait_for(lambda: self.desktop.frame_extents(window)[2] > 0, 60,
                 "no frame on %s" % self.desktop.title(window))
        return outer(self.desktop.frame_geometry(window))

    def stands(self, window, where):
        """The window's outer rectangle once where(rectangle) holds (the window may still be
        placed again for its frame just after the frame appears), or the last one seen."""
        seen = [None]

        def there():
            seen[0] = self.framed(window)
            return where(seen[0])

        wait_until(there, 60, step=0.2)
        return seen[0]

    # Catches a rail window that comes back elsewhere than it was left: placed by its outer
    # rectangle before the window manager had framed it, its client stood where its frame
    # should, so it saved a rectangle a title bar higher and crept 20 px up and 1 px left with
    # every restart until it left the screen.
    def test_rail_window_comes_back_where_it_was_over_three_restarts(self):
        area_left, area_top, area_width, area_height = self.desktop.work_area()
        figures = []
        # The first run has no saved placement: the default rectangle starts at the work
        # area's corner, and so does the frame, title bar and all.
        self.start()
        rail = self.window(RAIL_TITLE)
        first = self.stands(rail, lambda r: r[:2] == (area_left, area_top))
        self.stop()
        saved = saved_rail_placement(self.station)
        figures.append(("first run", first, saved))
        self.assertEqual(first[:2], (area_left, area_top))
        self.assertEqual(saved, first)
        # Then from where an operator might have left it: away from every edge, where a
        # frame placed a title bar too high would show.
        saved = (300, 200, 1200, 600)
        set_saved_rail_placement(self.station, saved)
        for restart in (1, 2, 3):
            self.start()
            rail = self.window(RAIL_TITLE)
            stood = self.stands(rail, lambda r: r == saved)
            title_height = self.desktop.frame_extents(rail)[2]
            self.stop()
            now = saved_rail_placement(self.station)
            figures.append(("restart %d" % restart, stood, now))
            self.assertEqual(stood, saved, "restart %d: the window stood elsewhere" % restart)
            self.assertEqual(now, saved, "restart %d moved the saved rectangle" % restart)
            # The title bar, by which the operator moves the window, is on the screen.
            self.assertGreaterEqual(stood[1], area_top)
            self.assertLessEqual(stood[1] + title_height, area_top + area_height)
            self.assertGreaterEqual(stood[0], area_left)
            self.assertLess(stood[0], area_left + area_width)
        for name, stood, saved_then in figures:
            sys.stderr.write("rail window, %s: stood at %s, saved %s\n"
                             % (name, stood, saved_then))

    # Catches a main dialog placed by a size measured before its frame existed: its frame then
    # ended 3 px from the right and 20 px from the bottom of the work area.
    def test_main_dialog_frame_stands_5_px_from_the_right_and_45_px_from_the_bottom(self):
        left, top, width, height = self.desktop.work_area()
        corner = (left + width - 5, top + height - 45)
        self.start()
        dialog = self.window(MAIN_TITLE)
        frame = self.stands(dialog, lambda r: r[2:] == corner)
        sys.stderr.write("main dialog: frame at %s in the work area %s\n"
                         % (frame, (left, top, width, height)))
        self.stop()
        self.assertEqual(frame[2:], corner)


if __name__ == "__main__":
    unittest.main()
