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


class FakeStation(threading.Thread):
    """Answers the demonstration's messages; `mode` says how it reports image requests."""

    def __init__(self, port, mode, data=None):
        super().__init__(daemon=True)
        self.port = port
        self.mode = mode
        self.data = data
        self.session = 0
        self.position = 0
        self.requests = []

    def send(self, sock, msg_id, body=b""):
        sock.sendall(HEADER.pack(8 + len(body), self.session, 0, msg_id) + body)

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
                if msg_id == 0x0010:
                    (self.session,) = struct.unpack(">H", body)
                    self.send(sock, 0x0011, struct.pack(">7H", 1, 2, 9, 9, 1, 0, 4))
                elif msg_id == 0x1910:
                    session_name = body.decode("utf-16-be")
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
                    self.send(sock, 0x1913)


class DemoTest(unittest.TestCase):
    def run_demo(self, mode, count=6, data=None, duration=None):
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
                station = FakeStation(int(f.read()), mode, data)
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
