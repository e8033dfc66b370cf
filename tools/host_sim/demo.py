"""The host simulator's demonstration: a whole acquisition as a host runs it.

It logs in, starts an acquisition, asks for the station's position every interval and then for
an image of each rail at track the vehicle has passed, asks for some served images to be
displayed, and after the set time (or a signal) waits for the outstanding reports, stops the
acquisition and checks the files the station wrote. A station that still holds an earlier
host's session rejects the login: the demonstration then carries on in that session, ending any
acquisition still running there before it starts its own. One line per event goes to standard
output, then a summary; the exit code is 0 when every request got exactly one report, nothing
went wrong on the link and every file checked is sound.
"""

import json
import os
import signal
import time

import raw_image

# Position units are 1/16 inch; a stored image is always 384 units (24 inches) long.
IMAGE_UNITS = 384
NAME_FORMAT = "Image_%08u"
RAILS = {1: "left", 0: "right"}
# Messages that a station still holding an earlier host's session may reject.
LOGIN, READY, STOP_ACQUISITION = 0x0010, 0x1311, 0x1912


class Request:
    def __init__(self, request_id, side, position, sent):
        self.id = request_id
        self.side = side
        self.position = position
        self.sent = sent
        self.reports = []  # (kind, values, time)


class Demo:
    def __init__(self, host, args, sim_error):
        self.host = host
        self.args = args
        self.sim_error = sim_error
        self.start_time = time.monotonic()
        self.requests = {}
        self.next_id = 1
        self.last_position = None  # the last position asked for
        self.station_position = None
        self.status_sent = None
        self.acks = []
        # Ids whose rejection by the station answers them rather than being a problem.
        self.may_reject = set()
        # Set once the station takes this host's login. Until then, and for good in a session
        # an earlier host left held, a report for an id this host never sent is that host's.
        self.own_session = False
        self.served_order = []
        self.displayed = 0
        self.problems = []
        self.unexpected = []
        self.raw_checked = 0
        self.raw_bad_ids = []  # [id, side] of each raw file that failed its check
        self.jpeg_checked = 0
        self.jpeg_bad = 0
        self.avi_checked = 0
        self.avi_bad = 0
        self.stop_requested = False
        self.link_lost = False
        # Per rail, the camera line that position 0 would start at: every image of an
        # acquisition must agree with the first one.
        self.line_origin = {}
        # Per rail, the lowest and highest of those origins, and the images placed beyond the
        # tolerance: the station's placement, which the verdict does not judge.
        self.line_spread = {}
        self.misplaced = 0
        # Per checked image: id, side, start position, first camera line, when it was asked for.
        self.images = []
        stamp = time.strftime("%Y%m%d-%H%M%S")
        self.session_name = args.session or "Demo-%s" % stamp
        self.session = args.login_session

    # Output ---------------------------------------------------------------------------
    def event(self, text):
        print("%9.3f %s" % (time.monotonic() - self.start_time, text), flush=True)

    def problem(self, text):
        self.problems.append(text)
        self.event("PROBLEM " + text)

    # Link -----------------------------------------------------------------------------
    def send(self, message, **fields):
        self.host.send(message, {k: str(v) for k, v in fields.items()})

    def pump(self, timeout):
        try:
            messages = self.host.poll_messages(timeout)
        except self.sim_error as e:
            if not self.link_lost:
                self.link_lost = True
                self.problem(str(e))
            return
        for name, values in messages:
            self.dispatch(name, values)

    def wait_for(self, condition, timeout):
        deadline = time.monotonic() + timeout
        while not condition() and not self.link_lost:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            self.pump(min(left, 0.2))
        return condition()

    def dispatch(self, name, values):
        now = time.monotonic()
        if name in ("image_served", "image_covered", "image_failed"):
            self.report(name, values, now)
        elif name == "status":
            self.station_position = values["count"]
            latency = (now - self.status_sent) * 1000 if self.status_sent else 0
            self.event("status: the station holds track up to position %d (%.1f in), "
                       "answered in %.1f ms" % (values["count"], values["count"] / 16.0,
                                                latency))
            self.status_sent = None
            self.ask_for_images()
        elif name == "keep_alive":
            self.send("keep_alive_reply")
            self.event("keep-alive from the station answered")
        elif name in ("login_reply", "start_acquisition_ack", "start_run_ack",
                      "stop_acquisition_ack", "stop_run_ack", "simulation_on_ack",
                      "simulation_off_ack", "keep_alive_reply", "link_check_reply"):
            self.acks.append((name, values))
        elif name == "rejected" and values["id"] in self.may_reject:
            self.acks.append((name, values))
        elif name == "not_logged_in":
            self.problem("the station answers as not logged in (session %d)" % values["session"])
        elif name == "rejected":
            self.problem("the station rejected message 0x%04X" % values["id"])
        else:
            self.event("%s %s" % (name, " ".join("%s=%s" % kv for kv in values.items())))

    def expect_ack(self, name, timeout=20):
        answer = self.expect(lambda a: a[0] == name, name, timeout)
        return None if answer is None else answer[1]

    def expect_answer(self, name, msg_id, timeout=20):
        """The acknowledgement `name` or the station's rejection of msg_id, whichever comes
        first, as (name, values); None when neither comes."""
        self.may_reject.add(msg_id)
        answer = self.expect(lambda a: a[0] == name or (a[0] == "rejected" and
                                                        a[1]["id"] == msg_id), name, timeout)
        self.may_reject.discard(msg_id)
        return answer

    def expect(self, matches, name, timeout):
        if not self.wait_for(lambda: any(matches(a) for a in self.acks), timeout):
            if not self.link_lost:
                self.problem("no %s within %d s" % (name, timeout))
            return None
        return self.acks.pop(next(i for i, a in enumerate(self.acks) if matches(a)))

    # Requests and reports -------------------------------------------------------------
    def ask_for_images(self):
        if self.stop_requested or self.args.count and len(self.requests) >= self.args.count:
            return
        # The far end of the stretch must have been passed, with a margin for the camera that
        # started a little later than the other.
        newest = self.station_position - IMAGE_UNITS - self.args.margin
        if newest < 0:
            self.event("the vehicle has not passed enough track yet")
            return
        if self.last_position is not None and newest < self.last_position + self.args.spacing:
            self.event("no new track since the last request")
            return
        self.last_position = newest
        for side in (1, 0):
            request_id = self.next_id
            self.next_id += 1
            # Bit 0 of the flags selects the second camera, the right rail.
            self.send("image_request", id=request_id, position=newest, length=IMAGE_UNITS,
                      flags=0 if side == 1 else 1)
            self.requests[request_id] = Request(request_id, side, newest, time.monotonic())
            self.event("request %d: %s rail at position %d" % (request_id, RAILS[side], newest))
            if self.args.count and len(self.requests) >= self.args.count:
                break

    def report(self, name, values, now):
        request = self.requests.get(values["id"])
        if request is None:
            self.not_ours(name, values["id"])
            return
        request.reports.append((name, values, now))
        latency = (now - request.sent) * 1000
        if len(request.reports) > 1:
            self.problem("request %d has %d reports, the latest %s" % (request.id,
                                                                      len(request.reports),
                                                                      name))
            return
        rail = RAILS[request.side]
        if name == "image_served":
            self.served_order.append(request.id)
            raw, jpg = self.file_names(request.id)
            verdict = self.check_raw(request, values["position"], raw)
            self.event("served %d: %s rail, image centre %d, in %.1f ms; raw %s (%s), JPEG %s"
                       % (request.id, rail, values["position"], latency, self.shown(raw),
                          verdict, self.shown(jpg)))
            if self.args.display_every and len(self.served_order) % self.args.display_every == 0:
                self.send("display_request", id=request.id)
                self.displayed += 1
                self.event("display request: image %d" % request.id)
        elif name == "image_covered":
            self.event("covered %d: %s rail, by request %d, in %.1f ms"
                       % (request.id, rail, values["covering"], latency))
        else:
            self.event("failed %d: %s rail, codes %d %d, in %.1f ms"
                       % (request.id, rail, values["a"], values["b"], latency))

    def not_ours(self, name, request_id):
        if not self.own_session:
            self.event("NOTE %s for request %d, which this host never sent: the earlier "
                       "host's" % (name, request_id))
            return
        self.unexpected.append(request_id)
        self.problem("%s for request %d, which was never sent" % (name, request_id))

    # Files ----------------------------------------------------------------------------
    def folder(self, kind):
        if not self.args.data:
            return None
        return os.path.join(self.args.data, "QuorinData", kind, self.session_name)

    def file_names(self, request_id):
        name = NAME_FORMAT % request_id
        img, jpg = self.folder("img"), self.folder("jpg")
        return (os.path.join(img, name + ".img") if img else name + ".img",
                os.path.join(jpg, name + ".jpg") if jpg else name + ".jpg")

    def shown(self, path):
        if self.args.data:
            return os.path.relpath(path, self.args.data)
        return path

    def check_raw(self, request, centre, path):
        if not self.args.data:
            return "not checked"
        try:
            image = raw_image.read_raw(path)
            if image.id != request.id or image.side != request.side:
                raise raw_image.RawImageError("header id %d side %d" % (image.id, image.side))
            if image.start + IMAGE_UNITS // 2 != centre:
                raise raw_image.RawImageError("header start %d for centre %d"
                                              % (image.start, centre))
            if image.height % IMAGE_UNITS:
                raise raw_image.RawImageError("height %d" % image.height)
            first, tagged, fills = raw_image.tagged_lines(image)
            self.images.append([request.id, request.side, image.start, first if tagged else None,
                                request.sent - self.start_time])
            if tagged:
                # The camera line that position 0 would start at. The station places each
                # frame by the encoder reading it takes when it stores the frame, so the images
                # of one rail agree on it only to within the frames it stored late.
                origin = first - image.start * (image.height // IMAGE_UNITS)
                reference = self.line_origin.setdefault(request.side, origin)
                low, high = self.line_spread.get(request.side, (origin, origin))
                self.line_spread[request.side] = (min(low, origin), max(high, origin))
                if abs(origin - reference) > self.args.line_tolerance:
                    self.misplaced += 1
                    self.event("NOTE request %d: camera lines from %d, %d lines from where the "
                               "rail's first image puts them" % (request.id, first,
                                                                 origin - reference))
            self.raw_checked += 1
            if tagged == image.height:
                return "checked: camera lines %d-%d" % (first, first + tagged - 1)
            return "checked: %d camera lines, %s" % (
                tagged, ", ".join("%d %s" % (n, raw_image.FILLS[v]) for v, n in fills.items()))
        except (OSError, raw_image.RawImageError) as e:
            self.raw_bad_ids.append([request.id, request.side])
            self.problem("raw file of request %d: %s" % (request.id, e))
            return "BAD"

    def check_jpegs(self):
        served = list(self.served_order)
        if not self.args.data or not served:
            return
        paths = {i: self.file_names(i)[1] for i in served}
        self.event("waiting for the JPEG copies of %d images" % len(served))
        self.wait_files(lambda: all(os.path.exists(p) for p in paths.values()),
                        self.args.jpeg_timeout)
        # A file that exists may still be being written: give the converter a moment.
        time.sleep(0.5)
        for request_id, path in paths.items():
            try:
                image = raw_image.read_raw(self.file_names(request_id)[0])
                raw_image.check_jpeg_of(path, image)
                self.jpeg_checked += 1
            except (OSError, raw_image.RawImageError) as e:
                self.jpeg_bad += 1
                self.problem("JPEG copy of request %d: %s" % (request_id, e))
        self.event("JPEG copies: %d of %d written and checked" % (self.jpeg_checked, len(served)))
        for side, (low, high) in sorted(self.line_spread.items()):
            self.event("%s rail: the images agree on where the track lies to within %d "
                       "camera lines" % (RAILS[side], high - low))

    def check_avis(self):
        folder = self.folder("avi")
        if not folder or not os.path.isdir(folder):
            return
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".avi"):
                continue
            path = os.path.join(folder, name)
            try:
                frames = raw_image.check_avi(path)
                self.avi_checked += 1
                self.event("video %s: %d pictures" % (self.shown(path), frames))
            except (OSError, raw_image.RawImageError) as e:
                self.avi_bad += 1
                self.problem(str(e))

    def wait_files(self, condition, timeout):
        deadline = time.monotonic() + timeout
        while not condition() and time.monotonic() < deadline:
            if self.host.conn is not None and not self.link_lost:
                self.pump(0.2)
            else:
                time.sleep(0.2)

    # The run --------------------------------------------------------------------------
    def on_signal(self, signum, frame):
        if self.stop_requested:
            raise KeyboardInterrupt
        self.stop_requested = True

    def run(self):
        signal.signal(signal.SIGINT, self.on_signal)
        signal.signal(signal.SIGTERM, self.on_signal)
        self.event("waiting for the station on port %d" % self.host.port)
        self.host.accept(self.args.accept_timeout)
        self.event("station connected")
        if not self.log_in():
            return self.finish()
        self.send("ready")
        start, stop = ("start_run", "stop_run") if self.args.run else ("start_acquisition",
                                                                      "stop_acquisition")
        self.send(start, name=self.session_name)
        if self.expect_ack(start + "_ack") is None:
            return self.finish()
        self.event("acquisition \"%s\" started (%s)" % (self.session_name, start))
        ends = None if self.args.forever else time.monotonic() + self.args.duration
        next_tick = time.monotonic() + self.args.interval
        while not self.stop_requested and not self.link_lost:
            if ends is not None and time.monotonic() >= ends:
                break
            if self.args.count and len(self.requests) >= self.args.count:
                break
            now = time.monotonic()
            if now >= next_tick:
                next_tick = max(next_tick + self.args.interval, now)
                self.status_sent = now
                clock = int((now - self.start_time) * 1000) & 0xFFFFFFFF
                self.send("status", count=self.station_position or 0, clock=clock)
            self.pump(max(0.0, min(next_tick - time.monotonic(), 0.2)))
        if self.stop_requested:
            self.event("stopping on request")
        elif not self.requests and not self.link_lost:
            # A whole run without a single image shows nothing: the acquisition did not run or
            # the vehicle never moved, which a clean summary would hide.
            self.problem("the station never held enough track for an image in %.0f s"
                         % self.args.duration)
        if not self.link_lost:
            self.event("waiting for the reports of %d requests" % self.outstanding())
            self.wait_for(lambda: self.outstanding() == 0, self.args.report_timeout)
            self.send(stop)
            if self.expect_ack(stop + "_ack") is not None:
                self.event("acquisition stopped")
            # Reports that were still on their way when the stop went out.
            self.wait_for(lambda: self.outstanding() == 0, 2)
        self.check_jpegs()
        self.check_avis()
        return self.finish()

    def log_in(self):
        self.host.follow_station_session()
        self.send("login", session=self.session)
        answer = self.expect_answer("login_reply", LOGIN)
        if answer is None:
            return False
        name, reply = answer
        if name == "rejected":
            return self.take_over_held_session()
        self.own_session = True
        self.event("logged in as session %d; station version %d.%d.%d"
                   % (self.session, reply["major"], reply["minor"], reply["build"]))
        return True

    def take_over_held_session(self):
        """The station rejects a login only while logged in: an earlier host's session is still
        held, and this host goes on in it once any acquisition there is ended."""
        # Every logged-in state answers a link check, in the session it holds.
        self.send("link_check")
        if self.expect_ack("link_check_reply") is None:
            return False
        self.session = self.host.session
        # Every state that acquires, simulates or runs takes this stop; the others reject it.
        self.send("stop_acquisition")
        answer = self.expect_answer("stop_acquisition_ack", STOP_ACQUISITION)
        if answer is None:
            return False
        self.event("the station is logged in already, in session %d: carrying on in it, %s"
                   % (self.session, "no acquisition running" if answer[0] == "rejected"
                      else "its acquisition stopped"))
        # A session held ready already rejects the ready.
        self.may_reject.add(READY)
        return True

    def outstanding(self):
        return sum(1 for r in self.requests.values() if not r.reports)

    def finish(self):
        self.host.close()
        reqs = list(self.requests.values())
        kinds = {"image_served": 0, "image_covered": 0, "image_failed": 0}
        latencies = []
        for r in reqs:
            if r.reports:
                kinds[r.reports[0][0]] += 1
                latencies.append((r.reports[0][2] - r.sent) * 1000)
        missing = sorted(r.id for r in reqs if not r.reports)
        duplicate = sorted(r.id for r in reqs if len(r.reports) > 1)
        latencies.sort()
        median = percentile(latencies, 50)
        p99 = percentile(latencies, 99)
        summary = {
            "session": self.session_name,
            "requests": len(reqs),
            "served": kinds["image_served"],
            "covered": kinds["image_covered"],
            "failed": kinds["image_failed"],
            "missing": missing,
            "duplicate": duplicate,
            "unexpected": self.unexpected,
            "displayed": self.displayed,
            "raw_checked": self.raw_checked,
            "raw_bad": len(self.raw_bad_ids),
            "raw_bad_ids": self.raw_bad_ids,
            "jpeg_checked": self.jpeg_checked,
            "jpeg_bad": self.jpeg_bad,
            "avi_checked": self.avi_checked,
            "avi_bad": self.avi_bad,
            "line_spread": {RAILS[side]: high - low
                            for side, (low, high) in self.line_spread.items()},
            "misplaced": self.misplaced,
            "latency_median_ms": median,
            "latency_p99_ms": p99,
            "problems": self.problems,
            "images": self.images,
        }
        files = self.raw_checked + self.jpeg_checked + self.avi_checked
        bad = len(self.raw_bad_ids) + self.jpeg_bad + self.avi_bad
        print("summary: %d requests: %d served, %d covered, %d failed, %d without a report, "
              "%d with more than one" % (len(reqs), kinds["image_served"],
                                         kinds["image_covered"], kinds["image_failed"],
                                         len(missing), len(duplicate)), flush=True)
        if self.args.data:
            print("summary: files written and checked: %d (%d raw, %d JPEG, %d AVI), %d bad"
                  % (files, self.raw_checked, self.jpeg_checked, self.avi_checked, bad))
        else:
            print("summary: files not checked (no --data folder)")
        if self.misplaced:
            print("summary: %d images lie more than %d camera lines away from where their rail's "
                  "first image puts the track" % (self.misplaced, self.args.line_tolerance))
        if latencies:
            print("summary: request to report latency: median %.1f ms, 99th percentile %.1f ms"
                  % (median, p99))
        print("summary: %d display requests; data in %s" % (
            self.displayed, self.folder("img") or "(unknown)"), flush=True)
        if self.args.summary_json:
            with open(self.args.summary_json, "w") as f:
                json.dump(summary, f, indent=1)
        ok = not missing and not duplicate and not self.unexpected and not self.problems \
            and bad == 0
        print("summary: %s" % ("every request got its one report" if ok else "FAILED"),
              flush=True)
        return 0 if ok else 1


