"""The demonstration against a small scripted station over 127.0.0.1: its verdict must follow
the reports it gets, one per request, and the files it finds."""

import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
HOST_SIM = os.path.join(HERE, "..", "host_sim.py")
HEADER = struct.Struct(">HHHH")
REJECTED = 0x2001
# The ids each logged-in state takes besides the link check, as the station's table has them;
# it rejects the others.
ALLOWED = {"logged_in": {0x1311}, "ready": {0x1632, 0x1910},
           "acquiring": {0x1630, 0x1632, 0x1912, 0x4000}}
# The session an earlier host logged in with, which a held session goes on in.
EARLIER_SESSION = 5


class FakeStation(threading.Thread):
    """Answers the demonstration's messages in the states the station has; `mode` says how it
    reports image requests, `held` the state of an earlier host's session it still holds."""

    def __init__(self, port, mode, data=None, held=None):
        super().__init__(daemon=True)
        self.port = port
        self.mode = mode
        self.data = data
        self.state = held or "logged_out"
        self.session = EARLIER_SESSION if held else 0
        # The earlier host's acquisition still has reports on their way.
        self.earlier_reports = held == "acquiring"
        self.position = 0
        self.requests = []

    def send(self, sock, msg_id, body=b""):
        session = 0 if msg_id == REJECTED else self.session
        sock.sendall(HEADER.pack(8 + len(body), session, 0, msg_id) + body)

    def report(self, sock, request_id, position, side, session_name):
        if self.mode == "silent" and request_id == 2:
            return
        if self.mode == "stranger" and request_id == 1:
            self.send(sock, 0x1645, struct.pack(">Ii", 999, position + 192))
        if self.mode == "covered" and request_id % 2 == 0:
            self.send(sock, 0x1635, struct.pack(">HII", 6, request_id, request_id - 1))
            return
        if self.data:
            folder = os.path.join(self.data, "QuorinData", "img", session_name)
            os.makedirs(folder, exist_ok=True)
            start = position
            shift = 4096 if self.mode == "misplaced" and request_id == 3 else 0
            rows = b"".join(struct.pack("<I", t) + bytes((t * 3 + x) & 0xFF
                                                         for x in range(4, 512))
                            for t in range(start * 6 + shift, start * 6 + shift + 2304))
            if self.mode == "torn" and request_id == 3:
                rows = rows[:1000] + bytes([rows[1000] ^ 1]) + rows[1001:]
            with open(os.path.join(folder, "Image_%08u.img" % request_id), "wb") as f:
                f.write(struct.pack("<IiBII", request_id, start, side, 512, 2304) + bytes(31))
                f.write(rows)
        self.send(sock, 0x1645, struct.pack(">Ii", request_id, position + 192))
        if self.mode == "twice" and request_id == 1:
            self.send(sock, 0x1633, struct.pack(">IHH", request_id, 1, 4))

    def run(self):
        with socket.create_connection(("127.0.0.1", self.port)) as sock:
            if self.earlier_reports:
                self.send(sock, 0x1645, struct.pack(">Ii", 999, 5000))
            self.serve(sock)

    def serve(self, sock):
        pending = b""
        session_name = ""
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                return
            pending += chunk
            while len(pending) >= 8:
                total, _, _, msg_id = HEADER.unpack_from(pending, 0)
                if len(pending) < total:
                    break
                body, pending = pending[8:total], pending[total:]
                if msg_id == 0x0010 and self.state == "logged_out":
                    (self.session,) = struct.unpack(">H", body)
                    self.state = "logged_in"
                    self.send(sock, 0x0011, struct.pack(">7H", 1, 2, 9, 9, 1, 0, 4))
                elif msg_id == 0x0018 and self.state != "logged_out":
                    self.send(sock, 0x0019)
                elif msg_id not in ALLOWED.get(self.state, ()):
                    self.send(sock, REJECTED, struct.pack(">HH", 1, msg_id))
                elif msg_id == 0x1311:
                    self.state = "ready"
                elif msg_id == 0x1910:
                    session_name = body.decode("utf-16-be")
                    self.state = "acquiring"
                    self.send(sock, 0x1911, struct.pack(">i", 0))
                elif msg_id == 0x4000:
                    self.position += 0 if self.mode == "standing" else 2000
                    self.send(sock, 0x4000, struct.pack(">iI", self.position, 0))
                elif msg_id == 0x1630:
                    request_id, position, _, flags, _ = struct.unpack(">IiHHH", body)
                    self.requests.append(request_id)
                    self.report(sock, request_id, position, 0 if flags & 1 else 1,
                                session_name)
                elif msg_id == 0x1912:
                    self.state = "ready"
                    self.send(sock, 0x1913)
                    self.end_earlier_acquisition(sock)

    def end_earlier_acquisition(self, sock):
        # The stop does not wait for the requests in hand: their reports may follow its
        # acknowledgement.
        if self.earlier_reports:
            self.earlier_reports = False
            self.send(sock, 0x1633, struct.pack(">IHH", 998, 1, 4))


