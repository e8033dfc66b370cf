"""The whole station end to end: the program in a process of its own, on the simulated board,
cameras and vehicle, against the host simulator over 127.0.0.1; its files checked by the
independent reader and by standard tools (file, djpeg, ffprobe)."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import station_harness as harness
from station_harness import Host, Station, check_raw, raw_image, wait_until

WORK = os.environ.get("KELVANE_TEST_WORK", tempfile.gettempdir())


def work_folder(name):
    return os.path.join(WORK, "e2e_" + name)


class EndToEndTest(unittest.TestCase):
    def setUp(self):
        self.host = Host()
        self.station = None

    def tearDown(self):
        if self.station is not None and self.station.process.poll() is None:
            self.station.stop()
        self.host.close()

    def start_station(self, **options):
        self.station = Station(work_folder(self.id().split(".")[-1]), self.host.port, **options)
        self.station.start()
        self.host.accept()

    def log_in(self, session=5):
        self.host.log_in(session)

    def request_both_rails(self, first_id, positions):
        return self.host.request_both_rails(first_id, positions)

    def stop_and_close(self):
        self.assertEqual(self.station.stop(), 0, "the station did not close with exit code 0")

    # Catches any break along the whole road of a request as a host sees it: log-in, start,
    # requests of both rails served as raw files that hold the simulated cameras' lines of the
    # stretch asked for, status, display, simulation on and off, stop, JPEG copies that the
    # standard tools read and that hold the raw image turned by a quarter.
    def test_acquisition_serves_both_rails(self):
        self.start_station()
        self.log_in()
        session = "E2E-acquisition"
        self.host.send("start_acquisition", name=session)
        self.host.take("start_acquisition_ack", value=0)
        position = self.host.wait_for_track(20000)
        self.assertGreaterEqual(position, 20000, "the vehicle did not move")
        # Stretches well behind the newest track, 600 units apart so none covers another.
        positions = [position - 15000 + 600 * k for k in range(10)]
        sent = self.request_both_rails(1, positions)
        reports = self.host.reports(sent)
        origins = {}
        served = []
        for request_id, (side, at) in sorted(sent.items()):
            self.assertEqual(len(reports[request_id]), 1, "request %d" % request_id)
            name, values = reports[request_id][0]
            self.assertEqual(name, "image_served", "request %d: %s" % (request_id, values))
            self.assertEqual(values["position"], at + 192)
            check_raw(self, self.station, session, request_id, side, values["position"], origins)
            served.append(request_id)

        status = self.host.station_position()
        self.assertGreater(status, position)
        self.host.send("display_request", id=served[0])
        self.host.send("link_check")
        self.host.take("link_check_reply")
        self.host.send("simulation_on")
        self.host.take("simulation_on_ack")
        self.host.send("simulation_off")
        self.host.take("simulation_off_ack")
        self.host.send("stop_acquisition")
        self.host.take("stop_acquisition_ack")

        # The copies are made once the acquisition has stopped.
        jpgs = {i: self.station.image_path("jpg", session, i) for i in served}
        self.assertTrue(wait_until(lambda: all(os.path.exists(p) for p in jpgs.values()), 120))
        time.sleep(1)
        for request_id, path in jpgs.items():
            described = subprocess.run(["file", "-b", path], check=True, text=True,
                                       stdout=subprocess.PIPE).stdout
            self.assertIn("JPEG image data", described)
            self.assertIn("2304x512", described)
            self.assertIn("components 1", described)
            width, height, _ = raw_image.jpeg_pixels(path)
            self.assertEqual((width, height), (2304, 512))
        self.stop_and_close()

    # Catches a JPEG copy that is not its raw image: decoded by djpeg, it must be the raw image
    # turned by a quarter, within what quality-75 compression changes; the camera lines' ramps
    # make the raw image one line over, or the other rail's, already fail.
    def test_jpeg_copies_hold_their_raw_images(self):
        self.start_station()
        self.log_in()
        session = "E2E-jpeg"
        self.host.send("start_acquisition", name=session)
        self.host.take("start_acquisition_ack")
        position = self.host.wait_for_track(20000)
        sent = self.request_both_rails(1, [position - 15000 + 600 * k for k in range(10)])
        reports = self.host.reports(sent)
        self.host.send("stop_acquisition")
        self.host.take("stop_acquisition_ack")
        served = [i for i in sent if [r[0] for r in reports[i]] == ["image_served"]]
        self.assertEqual(len(served), len(sent))
        jpgs = {i: self.station.image_path("jpg", session, i) for i in served}
        self.assertTrue(wait_until(lambda: all(os.path.exists(p) for p in jpgs.values()), 120))
        time.sleep(1)
        self.stop_and_close()
        wrong = {}
        for request_id, path in sorted(jpgs.items()):
            raw = raw_image.read_raw(self.station.image_path("img", session, request_id))
            try:
                raw_image.check_jpeg_content(path, raw)
            except raw_image.RawImageError as e:
                wrong[request_id] = str(e)
        self.assertEqual(wrong, {}, "JPEG copies that are not their raw images")

    # Catches a display request that does not reach the rail window, or shows another image:
    # under Xvfb the screen's grab (by ffmpeg) must hold the served image, its lines running
    # across the window, each column one camera line with its tag bytes on top.
    def test_display_request_shows_the_served_image(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "2560x1200x24", "-nolisten", "tcp"], pass_fds=[write_end],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            with os.fdopen(read_end) as f:
                display = ":" + f.readline().strip()
            self.station = Station(work_folder("display"), self.host.port)
            self.station.env["DISPLAY"] = display
            del self.station.env["QT_QPA_PLATFORM"]
            self.station.start()
            self.host.accept()
            self.log_in()
            session = "E2E-display"
            self.host.send("start_acquisition", name=session)
            self.host.take("start_acquisition_ack")
            position = self.host.wait_for_track(20000)
            sent = self.request_both_rails(1, [position - 10000])
            reports = self.host.reports(sent)
            self.assertEqual([r[0] for r in reports[2]], ["image_served"])
            raw = raw_image.read_raw(self.station.image_path("img", session, 2))
            first, tagged, _ = raw_image.tagged_lines(raw)
            self.assertEqual(tagged, 2304)
            self.host.send("display_request", id=2)
            shown = []
            self.assertTrue(wait_until(lambda: self.shown_lines(display, shown), 60, step=0.5),
                            "no camera lines on the screen")
            lines = shown[-1]
            self.assertGreater(len(lines), 1500, "too little of the image is shown")
            outside = [t for t in lines if not first <= t < first + 2304]
            self.assertEqual(outside, [], "the window shows lines of another stretch")
        finally:
            try:
                if self.station is not None and self.station.process.poll() is None:
                    self.assertEqual(self.station.stop(), 0)
            finally:
                xvfb.terminate()
                xvfb.wait(30)

    def shown_lines(self, display, shown, width=2560, height=1200):
        """Grabs the screen; appends the camera lines its image shows (by their tag bytes, on
        the four screen rows above rows that run as the cameras' ramp) and says whether any."""
        grab = subprocess.run(["ffmpeg", "-v", "error", "-f", "x11grab", "-video_size",
                               "%dx%d" % (width, height), "-i", display, "-frames:v", "1",
                               "-f", "rawvideo", "-pix_fmt", "gray", "-"],
                              stdout=subprocess.PIPE, check=True).stdout

        def row(y):
            return grab[y * width:(y + 1) * width]

        def steps(y, step):
            r = row(y)
            return sum(1 for x in range(100, 1100) if (r[x + 1] - r[x]) & 255 == step)

        for y in range(0, height - 40):
            if steps(y, 1) > 900 and all(steps(y + 4 + k, 3) > 900 for k in range(32)):
                tag_rows = [row(y + i) for i in range(4)]
                lines = []
                for x in range(width):
                    tag = sum(tag_rows[i][x] << (8 * i) for i in range(4))
                    # A column of the image: its ramp below the tag matches the tag.
                    if all(row(y + 4 + k)[x] == (tag * 3 + 4 + k) & 255 for k in range(32)):
                        lines.append(tag)
                shown.append(lines)
                return bool(lines)
        return False

    # Catches a run form (0x1B10) that is not served like the acquisition it starts, AVI files
    # that a standard reader does not take (both rails are recorded while recording is on), and
    # files that do not play as long as the acquisition ran (each picture stacks six of the
    # frames the cameras delivered).
    def test_run_form_records_video(self):
        self.start_station(video=True)
        self.log_in(session=7)
        session = "E2E-run"
        self.host.send("start_run", name=session)
        started = time.monotonic()
        self.host.take("start_run_ack", value=0)
        acknowledged = time.monotonic()
        position = self.host.wait_for_track(20000)
        sent = self.request_both_rails(100, [position - 12000, position - 11000])
        reports = self.host.reports(sent)
        origins = {}
        for request_id, (side, at) in sent.items():
            self.assertEqual([r[0] for r in reports[request_id]], ["image_served"])
            check_raw(self, self.station, session, request_id, side, at + 192, origins)
        stopping = time.monotonic()
        self.host.send("stop_run")
        self.host.take("stop_run_ack")
        stopped = time.monotonic()
        for rail in ("Left_Rail.avi", "Right_Rail.avi"):
            path = os.path.join(self.station.session_folder("avi", session), rail)
            self.assertTrue(wait_until(lambda: os.path.exists(path), 30), path)
            probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_streams",
                                    "-of", "json", path], check=True, text=True,
                                   stdout=subprocess.PIPE).stdout
            stream = json.loads(probe)["streams"][0]
            self.assertEqual((stream["codec_type"], stream["width"], stream["height"]),
                             ("video", 512, 768), rail)
            pictures = int(stream["nb_read_frames"])
            self.assertGreater(pictures, 0, rail)
            numerator, denominator = stream["r_frame_rate"].split("/")
            duration = pictures * int(denominator) / int(numerator)
            # The grab runs between the start and the stop, give or take the picture that the
            # stop cuts short.
            self.assertGreaterEqual(duration, (stopping - acknowledged) * 0.9, rail)
            self.assertLessEqual(duration, (stopped - started) * 1.1 + 0.1, rail)
        self.stop_and_close()

    # Catches a brief break of the host connection that ends the session or the acquisition:
    # the station reconnects within milliseconds, and the host goes on in the same session (a
    # keep-alive answered, status, a second log-in refused as in any logged-in state) with the
    # acquisition it started before the break, whose requests are served into its folder.
    def test_host_reconnect_keeps_the_session_and_acquisition(self):
        self.start_station()
        self.log_in()
        session = "E2E-reconnect"
        self.host.send("start_acquisition", name=session)
        self.host.take("start_acquisition_ack")
        self.host.wait_for_track(8000)
        self.host.sim.close()
        self.host.accept(timeout=60)
        self.host.send("keep_alive")
        self.host.take("keep_alive_reply")
        position = self.host.wait_for_track(20000)
        self.assertGreaterEqual(position, 20000, "the acquisition stopped with the break")
        self.host.send("login", session=5)
        self.host.take("rejected", one=1, id=0x0010)
        sent = self.request_both_rails(500, [position - 10000])
        reports = self.host.reports(sent)
        origins = {}
        for request_id, (side, at) in sent.items():
            self.assertEqual([r[0] for r in reports[request_id]], ["image_served"])
            check_raw(self, self.station, session, request_id, side, at + 192, origins)
        self.host.send("stop_acquisition")
        self.host.take("stop_acquisition_ack")
        self.stop_and_close()

    # Catches a demonstration that fails against the session of the one before it: started
    # straight after it, the second finds that session still held (the station lets it go at
    # its next link check only), its login rejected, and must carry on in it with an
    # acquisition of its own, every request with its one report and every file sound.
    def test_demonstrations_straight_after_one_another(self):
        root = work_folder("back_to_back")
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(root)
        port_file = os.path.join(root, "port")
        short = ("--duration", "4", "--session")
        first = self.start_demo(root, "first.out", *short, "E2E-first", "--port-file", port_file)
        self.assertTrue(wait_until(lambda: os.path.exists(port_file), 30))
        with open(port_file) as f:
            port = f.read().strip()
        self.station = Station(os.path.join(root, "station"), int(port))
        self.station.start()
        self.assert_demo_passes(root, "first", first)
        second = self.start_demo(root, "second.out", *short, "E2E-second", "--port", port)
        self.assert_demo_passes(root, "second", second)
        self.stop_and_close()

    def start_demo(self, root, output, *args):
        """A demonstration whose files are checked in the station's volume under root, its
        output going to the file output there."""
        return subprocess.Popen(
            [sys.executable, os.path.join(harness.SOURCE_DIR, "tools", "host_sim", "host_sim.py"),
             "--demo", "--data", os.path.join(root, "station", "data")] + list(args),
            stdout=open(os.path.join(root, output), "w"), stderr=subprocess.STDOUT)

    def assert_demo_passes(self, root, name, demo):
        try:
            code = demo.wait(600)
        finally:
            if demo.poll() is None:
                demo.kill()
        with open(os.path.join(root, name + ".out")) as f:
            self.assertEqual(code, 0, "%s demonstration:\n%s" % (name, f.read()[-3000:]))

    # Catches a request that gets no report, or two, under load: at least 2,000 requests of
    # both cameras, each with exactly one report, except those the session log names as
    # dropped (the drops the protocol allows).
    def test_every_request_gets_one_report(self):
        root = work_folder("every_request")
        os.makedirs(root, exist_ok=True)
        summary_path = os.path.join(root, "summary.json")
        port_file = os.path.join(root, "port")
        if os.path.exists(port_file):
            os.remove(port_file)
        demo = self.start_demo(
            root, "demo.out", "--port-file", port_file, "--count", "2000", "--interval", "0.04",
            "--duration", "900", "--display-every", "50", "--jpeg-timeout", "600",
            "--summary-json", summary_path)
        try:
            self.assertTrue(wait_until(lambda: os.path.exists(port_file), 30))
            with open(port_file) as f:
                port = int(f.read())
            self.station = Station(os.path.join(root, "station"), port, logging=False)
            self.station.start()
            demo.wait(1200)
        finally:
            if demo.poll() is None:
                demo.kill()
        self.stop_and_close()
        with open(summary_path) as f:
            summary = json.load(f)
        self.assertGreaterEqual(summary["requests"], 2000)
        self.assertEqual(summary["duplicate"], [])
        self.assertEqual(summary["unexpected"], [])
        self.assertEqual((summary["raw_bad"], summary["jpeg_bad"]), (0, 0), summary["problems"])
        self.assertEqual(summary["raw_checked"], summary["served"])
        log = self.station.session_log()
        for request_id in summary["missing"]:
            self.assertIn("Image request %d dropped" % request_id, log)
        self.assertEqual(summary["served"] + summary["covered"] + summary["failed"] +
                         len(summary["missing"]), summary["requests"])
        # Some 2.5 GB of images: kept only when the test fails.
        shutil.rmtree(self.station.data, ignore_errors=True)


