#!/usr/bin/env python3
"""The whole path on the running program: the station in a process of its own, on the simulated
board, cameras and vehicle, with the host simulator's demonstration as its host over 127.0.0.1.

Three runs, each figure printed beside the reference measured in the same run:
- 20 times the line rate of 80 km/h at 96 lines per inch: frames ingested per second per
  camera (beside the vehicle's frame rate) with none dropped, image requests served per
  second, request-to-report latency median and 99th percentile (beside the bare cut of one
  image and its file write);
- 80 km/h with a request per rail every 24 inches: the station's CPU time per second of run and
  the busiest thread's share of a core beside it (goal: no thread above 0.3 of a core, the
  station under 0.5), and its resident memory, from /proc, beside the size of the two track
  rings;
- the vehicle standing: the busiest thread's share of a core while nothing arrives.
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = "@KELVANE_SOURCE_DIR@"
HOST_SIM = os.path.join(SOURCE_DIR, "tools", "host_sim", "host_sim.py")
# The end-to-end tests' station folder, which takes the build's places from the environment;
# it also puts the host simulator's modules on the path.
os.environ.update({"KELVANE_PROGRAM": "@KELVANE_PROGRAM@", "KELVANE_BIN_DIR": "@KELVANE_BIN_DIR@",
                   "KELVANE_STATION_FILES": "@KELVANE_STATION_FILES@",
                   "KELVANE_SOURCE_DIR": SOURCE_DIR})
sys.path.insert(0, os.path.join(SOURCE_DIR, "station", "ui", "app", "tests", "end_to_end"))
from station_harness import Station  # noqa: E402
from demo import percentile  # noqa: E402

INCHES_PER_KM = 39370.0787
LINES_PER_INCH = 96
FRAME_LINES = 128
IMAGE_LINES = 2304
RING_BYTES = 96 * 12 * 600 * 512  # 600 feet of 512-byte lines per camera at 96 PPI
TICK = os.sysconf("SC_CLK_TCK")


def frames_per_second(kmh):
    return kmh * INCHES_PER_KM / 3600.0 * LINES_PER_INCH / FRAME_LINES


def cpu_ticks(pid):
    """{thread id: (name, utime + stime ticks)} of every thread of the process."""
    threads = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        threads[tid] = (name, int(fields[11]) + int(fields[12]))
    return threads


def thread_shares(before, after, seconds):
    """[(share of a core, thread name)] of every thread between two cpu_ticks, busiest last;
    a thread born between them counts all it used."""
    return sorted(((after[t][1] - before.get(t, (None, 0))[1]) / TICK / seconds,
                   after[t][0]) for t in after)


def busiest_line(shares):
    busiest = shares[-1] if shares else (0.0, "-")
    next_ones = ", ".join("%.3f %s" % share for share in reversed(shares[-3:-1]))
    return ("busiest thread: %.3f of a core (%s)   whole process %.3f   one core 1.000"
            "   (next: %s)" % (busiest[0], busiest[1], sum(s for s, _ in shares), next_ones))


def resident_bytes(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


class Run:
    """One station and one demonstration host, in folders of their own."""

    def __init__(self, root, kmh, demo_args):
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(root)
        # The host must listen before the station can be given its port, and the host is told
        # the data volume at its start: the folder the Station will lay out there.
        station_root = os.path.join(root, "station")
        self.data = os.path.join(station_root, "data")
        self.summary_path = os.path.join(root, "summary.json")
        port_file = os.path.join(root, "port")
        self.demo_out = os.path.join(root, "demo.out")
        self.demo = subprocess.Popen(
            [sys.executable, HOST_SIM, "--demo", "--port-file", port_file, "--data", self.data,
             "--summary-json", self.summary_path, "--display-every", "0"] + demo_args,
            stdout=open(self.demo_out, "w"), stderr=subprocess.STDOUT)
        while not os.path.exists(port_file):
            if self.demo.poll() is not None:
                raise RuntimeError("the host simulator did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.read())
        self.station = Station(station_root, port, kmh)
        assert self.station.data == self.data
        self.station.start()

    def wait_output(self, text, timeout=120):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self.demo_out) as f:
                if text in f.read():
                    return True
            if self.demo.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def finish(self):
        self.demo.wait(900)
        code = self.station.stop(120)
        with open(self.summary_path) as f:
            summary = json.load(f)
        if code != 0 or summary["missing"] or summary["duplicate"]:
            print("  warning: station exit %d, %d requests without a report, %d with two"
                  % (code, len(summary["missing"]), len(summary["duplicate"])))
        return summary


def bare_cut_and_write(folder, count=60):
    """Milliseconds of the reference: one image cut out of a ring as the track ring does it
    (ring to image, image to the handle: two copies) and written as a raw file."""
    ring = bytearray(os.urandom(1 << 20)) * 64  # 64 MiB of track
    header = bytes(48)
    times = []
    for i in range(count):
        start = (i * 7919 * 512) % (len(ring) - IMAGE_LINES * 512)
        t0 = time.perf_counter()
        image = bytes(ring[start:start + IMAGE_LINES * 512])
        handle = bytearray(image)
        path = os.path.join(folder, "Reference_%08u.img" % i)
        with open(path, "wb") as f:
            f.write(header)
            f.write(handle)
        times.append((time.perf_counter() - t0) * 1000)
        os.remove(path)
    return statistics.median(times), percentile(sorted(times), 99)


def ingest(summary, side):
    """Frames per second that reached the rail's track ring, from the camera lines of the
    images asked for at the newest track: (frames per second, images)."""
    images = [i for i in summary["images"] if i[1] == side and i[3] is not None]
    if len(images) < 2:
        return 0.0, len(images)
    first, last = images[0], images[-1]
    return (last[3] - first[3]) / FRAME_LINES / (last[4] - first[4]), len(images)


def main():
    root = tempfile.mkdtemp(prefix="bench_station_")
    try:
        fast_kmh = 20 * 80
        print("== whole path, both cameras at 20 x 80 km/h (%.0f km/h, %.0f frames/s a camera)"
              % (fast_kmh, frames_per_second(fast_kmh)))
        run = Run(os.path.join(root, "fast"), fast_kmh,
                  ["--duration", "12", "--interval", "0.01", "--jpeg-timeout", "1"])
        summary = run.finish()
        ref_median, ref_p99 = bare_cut_and_write(run.data)
        vehicle = frames_per_second(fast_kmh)
        for side, rail in ((1, "left"), (0, "right")):
            fps, images = ingest(summary, side)
            gaps = sum(1 for _, s in summary["raw_bad_ids"] if s == side)
            print("  %-5s camera: %8.0f frames/s ingested   vehicle %8.0f frames/s   ratio %.3f"
                  "   (%d images whole, %d with frames missing)"
                  % (rail, fps, vehicle, fps / vehicle if vehicle else 0, images, gaps))
        for problem in summary["problems"][:3]:
            print("    e.g. " + problem)
        seconds = 12.0
        print("  requests served: %8.1f /s   (%d requests: %d served, %d covered, %d failed, "
              "%d without a report)" % (summary["served"] / seconds, summary["requests"],
                                        summary["served"], summary["covered"],
                                        summary["failed"], len(summary["missing"])))
        print("  request to report latency: median %7.2f ms   bare cut + file write %6.2f ms"
              "   ratio %.1f" % (summary["latency_median_ms"], ref_median,
                                 summary["latency_median_ms"] / ref_median))
        print("  request to report latency: p99    %7.2f ms   bare cut + file write %6.2f ms"
              "   ratio %.1f" % (summary["latency_p99_ms"], ref_p99,
                                 summary["latency_p99_ms"] / ref_p99))

        print("== 80 km/h, a request per rail every 24 inches")
        units_per_second = 80 * INCHES_PER_KM / 3600.0 * 16
        run = Run(os.path.join(root, "steady"), 80,
                  ["--duration", "25", "--interval", "%.4f" % (384 / units_per_second / 2),
                   "--spacing", "384", "--jpeg-timeout", "1"])
        run.wait_output("started")
        time.sleep(3)
        t0, before = time.monotonic(), cpu_ticks(run.station.process.pid)
        time.sleep(15)
        t1, after = time.monotonic(), cpu_ticks(run.station.process.pid)
        rss = resident_bytes(run.station.process.pid)
        summary = run.finish()
        shares = thread_shares(before, after, t1 - t0)
        print("  CPU time: %.3f s per second of run   (%.1f requests a second per rail, %d of %d "
              "served)" % (sum(s for s, _ in shares), summary["requests"] / 2 / 25.0,
                           summary["served"], summary["requests"]))
        print("  " + busiest_line(shares) + "   goal: thread 0.300, process 0.500")
        # The simulated cameras and vehicle run inside the process but stand in for hardware.
        simulated = sum(share for share, name in shares if name.startswith("imaging-"))
        print("  of that the simulated cameras and vehicle: %.3f   the station's own threads: %.3f"
              % (simulated, sum(s for s, _ in shares) - simulated))
        print("  (while the request-serve thread yielded between its looks at a waiting request,"
              " this run took 1.18 to 1.37 s a second, that thread alone 0.64 to 0.96)")
        print("  resident memory: %7.1f MiB   two track rings %7.1f MiB   ratio %.2f"
              % (rss / 2**20, 2 * RING_BYTES / 2**20, rss / (2 * RING_BYTES)))

        print("== nothing arriving: the vehicle standing, no requests")
        run = Run(os.path.join(root, "idle"), 0,
                  ["--duration", "8", "--interval", "1000", "--jpeg-timeout", "1"])
        run.wait_output("started")
        time.sleep(1)
        t0, before = time.monotonic(), cpu_ticks(run.station.process.pid)
        time.sleep(6)
        t1, after = time.monotonic(), cpu_ticks(run.station.process.pid)
        run.finish()
        print("  " + busiest_line(thread_shares(before, after, t1 - t0)))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
