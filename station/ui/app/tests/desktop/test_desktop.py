"""The operator's windows on a desktop: the installed program on Xvfb under openbox, against
the host simulator's host on 127.0.0.1, worked through the X server with real pointer and key
events."""

import glob
import os
import shutil
import tempfile
import threading
import time
import unittest

from desktop import Desktop, desktop_station, square_outlines, wait_for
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

    def make_station(self, **options):
        root = os.path.join(WORK, "desktop_" + self.id().split(".")[-1])
        self.station = desktop_station(self.desktop, root, self.host.port, **options)

    def start_station(self, **options):
        self.make_station(**options)
        self.station.start()
        self.host.accept()

    def window(self, title, timeout=60):
        return self.desktop.wait_window(name=title, pid=self.station.process.pid, timeout=timeout)

    def main_dialog(self):
        """The main dialog, once the system runs (its title says so)."""
        return self.window(MAIN_TITLE + ".*running")

    def view(self, window):
        """The window's pixels without the bottom and right 20 px (its scroll bars)."""
        width, height, pixels = self.desktop.client_pixels(window)
        return b"".join(pixels[3 * y * width:3 * (y * width + width - 20)]
                        for y in range(height - 20))

    def changes(self, window, before, what, timeout=30):
        wait_for(lambda: self.view(window) != before, timeout, what)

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

    # Catches a rail window that takes no input while the main dialog runs (a modal run of the
    # main dialog that blocks the program's other windows): a right click shows no context
    # menu, and neither the menu's entries nor the scroll arrows change the view.
    def test_rail_window_takes_input_beside_the_main_dialog(self):
        self.start_station()
        self.main_dialog()
        rail = self.window(RAIL_TITLE)
        width, height, _ = self.desktop.wait_drawn(rail)
        pid = self.station.process.pid
        known = set(self.desktop.windows(pid=pid))
        before = self.view(rail)
        self.desktop.click(rail, 300, 200, button=3)
        opened = []
        wait_for(lambda: opened.extend(w for w in self.desktop.windows(pid=pid)
                                       if w not in known) or opened, 20, "no context menu")
        left, top, _, _ = self.desktop.client_geometry(rail)
        self.assertEqual(self.desktop.client_geometry(opened[0])[:2], (left + 300, top + 200),
                         "the menu does not open at the pointer")
        # The menu's last entry turns the grid on or off, which redraws the image.
        self.desktop.tool("xdotool", "key", "Up", "Return")
        self.changes(rail, before, "the menu's grid entry changed nothing")
        # The right arrow of the horizontal bar (16 px high, left of the vertical bar's end).
        before = self.view(rail)
        self.desktop.click(rail, width - 24, height - 8)
        self.changes(rail, before, "the scroll arrow did not pan the view")
        self.assertEqual(self.stop_within(10), 0)

    # Catches a click that reaches the test-mode box's command twice: one click then opens two
    # test sessions, two "Test_..." folders under img.
    def test_one_click_on_the_test_mode_box_opens_one_session(self):
        self.start_station()
        main = self.main_dialog()
        boxes = []
        wait_for(lambda: boxes.extend(square_outlines(*self.desktop.client_pixels(main)))
                 or boxes, 30, "no check box drawn in the main dialog")
        self.assertEqual(len(boxes), 1, "the test-mode box is the dialog's only check box")
        self.desktop.click(main, *boxes[0])
        img = os.path.join(self.station.data, "QuorinData", "img")

        def sessions():
            return glob.glob(os.path.join(img, "Test_*"))

        wait_for(sessions, 30, "the click opened no test session")
        # The close that the signal asks for runs after the click's work.
        self.assertEqual(self.stop_within(10), 0)
        self.assertEqual(len(sessions()), 1, sessions())

    # Catches a signal that stops the system but leaves the process waiting while a dialog
    # runs over the main dialog, a code other than 0, and a lock that stops the next start.
    def test_sigterm_with_the_options_dialog_open_ends_the_program(self):
        self.start_station()
        main = self.main_dialog()
        self.desktop.wait_drawn(main)
        # The system menu's glyph at the left end of the menu bar; its first entry.
        self.desktop.click(main, 10, 8)
        pid = self.station.process.pid
        wait_for(lambda: len(self.desktop.windows(pid=pid)) > 2, 20, "the system menu did not open")
        self.desktop.tool("xdotool", "key", "Down", "Return")
        self.window("^Options$", timeout=20)
        self.assertEqual(self.stop_within(10), 0)
        self.station.start()
        self.host.accept()
        self.main_dialog()
        self.assertEqual(self.stop_within(10), 0)

    # Catches a signal that waits for the operator to answer a message box (here the warning
    # that the data volume is not the station's, shown while the main dialog starts).
    def test_sigterm_with_a_message_box_open_ends_the_program(self):
        self.make_station(answer_boxes=False)
        self.station.env["KELVANE_VOLUMES"] = "OTHER=" + self.station.data
        self.station.start()
        box = self.desktop.wait_window(pid=self.station.process.pid)
        self.desktop.wait_drawn(box)
        self.assertEqual(self.stop_within(10), 0)

    def flood(self, ids, stop, sent):
        """Display requests for the ids in turn, as fast as the host can send, until stop is
        set or the station closes the connection; sent[0] counts them."""
        while not stop.is_set():
            try:
                self.host.send("display_request", id=ids[sent[0] % len(ids)])
            except OSError:
                return
            sent[0] += 1

    # Catches display requests that queue one draw each when they come faster than the rail
    # window draws them: the window shows images ever further behind the host's newest request,
    # and a signal goes unanswered while the queue drains.
    def test_flood_of_display_requests_shows_the_newest_and_yields_to_sigterm(self):
        self.start_station()
        rail = self.window(RAIL_TITLE)
        self.host.log_in()
        self.host.send("start_acquisition", name="Desktop-flood")
        self.host.take("start_acquisition_ack")
        position = self.host.wait_for_track(20000)
        sent = self.host.request_both_rails(1, [position - 15000 + 600 * k for k in range(2)])
        reports = self.host.reports(sent)
        served = [i for i in sorted(sent) if [r[0] for r in reports[i]] == ["image_served"]]
        self.assertEqual(len(served), 4, reports)
        # The last image is asked for only once, after thousands of requests for the others.
        for k in range(5000):
            self.host.send("display_request", id=served[k % 3])
        self.host.send("display_request", id=served[3])
        wait_for(lambda: self.desktop.title(rail) == "Image_%08u" % served[3], 20,
                 "the newest request is not shown: %s" % self.desktop.title(rail))
        stop = threading.Event()
        sent = [0]
        flooding = threading.Thread(target=self.flood, args=(served, stop, sent))
        flooding.start()
        try:
            wait_for(lambda: sent[0] >= 5000, 60, "the host could not send its requests")
            self.assertEqual(self.stop_within(10), 0)
        finally:
            stop.set()
            flooding.join()


if __name__ == "__main__":
    unittest.main()