def percentile(sorted_values, p):
    """Nearest-rank percentile of sorted values; 0 when there are none."""
    if not sorted_values:
        return 0.0
    rank = max(1, -(-p * len(sorted_values) // 100))
    return sorted_values[int(rank) - 1]


def add_arguments(parser):
    group = parser.add_argument_group("demonstration (--demo)")
    group.add_argument("--demo", action="store_true",
                       help="run a whole acquisition as a host does, and check what comes back")
    group.add_argument("--duration", type=float, default=20.0,
                       help="seconds of acquisition before the stop (default 20)")
    group.add_argument("--forever", action="store_true",
                       help="acquire until SIGINT or SIGTERM (Ctrl-C)")
    group.add_argument("--interval", type=float, default=0.5,
                       help="seconds between status queries and requests (default 0.5)")
    group.add_argument("--count", type=int, default=0,
                       help="stop after this many image requests (default: no limit)")
    group.add_argument("--margin", type=int, default=384,
                       help="position units kept behind the station's newest track (default 384)")
    group.add_argument("--spacing", type=int, default=1,
                       help="least position units between two requests of a rail (default 1)")
    group.add_argument("--display-every", type=int, default=5,
                       help="have every n-th served image displayed (0: none; default 5)")
    group.add_argument("--line-tolerance", type=int, default=2048,
                       help="camera lines by which an image may lie away from where the rail's "
                       "first image puts the track before it is noted (default 2048, 16 frames)")
    group.add_argument("--data", help="the station's data volume (the folder holding QuorinData)"
                       " whose files are checked")
    group.add_argument("--session", help="acquisition name (default Demo-<date>-<time>)")
    group.add_argument("--login-session", type=int, default=17,
                       help="session id of the login (default 17); a session the station "
                       "still holds goes on in its own")
    group.add_argument("--run", action="store_true",
                       help="start with 0x1B10 and stop with 0x1B12 instead of 0x1910/0x1912")
    group.add_argument("--accept-timeout", type=float, default=120.0,
                       help="seconds to wait for the station to connect (default 120)")
    group.add_argument("--report-timeout", type=float, default=30.0,
                       help="seconds to wait for outstanding reports before the stop")
    group.add_argument("--jpeg-timeout", type=float, default=60.0,
                       help="seconds to wait for the JPEG copies after the stop")
    group.add_argument("--summary-json", help="also write the summary to this JSON file")


def run(host, args, sim_error):
    return Demo(host, args, sim_error).run()
