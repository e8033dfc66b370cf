#!/usr/bin/env python3
"""A host for the station's host link, for tests and for trying the station by hand.

It listens for the station's connection, and is driven by commands, one per line on its
standard input (or from a script file, which stops at the first error with exit code 1); it
answers each with one line on its standard output, "ok ..." or "error ...". Every message it reads is checked against the message table: id, total length,
reserved word and session.

Commands:
  accept [timeout=S]               wait for the station to connect
  send NAME [field=value ...]      send a message (names below)
  expect NAME [field=value ...] [timeout=S]
                                   read the next message, check its name and fields
  quiet MS                         check that nothing arrives for MS milliseconds
  close                            close the connection (listening goes on)
  quit

The session id of the headers is the one of the last login sent, across reconnects too.

With --demo it runs a whole acquisition by itself instead (see demo.py and --help).
"""

import argparse
import os
import select
import socket
import struct
import sys
import time

import demo

HEADER = struct.Struct(">HHHH")

# Messages the host sends: name -> (id, body fields as (name, struct code)).
HOST_MESSAGES = {
    "login": (0x0010, [("session", "H")]),
    "link_check": (0x0018, []),
    "link_check_reply": (0x0019, []),
    "msg_0020": (0x0020, []),
    "keep_alive": (0x0028, []),
    "keep_alive_reply": (0x0029, []),
    "position_sync": (0x002A, [("clock", "I"), ("flag", "B")]),
    "inventory_request": (0x1210, []),
    "msg_1270": (0x1270, []),
    "ready": (0x1311, []),
    "image_request": (0x1630, [("id", "I"), ("position", "i"), ("length", "H"),
                               ("flags", "H"), ("ignored", "H")]),
    "display_request": (0x1632, [("id", "I")]),
    "msg_1660": (0x1660, [("value", "I"), ("f", "f"), ("d1", "d"), ("d2", "d"),
                          ("text", "16s")]),
    "start_acquisition": (0x1910, None),
    "stop_acquisition": (0x1912, []),
    "simulation_on": (0x1914, []),
    "simulation_off": (0x1916, []),
    "start_run": (0x1B10, None),
    "stop_run": (0x1B12, []),
    "status": (0x4000, [("count", "i"), ("clock", "I")]),
}

# Messages the station sends: id -> (name, total length or None, body fields).
STATION_MESSAGES = {
    0x0008: ("not_logged_in", 10, [("session", "H")]),
    0x0011: ("login_reply", 22, [("w1", "H"), ("w2", "H"), ("w3", "H"), ("w4", "H"),
                                 ("major", "H"), ("minor", "H"), ("build", "H")]),
    0x0019: ("link_check_reply", 8, []),
    0x0028: ("keep_alive", 8, []),
    0x0029: ("keep_alive_reply", 8, []),
    0x002A: ("position_sync", 13, [("clock", "I"), ("flag", "B")]),
    0x1211: ("inventory", None, [("count", "H"), ("first", "H")]),
    0x1633: ("image_failed", 16, [("id", "I"), ("a", "H"), ("b", "H")]),
    0x1635: ("image_covered", 18, [("six", "H"), ("id", "I"), ("covering", "I")]),
    0x1645: ("image_served", 16, [("id", "I"), ("position", "i")]),
    0x1911: ("start_acquisition_ack", 12, [("value", "i")]),
    0x1913: ("stop_acquisition_ack", 8, []),
    0x1915: ("simulation_on_ack", 8, []),
    0x1917: ("simulation_off_ack", 8, []),
    0x1B11: ("start_run_ack", 12, [("value", "i")]),
    0x1B13: ("stop_run_ack", 8, []),
    0x2001: ("rejected", 12, [("one", "H"), ("id", "H")]),
    0x4000: ("status", 16, [("count", "i"), ("clock", "I")]),
}

# These two carry session 0 in their header whatever the session is.
SESSIONLESS = {0x0008, 0x2001}
# A login's reply is in the session the login names.
LOGIN_REPLY = 0x0011


class SimError(Exception):
    pass


def parse_fields(words):
    fields = {}
    for word in words:
        key, sep, value = word.partition("=")
        if not sep:
            raise SimError("expected field=value, got %r" % word)
        fields[key] = value
    return fields


def number(text):
    return int(text, 0)