def default_interrupt():
    # A shell ignores SIGINT in what it starts in the background, and a shell script cannot
    # catch a signal it was started ignoring; a terminal's foreground never ignores it.
    signal.signal(signal.SIGINT, signal.SIG_DFL)


class ScriptsRunTest(unittest.TestCase):
    """scripts/run as a new user runs it: a fresh clone, one command."""

    def setUp(self):
        # A clone of each case's own: ctest runs the cases at once, and each looks at what
        # its clone built and which of its processes run.
        self.clone = work_folder("clone-" + self._testMethodName)
        subprocess.run(["rm", "-rf", self.clone], check=True)
        subprocess.run(["git", "clone", "-q", harness.SOURCE_DIR, self.clone], check=True)
        # The machine is shared with the rest of the suite: the build takes four cores.
        shim = os.path.join(work_folder("shim"))
        os.makedirs(shim, exist_ok=True)
        with open(os.path.join(shim, "nproc"), "w") as f:
            f.write("#!/bin/sh\necho 4\n")
        os.chmod(os.path.join(shim, "nproc"), 0o755)
        self.env = dict(os.environ)
        self.env["PATH"] = shim + ":" + self.env["PATH"]
        self.env.pop("DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env["XDG_RUNTIME_DIR"] = os.path.join(self.clone, "build", "runtime")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)

    def run_script(self, *args, interrupt_after=None):
        process = subprocess.Popen([os.path.join(self.clone, "scripts", "run")] + list(args),
                                   cwd=self.clone, env=self.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True, start_new_session=True,
                                   preexec_fn=default_interrupt)
        if interrupt_after:
            lines = []
            for line in process.stdout:
                lines.append(line)
                if line.rstrip().endswith("(start_acquisition)"):
                    break
            time.sleep(interrupt_after)
            # A Ctrl-C at the terminal: SIGINT to the whole foreground process group.
            os.killpg(process.pid, signal.SIGINT)
            rest, _ = process.communicate(timeout=600)
            return process.returncode, "".join(lines) + rest
        output, _ = process.communicate(timeout=1800)
        return process.returncode, output

    def station_processes(self):
        mine = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    cmdline = f.read().replace(b"\0", b" ").decode(errors="replace")
                exe = os.readlink("/proc/%s/exe" % pid)
            except OSError:
                continue
            if exe.startswith(self.clone) or ("host_sim.py" in cmdline and self.clone in cmdline):
                mine.append(cmdline)
        return mine

    # Catches a command that does not build, lay out and run the station from a fresh clone,
    # a demonstration that does not end by itself with its summary, a Ctrl-C that leaves a
    # process behind or fails the run, and a lock that stops the next start.
    def test_fresh_clone_runs_and_stops_on_ctrl_c(self):
        code, output = self.run_script("--duration", "10")
        self.assertEqual(code, 0, output[-3000:])
        self.assertIn("summary: every request got its one report", output)
        self.assertRegex(output, r"summary: \d+ requests: \d+ served")
        self.assertIn("request to report latency: median", output)
        self.assertIn("== station closed with exit code 0", output)
        station = os.path.join(self.clone, "build", "station")
        for name in ["Kelvane", "libTholm64.so", "libstrova64.so", "libPeltra64.so",
                     "Kelvane.xml", "log.cfg", "ethernet_link.cfg"] + harness.CATALOGUES:
            self.assertTrue(os.path.exists(os.path.join(station, name)), name)

        code, output = self.run_script("--forever", interrupt_after=8)
        self.assertEqual(code, 0, output[-3000:])
        self.assertIn("stopping on request", output)
        self.assertIn("summary: every request got its one report", output)
        self.assertTrue(wait_until(lambda: not self.station_processes(), 30),
                        self.station_processes())

        code, output = self.run_script("--duration", "4")
        self.assertEqual(code, 0, output[-3000:])

    # Catches a speed at which the simulated vehicle stands still (0, backwards, beyond what it
    # keeps, not a number) that is not refused, or refused only after the build or the
    # station started, or without saying why.
    def test_speed_that_passes_no_track_is_refused_before_anything_starts(self):
        for speed in ["0", "0.0", "-40", "10001", "fast"]:
            with self.subTest(speed=speed):
                code, output = self.run_script("--duration", "5", "--speed", speed)
                self.assertEqual(code, 2, output)
                self.assertEqual(output, "scripts/run: --speed %s: the simulated vehicle would "
                                 "stand still and pass no track, so no image could be served; "
                                 "give a speed above 0 and up to 10000 km/h\n" % speed)
        for made in ["release", "station", "station-data"]:
            self.assertFalse(os.path.exists(os.path.join(self.clone, "build", made)), made)
        self.assertEqual(self.station_processes(), [])


if __name__ == "__main__":
    unittest.main()
