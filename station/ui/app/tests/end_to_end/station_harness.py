"""The station program in a process of its own, laid out in a folder of its own, with the
host simulator's host on 127.0.0.1 as its peer.

The build gives the program, its catalogues and the station's configuration files through
the environment: KELVANE_PROGRAM, KELVANE_BIN_DIR, KELVANE_STATION_FILES, KELVANE_SOURCE_DIR.
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import time

SOURCE_DIR = os.environ.get("KELVANE_SOURCE_DIR",
                            os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools", "host_sim"))

import host_sim  # noqa: E402
import raw_image  # noqa: E402

CATALOGUES = ["Kelvane-%s.json" % t for t in ("en-us", "de-de", "es-es", "pt-br", "zh-cn")]


def wait_until(condition, timeout, step=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


class Station:
    """One station folder: the program (a hard link, so that it takes its folder for its own),
    the catalogues, Kelvane.xml, log.cfg and an ethernet_link.cfg for the given port; its own
    data volume, settings and run-time folder, so that stations of parallel tests never meet."""

    def __init__(self, root, port, kmh=80, video=False, logging=False):
        shutil.rmtree(root, ignore_errors=True)
        self.root = root
        self.folder = os.path.join(root, "station")
        self.data = os.path.join(root, "data")
        self.config = os.path.join(root, "config")
        self.runtime = os.path.join(root, "runtime")
        for d in (self.folder, self.data, self.config):
            os.makedirs(d)
        os.makedirs(self.runtime, mode=0o700)
        program = os.path.join(self.folder, "Kelvane")
        try:
            os.link(os.environ["KELVANE_PROGRAM"], program)
        except OSError:
            shutil.copy2(os.environ["KELVANE_PROGRAM"], program)
        for name in CATALOGUES:
            shutil.copy(os.path.join(os.environ["KELVANE_BIN_DIR"], name), self.folder)
        for name in ("Kelvane.xml", "log.cfg"):
            shutil.copy(os.path.join(os.environ["KELVANE_STATION_FILES"], name), self.folder)
        with open(os.path.join(self.folder, "ethernet_link.cfg"), "w") as f:
            f.write("; the test's host\n127.0.0.1 %d\n" % port)
        settings = []
        if video:
            settings.append("dword\tVideoCreate\t01000000")
        if logging:
            settings.append("dword\tLogging\t01000000")
        if settings:
            branch = os.path.join(self.config, "Korvath Rail")
            os.makedirs(branch)
            with open(os.path.join(branch, "Trevik7260.conf"), "w") as f:
                f.write("# Kelvane settings: type, name, value bytes in hex\n")
                f.write("\n".join(settings) + "\n")
        # Under LeakSanitizer (the sanitizer build of the suite): fontconfig and, on a display,
        # D-Bus keep their caches for the life of the process, which would turn every clean
        # exit into a failed one.
        suppressions = os.path.join(root, "lsan.supp")
        with open(suppressions, "w") as f:
            f.write("leak:libfontconfig.so\nleak:libdbus-1.so\n")
        self.env = dict(os.environ)
        lsan = self.env.get("LSAN_OPTIONS", "")
        self.env["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + "suppressions=" + suppressions
        self.env.update({
            "QT_QPA_PLATFORM": "offscreen",
            "XDG_CONFIG_HOME": self.config,
            "XDG_RUNTIME_DIR": self.runtime,
            "KELVANE_VOLUMES": "QSTOR=" + self.data,
            "KELVANE_CAMERAS": "gige",
            "KELVANE_UNATTENDED": "1",
            "KELVANE_VEHICLE_KMH": str(kmh),
        })
        self.process = None
        self.output = os.path.join(root, "station.out")

    def start(self):
        with open(self.output, "wb") as out:
            self.process = subprocess.Popen([os.path.join(self.folder, "Kelvane")],
                                            cwd=self.folder, env=self.env, stdout=out,
                                            stderr=subprocess.STDOUT, start_new_session=True)

    def stop(self, timeout=120):
        """SIGTERM, as a service manager ends it; the exit code."""
        if self.process is None:
            return None
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise

    def session_log(self):
        text = ""
        for path in sorted(glob.glob(os.path.join(self.folder, "Quorin_Logs", "*.log"))):
            with open(path, errors="replace") as f:
                text += f.read()
        return text

    def session_folder(self, kind, name):
        return os.path.join(self.data, "QuorinData", kind, name)

    def image_path(self, kind, session, request_id):
        return os.path.join(self.session_folder(kind, session),
                            "Image_%08u.%s" % (request_id, kind))


class Host:
    """The host side: the simulator's Host with a message loop that keeps what arrives."""

    def __init__(self):
        self.sim = host_sim.Host("127.0.0.1", 0)
        self.port = self.sim.port
        self.inbox = []

    def accept(self, timeout=90):
        self.sim.accept(timeout)
        self.inbox = []

    def send(self, message, **fields):
        self.sim.send(message, {k: str(v) for k, v in fields.items()})

    def pump(self, timeout):
        self.inbox.extend(self.sim.poll_messages(timeout))

    def take(self, message, timeout=20, **fields):
        """The first message of that name (and fields) to arrive; others stay in the inbox."""
        deadline = time.monotonic() + timeout
        while True:
            for i, (got, values) in enumerate(self.inbox):
                if got == message and all(values.get(k) == v for k, v in fields.items()):
                    return self.inbox.pop(i)[1]
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %s %s within %s s; inbox %s"
                                     % (message, fields, timeout, self.inbox[-5:]))
            self.pump(min(left, 0.2))

    def reports(self, ids, timeout=60):
        """Every report for the ids, as {id: [(name, values), ...]}, once each has one."""
        got = {i: [] for i in ids}
        deadline = time.monotonic() + timeout
        while any(not r for r in got.values()) and time.monotonic() < deadline:
            self.pump(0.2)
            keep = []
            for name, values in self.inbox:
                if name.startswith("image_") and values["id"] in got:
                    got[values["id"]].append((name, values))
                else:
                    keep.append((name, values))
            self.inbox = keep
        return got

    def log_in(self, session=5):
        self.send("keep_alive")
        self.take("not_logged_in", session=9)
        self.send("login", session=session)
        self.take("login_reply", w1=1, w2=2, w3=9, w4=9)
        self.send("ready")

    def request_both_rails(self, first_id, positions):
        """One request per rail at each position; {id: (side, position)}."""
        sent = {}
        request_id = first_id
        for position in positions:
            for side in (1, 0):
                self.send("image_request", id=request_id, position=position, length=384,
                          flags=0 if side == 1 else 1)
                sent[request_id] = (side, position)
                request_id += 1
        return sent

    def station_position(self):
        self.send("status", count=0, clock=0)
        return self.take("status")["count"]

    def wait_for_track(self, units, timeout=120):
        deadline = time.monotonic() + timeout
        while True:
            position = self.station_position()
            if position >= units or time.monotonic() > deadline:
                return position
            time.sleep(0.2)

    def close(self):
        self.sim.close()
        self.sim.listener.close()


def check_raw(test, station, session, request_id, side, centre, origins):
    """The raw file of a served request as the independent reader sees it: header, size,
    consecutive tagged camera lines, and (per rail) the same place on the track as the rail's
    other images to within the frames the station stores late."""
    image = raw_image.read_raw(station.image_path("img", session, request_id))
    test.assertEqual((image.id, image.side, image.width, image.height),
                     (request_id, side, 512, 2304))
    test.assertEqual(image.start + 192, centre)
    first, tagged, fills = raw_image.tagged_lines(image)
    test.assertEqual((tagged, fills), (2304, {}), "request %d" % request_id)
    origin = first - 6 * image.start
    origins.setdefault(side, []).append(origin)
    # The station places each frame by the encoder reading it takes when it stores the frame,
    # so a frame stored late moves the images cut from it; on a busy machine that has been
    # seen to reach some 40 frames. Beyond 64 an image is of another stretch.
    test.assertLessEqual(max(origins[side]) - min(origins[side]), 64 * 128,
                         "rail %d images disagree on the track: %s" % (side, origins[side]))
    return image
