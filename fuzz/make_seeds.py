#!/usr/bin/env python3
"""Writes the fuzz drivers' seed corpora into fuzz/corpus/<driver>/ from the shapes the unit
tests use: host messages, stream operations, configuration files, raw images, key files,
catalogues and window placements. Run it again after changing a driver's input form; the files
are checked in."""
import json
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
CORPUS = HERE / "corpus"


def write(driver, name, data):
    folder = CORPUS / driver
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    (folder / name).write_bytes(data)


# Host messages: total length, session, reserved, id, then the body, all big-endian.
def message(msg_id, body=b"", total=None, session=3):
    return struct.pack(">HHHH", 8 + len(body) if total is None else total, session, 0,
                       msg_id) + body


def utf16(text):
    return text.encode("utf-16-be", "surrogatepass")


LOGIN, LINK_CHECK, KEEP_ALIVE, POSITION_SYNC = 0x0010, 0x0018, 0x0028, 0x002A
INVENTORY_REQUEST, MSG_1270, READY = 0x1210, 0x1270, 0x1311
IMAGE_REQUEST, DISPLAY_REQUEST, MSG_1660 = 0x1630, 0x1632, 0x1660
START_ACQ, STOP_ACQ, SIM_ON, SIM_OFF = 0x1910, 0x1912, 0x1914, 0x1916
START_RUN, STOP_RUN, STATUS, LINK_0020 = 0x1B10, 0x1B12, 0x4000, 0x0020


def login(session=3):
    return message(LOGIN, struct.pack(">H", session))


def image_request(req_id, position, length, flags, long_form):
    body = struct.pack(">IiHHH", req_id, position, length, flags, 0xBEEF)
    if long_form:
        body += struct.pack(">I", 0xCAFEF00D)
    return message(IMAGE_REQUEST, body)


def protocol_seeds():
    ready = login() + message(READY)
    acquiring = ready + message(START_ACQ, utf16("S"))
    return {
        "logged_out_keep_alive": message(KEEP_ALIVE),
        "login": login(),
        "login_other_length_then_login": message(LOGIN, b"\0\3\0\0") + login(),
        "link_messages": login() + message(LINK_CHECK) + message(KEEP_ALIVE) +
        message(LINK_0020, b"\1\2"),
        "inventory_and_1270": login() + message(INVENTORY_REQUEST) +
        message(MSG_1270, b"\1\2\3\4\5") + message(LINK_CHECK),
        "second_login_rejected": ready + login(4),
        "refused_requests": ready + image_request(7, -5, 384, 0, False) +
        message(DISPLAY_REQUEST, struct.pack(">I", 5)),
        "acquiring_requests": acquiring + image_request(7, -5, 384, 0, False) +
        image_request(8, 40, 384, 1, True) + message(DISPLAY_REQUEST, struct.pack(">I", 5)) +
        message(STATUS, struct.pack(">ii", 10, 20)) +
        message(POSITION_SYNC, struct.pack(">IB", 100, 1)) +
        message(POSITION_SYNC, struct.pack(">IB", 101, 0)) + message(MSG_1660, b"\0" * 8),
        "simulation_and_stop": acquiring + message(SIM_ON) + message(SIM_OFF) + message(STOP_ACQ),
        "run_and_stop": ready + message(START_RUN, utf16("R")) + message(STOP_RUN),
        "long_start_name": ready + message(START_ACQ, utf16("N" * 150)),
        "start_without_body": ready + message(START_ACQ, total=4),
        "short_header_lengths": login() + message(LINK_CHECK, total=0) +
        message(LINK_CHECK, total=7) + message(LINK_CHECK),
        "incomplete_tail": acquiring + image_request(9, 16, 384, 0, False)[:13],
    }


def protocol_split_seeds(whole):
    # Four bytes choose the split: the low three bits the largest chunk (1 .. 4096 bytes),
    # bit 3 end-of-connection marks between chunks.
    seeds = {}
    for name, seed in (("bytes", 0x00000000), ("sevens", 0x12345603), ("marks", 0x0BADF00D),
                       ("large", 0x00000007)):
        for stream in ("acquiring_requests", "simulation_and_stop", "incomplete_tail"):
            seeds[f"{stream}_{name}"] = struct.pack("<I", seed) + whole[stream]
    return seeds


# Whole host sessions: steps of one byte each, s % 4 giving host bytes (a length byte n, then
# n + 1 bytes), frames on both rings (one byte: 1 + f % 32 frames, forward, backward or
# standing by (f / 32) % 3), a poll of the mergers and deferred requests, or a dropped link.
FORWARD, BACKWARD, STANDING = 0, 1, 2


