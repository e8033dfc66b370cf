"""The operator's windows on a desktop: the installed program on Xvfb under openbox, against
the host simulator's host on 127.0.0.1, worked through the X server with real pointer and key
events."""

import os
import shutil
import tempfile
import time
import unittest

from desktop import Desktop, desktop_station, wait_for
from station_harness import Host

WORK = os.environ.get("KELVANE_TEST_WORK", tempfile.gettempdir())

MAIN_TITLE = "^Kelvane - "
RAIL_TITLE = "^Rail image$"


class DesktopTest(unittest.TestCase):
    """One desktop, one host and one station per test."""

    def setUp(self):
        self.desktop = Desktop()
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        self.host = Host()
        self.addCleanup(self.host.close)
        self.station = None

    def tearDown(self):
        if self.station is not None and self.station.process.poll() is None:
            self.station.stop()
        if self.station is not None:
            shutil.rmtree(self.station.root, ignore_errors=True)

    def start_station(self, **options):
        root = os.path.join(WORK, "desktop_" + self.id().split(".")[-1])
        self.station = desktop_station(self.desktop, root, self.host.port, **options)
        self.station.start()
        self.host.accept()

    def window(self, title, timeout=60):
        return self.desktop.wait_window(name=title, pid=self.station.process.pid, timeout=timeout)

    def main_dialog(self):
        """The main dialog, once the system runs (its title says so)."""
        return self.window(MAIN_TITLE + ".*running")

    def stop_within(self, seconds):
        """SIGTERM; the exit code, asserting the process ended within the time."""
        started = time.monotonic()
        code = self.station.stop(timeout=seconds)
        self.assertLess(time.monotonic() - started, seconds)
        return code

    # Catches a program whose windows the window manager does not take (no frame, not
    # mapped) and a SIGTERM that does not end it, with 0, while they stand.
    def test_main_dialog_and_rail_window_stand_framed(self):
        self.start_station()
        for window in (self.main_dialog(), self.window(RAIL_TITLE)):
            left, right, top, bottom = self.desktop.frame_extents(window)
            self.assertGreater(top, 0, "no title bar on %s" % self.desktop.title(window))
        self.assertEqual(self.stop_within(10), 0)


if __name__ == "__main__":
    unittest.main()