class Host:
    def __init__(self, address, port):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((address, port))
        self.listener.listen(1)
        self.conn = None
        self.pending = b""
        self.session = 0
        self.following = False

    @property
    def port(self):
        return self.listener.getsockname()[1]

    def accept(self, timeout):
        self.close()
        self.listener.settimeout(timeout)
        try:
            self.conn, _ = self.listener.accept()
        except socket.timeout:
            raise SimError("no connection within %s s" % timeout)
        self.pending = b""
        return ""

    def follow_station_session(self):
        """The session of the station's next message that carries one becomes the session of
        the headers both ways: a station that still holds an earlier host's session speaks in
        that one, whatever a login named, even before it answers the login."""
        self.following = True

    def close(self):
        if self.conn is not None:
            self.conn.close()
            self.conn = None
        return ""

    def need_conn(self):
        if self.conn is None:
            raise SimError("not connected")
        return self.conn

    def send(self, name, fields):
        if name == "raw":
            self.need_conn().sendall(bytes.fromhex(fields["hex"]))
            return ""
        if name not in HOST_MESSAGES:
            raise SimError("unknown message %r" % name)
        msg_id, layout = HOST_MESSAGES[name]
        if layout is None:
            text = fields.get("name", "")
            body = b"".join(struct.pack(">H", ord(c)) for c in text)
        else:
            body = b""
            for field, code in layout:
                value = fields.get(field, "0")
                if code.endswith("s"):
                    body += struct.pack(">" + code, value.encode("ascii"))
                elif code in "fd":
                    body += struct.pack(">" + code, float(value))
                else:
                    body += struct.pack(">" + code, number(value))
            if name == "image_request" and fields.get("long") == "1":
                body += struct.pack(">i", number(fields.get("extra", "0")))
        if name == "login":
            self.session = number(fields.get("session", "0"))
        total = number(fields["total"]) if "total" in fields else HEADER.size + len(body)
        data = HEADER.pack(total, self.session, 0, msg_id) + body
        self.need_conn().sendall(data)
        return ""

    def read_bytes(self, n, deadline):
        conn = self.need_conn()
        while len(self.pending) < n:
            left = deadline - time.monotonic()
            if left <= 0:
                raise SimError("timed out waiting for %d bytes" % n)
            ready, _, _ = select.select([conn], [], [], left)
            if not ready:
                continue
            chunk = conn.recv(4096)
            if not chunk:
                raise SimError("the station closed the connection")
            self.pending += chunk
        data, self.pending = self.pending[:n], self.pending[n:]
        return data

    def read_message(self, timeout):
        deadline = time.monotonic() + timeout
        total, session, reserved, msg_id = HEADER.unpack(self.read_bytes(HEADER.size, deadline))
        if total < HEADER.size:
            raise SimError("total length %d below the header" % total)
        body = self.read_bytes(total - HEADER.size, deadline)
        return self.decode(total, session, reserved, msg_id, body)

    def poll_messages(self, timeout):
        """Every complete message that has arrived, waiting up to timeout for bytes when none
        is complete yet; the station's close raises SimError once its last message is taken."""
        conn = self.need_conn()
        messages = []
        closed = False
        ready, _, _ = select.select([conn], [], [], max(timeout, 0))
        while ready:
            chunk = conn.recv(1 << 16)
            if not chunk:
                closed = True
                break
            self.pending += chunk
            ready, _, _ = select.select([conn], [], [], 0)
        while len(self.pending) >= HEADER.size:
            total, session, reserved, msg_id = HEADER.unpack_from(self.pending, 0)
            if total < HEADER.size:
                raise SimError("total length %d below the header" % total)
            if len(self.pending) < total:
                break
            body = self.pending[HEADER.size:total]
            self.pending = self.pending[total:]
            messages.append(self.decode(total, session, reserved, msg_id, body))
        if closed and not messages:
            raise SimError("the station closed the connection")
        return messages

    def decode(self, total, session, reserved, msg_id, body):
        if msg_id not in STATION_MESSAGES:
            raise SimError("unknown message id 0x%04X" % msg_id)
        name, length, layout = STATION_MESSAGES[msg_id]
        if length is not None and total != length:
            raise SimError("%s has length %d, not %d" % (name, total, length))
        if reserved != 0:
            raise SimError("%s has reserved word %d" % (name, reserved))
        if self.following and msg_id not in SESSIONLESS:
            self.following = False
            if msg_id != LOGIN_REPLY:
                self.session = session
        expected_session = 0 if msg_id in SESSIONLESS else self.session
        if session != expected_session:
            raise SimError("%s carries session %d, not %d" % (name, session, expected_session))
        values = {}
        offset = 0
        for field, code in layout:
            (values[field],) = struct.unpack_from(">" + code, body, offset)
            offset += struct.calcsize(">" + code)
        if msg_id == 0x1211:
            entries = (len(body) - 4) // 12
            if total != 12 + 12 * values["count"] or entries != values["count"]:
                raise SimError("inventory of %d bytes holds %d entries" % (total, entries))
            values["entries"] = " ".join(
                ",".join(str(w) for w in struct.unpack_from(">6H", body, 4 + 12 * i))
                for i in range(entries))
        return name, values

    def expect(self, name, fields):
        timeout = float(fields.pop("timeout", "10"))
        got, values = self.read_message(timeout)
        if got != name:
            raise SimError("expected %s, got %s %s" % (name, got, format_values(values)))
        for field, want in fields.items():
            if field not in values:
                raise SimError("%s has no field %s" % (name, field))
            have = values[field]
            if isinstance(have, int):
                if have != number(want):
                    raise SimError("%s.%s is %d, not %s" % (name, field, have, want))
            elif str(have) != want:
                raise SimError("%s.%s is %s, not %s" % (name, field, have, want))
        return format_values(values)

    def quiet(self, ms):
        conn = self.need_conn()
        if self.pending:
            raise SimError("bytes are waiting")
        ready, _, _ = select.select([conn], [], [], ms / 1000.0)
        if ready:
            chunk = conn.recv(4096, socket.MSG_PEEK)
            if chunk:
                name = self.read_message(1)[0]
                raise SimError("%s arrived" % name)
        return ""