def host(data):
    steps = b""
    for at in range(0, len(data), 256):
        piece = data[at:at + 256]
        steps += bytes([0, len(piece) - 1]) + piece
    return steps


def frames(count, direction=FORWARD):
    steps = b""
    while count > 0:
        n = min(count, 32)
        steps += bytes([1, n - 1 + 32 * direction])
        count -= n
    return steps


def polls(count=4):
    return bytes([2]) * count


DROP = bytes([3])


def start(name, run=False):
    return message(START_RUN if run else START_ACQ, utf16(name))


def requests(first_id, positions, length=64, flags=0, long_form=False):
    return b"".join(image_request(first_id + k, p, length, flags, long_form)
                    for k, p in enumerate(positions))


def host_session_seeds():
    ready = host(login() + message(READY))
    # 100 frames forward put the vehicle about 12,800 units out; the requests far ahead close
    # the mergers' open groups.
    travelled = frames(100)
    closing = requests(90, [40000]) + requests(95, [40000], flags=1)
    # A request at either end of the position range, then requests at stored track, which
    # nothing far away may cover.
    ends = {f"request_at_{name}_then_stored_track": ready + host(start("E")) + travelled +
            host(requests(1, [position]) + requests(2, [5000, 6000, 7000]) + closing) + polls()
            for name, position in (("lowest", -2**31), ("lowest_plus_100", -2**31 + 100),
                                   ("highest", 2**31 - 1), ("highest_minus_200", 2**31 - 200))}
    return ends | {
        "forward_both_cameras": ready + host(start("S")) + travelled +
        host(requests(1, [5000, 5050, 7000]) + requests(11, [5000, 6000], flags=1) +
             requests(21, [8000], long_form=True) + closing) + polls() +
        host(message(STATUS, struct.pack(">ii", 3, 4)) +
             message(POSITION_SYNC, struct.pack(">IB", 100, 1)) +
             message(DISPLAY_REQUEST, struct.pack(">I", 1)) + message(INVENTORY_REQUEST)) +
        host(message(STOP_ACQ)),
        "backward_after_forward": ready + host(start("back")) + travelled + frames(40, BACKWARD) +
        host(requests(1, [9000, 9100, 11000]) + requests(4, [9000], flags=1) + closing) +
        polls() + host(message(STOP_ACQ)),
        "deferred_until_travelled": ready + host(start("ahead")) + frames(40) +
        host(requests(1, [7000, 9000]) + requests(5, [7000], flags=1) + closing) + polls() +
        frames(10, STANDING) + polls() + frames(60) + polls(8) + host(message(STOP_ACQ)),
        "same_name_twice": ready + host(start("again")) + travelled +
        host(requests(1, [5000]) + closing) + polls() + host(message(STOP_ACQ)) +
        host(start("again")) + frames(10) + host(requests(1, [5200]) + closing) + polls() +
        host(message(STOP_ACQ)),
        "colliding_names": ready + host(start("x/y")) + travelled +
        host(requests(1, [5000]) + closing) + polls() + host(message(STOP_ACQ)) +
        host(start("x_y")) + frames(5) + host(requests(1, [5000]) + closing) + polls() +
        host(message(STOP_ACQ) + start("." + "\ud803")) + host(message(STOP_ACQ)) +
        host(start("N" * 110 + "1") + message(STOP_ACQ) + start("N" * 110 + "2")) +
        host(message(STOP_ACQ) + start("")) + host(message(STOP_ACQ)),
        "run_simulation_and_drop": ready + host(start("R", run=True)) + frames(50) +
        host(message(SIM_ON)) + frames(20) + host(message(SIM_OFF)) + frames(30) +
        host(requests(1, [3000, 3100]) + requests(3, [3000], long_form=True, flags=1) +
             closing) + polls(2) + DROP + polls(2) + ready +
        host(start("R", run=True)) + frames(5) + host(message(STOP_RUN)),
        "long_lengths_and_stop_with_deferred": ready + host(start("L")) + frames(60) +
        host(requests(1, [4000], length=384) + requests(2, [4100], length=2000) +
             requests(3, [6000], length=0) + requests(4, [30000]) + closing) + polls(2) +
        host(message(STOP_ACQ)) + frames(200) + polls(),
    }


# Stream reader operations: op % 16 gives the operation (0/1 add a segment of 1 + arg % 24
# bytes, 2/3 reads of four widths direct/network, 4 skip, 5 snapshot, 6 restore, 7 clear,
# 8 copies, 9..15 one read whose type is (op >> 4) % 11, network when op is odd).
def add(data):
    return bytes([0, len(data) - 1]) + bytes(data)