class DemoTest(unittest.TestCase):
    def run_demo(self, mode, count=6, data=None, duration=None, held=None):
        with tempfile.TemporaryDirectory() as folder:
            port_file = os.path.join(folder, "port")
            summary_file = os.path.join(folder, "summary.json")
            args = [sys.executable, HOST_SIM, "--demo", "--port-file", port_file,
                    "--interval", "0.05", "--count", str(count), "--report-timeout", "2",
                    "--jpeg-timeout", "0.5", "--display-every", "2", "--summary-json",
                    summary_file, "--accept-timeout", "20"]
            if data:
                args += ["--data", data]
            if duration:
                args += ["--duration", str(duration)]
            sim = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
            while not os.path.exists(port_file):
                self.assertIsNone(sim.poll(), "the simulator ended before it listened")
                threading.Event().wait(0.02)
            with open(port_file) as f:
                station = FakeStation(int(f.read()), mode, data, held)
            station.start()
            output, _ = sim.communicate(timeout=60)
            with open(summary_file) as f:
                summary = json.load(f)
            return sim.returncode, summary, output, station

    # Catches a demonstration that asks for one rail only, reuses ids, or passes a clean run
    # without counting its reports.
    def test_every_request_served_passes(self):
        code, summary, output, station = self.run_demo("served")
        self.assertEqual(code, 0, output)
        self.assertEqual(station.requests, [1, 2, 3, 4, 5, 6])
        self.assertEqual((summary["requests"], summary["served"], summary["displayed"]),
                         (6, 6, 3))
        self.assertIn("summary: 6 requests: 6 served", output)

    # Catches a verdict that ignores a request left without a report, one with two, or a
    # report for a request never sent.
    def test_one_report_per_request(self):
        for mode, key, ids in [("silent", "missing", [2]), ("twice", "duplicate", [1]),
                               ("stranger", "unexpected", [999])]:
            with self.subTest(mode):
                code, summary, output, _ = self.run_demo(mode)
                self.assertEqual(code, 1, output)
                self.assertEqual(summary[key], ids)

    # Catches a demonstration that gives up on a station still holding an earlier host's
    # session (its login rejected), does not end the acquisition held there or get the station
    # ready for its own, fails on the held session's id in the replies, or counts the earlier
    # host's reports (one before the login is answered, one after the stop) against its run.
    def test_carries_on_in_a_held_session(self):
        for held, earlier in [("logged_in", []), ("ready", []), ("acquiring", [999, 998])]:
            with self.subTest(held):
                code, summary, output, station = self.run_demo("served", held=held)
                self.assertEqual(code, 0, output)
                self.assertEqual(station.requests, [1, 2, 3, 4, 5, 6])
                self.assertEqual((summary["requests"], summary["served"], summary["missing"],
                                  summary["duplicate"], summary["unexpected"],
                                  summary["problems"]), (6, 6, [], [], [], []))
                self.assertEqual(output.count("logged in already"), 1, output)
                for request_id in earlier:
                    self.assertIn("request %d, which this host never sent" % request_id, output)

    # Catches a run that never got to ask for an image (no acquisition, a vehicle that never
    # moved) passing as "every request got its one report".
    def test_run_without_any_image_fails(self):
        code, summary, output, station = self.run_demo("standing", duration=1.5)
        self.assertEqual(station.requests, [])
        self.assertEqual(code, 1, output)
        self.assertEqual(len(summary["problems"]), 1, output)
        self.assertIn("never held enough track", output)

    # Covered requests are answered requests.
    def test_covered_counts_as_reported(self):
        code, summary, output, _ = self.run_demo("covered")
        self.assertEqual(code, 0, output)
        self.assertEqual((summary["served"], summary["covered"]), (3, 3))

    # Catches raw files taken on trust; an image whose lines lie elsewhere on the track than
    # the rail's other images is noted, a broken one fails the run.
    def test_raw_files_are_checked(self):
        with tempfile.TemporaryDirectory() as data:
            code, summary, output, _ = self.run_demo("served", data=data)
            self.assertEqual(summary["raw_checked"], 6, output)
            self.assertEqual(summary["raw_bad"], 0, output)
            # No JPEG copies appear: the run fails on them, not on the raw files.
            self.assertEqual(summary["jpeg_bad"], 6, output)
            self.assertEqual(code, 1)
        for mode, bad, misplaced in [("misplaced", 0, 1), ("torn", 1, 0)]:
            with self.subTest(mode), tempfile.TemporaryDirectory() as data:
                code, summary, output, _ = self.run_demo(mode, data=data)
                self.assertEqual(code, 1, output)
                self.assertEqual((summary["raw_bad"], summary["misplaced"]), (bad, misplaced),
                                 output)


if __name__ == "__main__":
    unittest.main()