def format_values(values):
    return " ".join("%s=%s" % (k, v) for k, v in values.items())


def run_command(host, line):
    words = line.split()
    if not words:
        return ""
    command, args = words[0], words[1:]
    if command == "accept":
        return host.accept(float(parse_fields(args).get("timeout", "20")))
    if command == "send":
        return host.send(args[0], parse_fields(args[1:]))
    if command == "expect":
        return host.expect(args[0], parse_fields(args[1:]))
    if command == "quiet":
        return host.quiet(int(args[0]))
    if command == "close":
        return host.close()
    raise SimError("unknown command %r" % command)


def read_config(path):
    """The address and port of a link configuration file: the first token starting with a
    digit, then the next token."""
    with open(path) as f:
        tokens = f.read().split()
    for i, token in enumerate(tokens):
        if token[:1].isdigit() and i + 1 < len(tokens):
            return tokens[i], int(tokens[i + 1])
    raise SimError("no address and port in %s" % path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config", help="listen on the address of this ethernet_link.cfg")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free)")
    parser.add_argument("--script", help="read the commands from this file")
    parser.add_argument("--port-file", help="write the port listened on into this file")
    demo.add_arguments(parser)
    args = parser.parse_args()
    address, port = ("127.0.0.1", args.port)
    if args.config:
        address, port = read_config(args.config)
    host = Host(address, port)
    print("port %d" % host.port, flush=True)
    if args.port_file:
        with open(args.port_file + ".part", "w") as f:
            f.write("%d\n" % host.port)
        os.replace(args.port_file + ".part", args.port_file)
    if args.demo:
        try:
            sys.exit(demo.run(host, args, SimError))
        except (SimError, OSError) as e:
            print("error %s" % e, flush=True)
            sys.exit(1)
        except KeyboardInterrupt:
            print("interrupted", flush=True)
            sys.exit(130)
    commands = open(args.script) if args.script else sys.stdin
    failed = False
    for line in commands:
        line = line.strip()
        if line == "quit":
            break
        if line.startswith("#"):
            continue
        try:
            result = run_command(host, line)
            print(("ok " + result).rstrip(), flush=True)
        except (SimError, OSError, ValueError, KeyError, IndexError, struct.error) as e:
            print("error %s" % e, flush=True)
            if args.script:
                failed = True
                break
    host.close()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