def stream_seeds():
    one = add(range(1, 4)) + add(range(4, 9))
    return {
        "reads_across_segments": one + bytes([2, 3, 2]),
        "every_type_direct_and_network": add(range(64)) + bytes(
            [9 + 16 * t + n for t in range(11) for n in (0, 1)]),
        "snapshot_restore_same_layout": one + bytes([5, 0, 2, 6, 0, 3, 6, 0]),
        "skip_and_exhaust": one + bytes([4, 5, 4, 201, 2, 4, 202]),
        "copies": one + bytes([8, 8, 8, 2]),
        "clear_and_refill": one + bytes([2, 7]) + add(range(20, 30)) + bytes([3, 3]),
        "one_byte_segments": b"".join(add([i]) for i in range(12)) + bytes([2, 3, 5, 1, 8, 6, 1]),
    }


def xml_seeds():
    written = ("<Kelvane>\n<Encoder>\n<PPI>96</PPI>\n<ImageInches>24</ImageInches>\n"
               "<Standard>True</Standard>\n<ResReductionFactor>1</ResReductionFactor>\n"
               "</Encoder>\n<Camera>\n<ExposureTime>22.5</ExposureTime>\n</Camera>\n"
               "<Video>\n<Enable>False</Enable>\n</Video>\n<COMPorts>\n<Camera1>3</Camera1>\n"
               "<Camera2>4</Camera2>\n</COMPorts>\n</Kelvane>\n")
    bodies = {
        "only_ppi": "<Encoder><PPI>32</PPI></Encoder>",
        "ppi_overflow": "<Encoder><PPI>99999999999</PPI></Encoder>",
        "two_cameras": "<Camera><ExposureTime>15.5</ExposureTime></Camera>"
        "<Camera><ExposureTime>30</ExposureTime></Camera>",
        "end_tag_missing": "<Encoder><PPI>32</PPI>",
        "value_end_tag_missing": "<Encoder><PPI>32</Encoder>",
        "nested_name": "<Video><PPI>50</PPI></Video><Encoder><Standard>F</Standard></Encoder>",
        "display_and_buffers": "<Display><Width>640</Width><Height>480</Height>"
        "<Rotation>90</Rotation></Display><Buffers><BuffersCount>15</BuffersCount>"
        "<Frames>8</Frames></Buffers><IntLineExtFrame><LineRate>9000</LineRate>"
        "<Fine>T</Fine></IntLineExtFrame>",
        "empty": "",
    }
    # Each file is preceded by a count and that many cursor operations (op & 15 the operation,
    # (op >> 4) & 7 the name: Encoder, Camera, Video, COMPorts, PPI, ExposureTime, Camera1,
    # Missing).
    wander = bytes([0x00, 0x11, 0x03, 0x46, 0x58, 0x71, 0x0B, 0x64, 0x05, 0x69, 0x7A, 0x01,
                    0x03, 0x0C, 0x2D, 0x21, 0x26])
    plain = {"as_written": written, "no_root": "<Encoder><PPI>32</PPI></Encoder>"}
    for name, body in bodies.items():
        plain[name] = "<Kelvane>" + body + "</Kelvane>"
    seeds = {}
    for name, text in plain.items():
        seeds[name] = bytes([len(wander)]) + wander + text.encode("utf-8")
    seeds["as_written_no_operations"] = b"\0" + written.encode("utf-8")
    return seeds


def raw_header(req_id, position, side, width, height):
    return struct.pack("<IiBII", req_id, position, side, width, height) + b"\0" * 31


def raw_seeds():
    return {
        "one_line": raw_header(1, 0, 1, 512, 1) + bytes(range(256)) * 2,
        "short_of_pixels": raw_header(2, -40, 0, 512, 3) + b"\x80" * 700,
        "tall_claim": raw_header(3, 16, 1, 512, 65500) + b"\x10" * 64,
        "height_zero": raw_header(4, 0, 1, 512, 0),
        "wrong_width": raw_header(5, 0, 1, 640, 2) + b"\0" * 100,
        "header_cut": raw_header(6, 0, 1, 512, 1)[:30],
        "seventeen_lines": raw_header(7, 0, 0, 512, 17) + bytes(i % 251 for i in range(512 * 17)),
    }


def link_seeds():
    texts = ["10.0.0.2 4000", "; the host\n10.0.0.2 4000\n", "\t10.0.0.2\r\n\t4000\r\n",
             "host 10.0.0.2 4000", "10.0.0.2 ; port next\n4000", "10.0.0.2;peer 4000",
             "; only this", "", "10.0.0.2\n", "300.1.1.1 4000", "10.1 4000",
             "10.0.0.2 4000abc", "10.0.0.2 65535", "10.0.0.2 65536",
             "10.0.0.2 4294971296", "10.0.0.2 x4000", "127.0.0.1 ;4000"]
    return {f"case_{i:02d}": t for i, t in enumerate(texts)}


def registry_seeds():
    head = "# Kelvane settings: type, name, value bytes in hex\n"
    return {
        "station_values": head + "dword\tOffset\tf4ffffff\ndword\tPPI\t60000000\n"
        "dword\tlanguage\t02000000\ndword\tgige\t01000000\n"
        "sz\tLogFile\t2f0074006d0070002f006c006f0067000000\n"
        "dword\tLogLevel\t03000000\nbinary\tRailWin\t0a000000140000001e00000028000000\n"
        "dword\tVideoCreate\t01000000\ndword\tVideoCompress\t00000000\n",
        "damaged_lines": head + "dword\tPPI\t6000000\nword\tOffset\t00000000\n"
        "dword\tOffset\t0000000g\ndword\tOffset\t10000000\r\nbinary\tCameraDesync\n"
        "dword\tCameraDesync\t01000000\n",
        "wrong_types": head + "sz\tPPI\t6000\nbinary\tOffset\t0100000002\n"
        "dword\tLogFile\t41004200\n",
        "case_and_duplicates": head + "dword\tppi\t20000000\ndword\tPPI\t60000000\n"
        "dword\tOFFSET\t05000000\n",
        "empty_key": head,
    }


def catalogue_seeds():
    seeds = {}
    for path in sorted((ROOT / "station/ui/language/catalogues").glob("Kelvane-*.json")):
        seeds[path.stem] = path.read_bytes()
    english = json.loads(seeds["Kelvane-en-us"])
    bad = dict(english)
    bad["strings"] = dict(english["strings"], **{"102": "%s%d", "113": "Test_%ld",
                                                  "126": "../Image_%08u", "124": "%5.2d"})
    seeds["wrong_placeholders"] = json.dumps(bad, ensure_ascii=False).encode("utf-8")
    # Small ones, so that mutations land on the formats.
    seeds["formats_only"] = json.dumps({"strings": {k: english["strings"][k] for k in (
        "102", "104", "113", "122", "123", "124", "125", "126", "133")}}).encode("utf-8")
    seeds["one_format"] = b'{"strings": {"124": "%d"}}'
    seeds["not_an_object"] = b"[1, 2, 3]"
    seeds["sections_of_other_types"] = b'{"strings": [], "menus": {"132": "x"}, "dialogs": 5}'
    return seeds


# The rail window's placement record: length, flags, show command, minimised and maximised
# points, normal rectangle, little-endian 32-bit fields.
def placement(left, top, right, bottom, show=1, flags=0):
    return struct.pack("<IIIiiiiiiii", 44, flags, show, -1, -1, -1, -1, left, top, right, bottom)


def placement_seeds():
    low, high = -2**31, 2**31 - 1
    return {
        "on_screen": placement(40, 50, 400, 300),
        "station_default": placement(0, 0, 2324, 472),
        "partly_off_screen": placement(-50, 10, 500, 400),
        "millions_wide": placement(0, 0, 4000000, 472),
        "widest_edges": placement(low, low, high, high),
        "edges_at_the_high_end": placement(high - 10, high - 10, high, high),
        "inverted": placement(400, 300, 40, 50),
        "empty": placement(10, 10, 10, 300),
        "beyond_every_screen": placement(90000, 90000, 90400, 90300),
        "maximised": placement(20, 20, 300, 200, show=3),
        "one_pixel": placement(5, 5, 6, 6),
        "all_zero": bytes(44),
        "short": placement(40, 50, 400, 300)[:30],
    }


def main():
    whole = protocol_seeds()
    sets = {
        "protocol_whole": whole,
        "protocol_split": protocol_split_seeds(whole),
        "host_session": host_session_seeds(),
        "stream_reader": stream_seeds(),
        "xml_config": xml_seeds(),
        "raw_image": raw_seeds(),
        "link_config": link_seeds(),
        "registry_store": registry_seeds(),
        "language_catalogue": catalogue_seeds(),
        "rail_placement": placement_seeds(),
    }
    for driver, seeds in sets.items():
        for old in (CORPUS / driver).glob("*"):
            old.unlink()
        for name, data in seeds.items():
            write(driver, name, data)


if __name__ == "__main__":
    main()
