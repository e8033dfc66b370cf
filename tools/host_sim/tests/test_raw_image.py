"""Checks of the stored-image reader on files made here from the format alone."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

import raw_image  # noqa: E402

WIDTH = 512


def line(tag):
    return struct.pack("<I", tag) + bytes((tag * 3 + x) & 0xFF for x in range(4, WIDTH))


def raw_file(path, rows, image_id=7, start=840, side=1, spare=bytes(31), height=None):
    height = len(rows) if height is None else height
    with open(path, "wb") as f:
        f.write(struct.pack("<IiBII", image_id, start, side, WIDTH, height) + spare)
        f.write(b"".join(rows))


class RawImageTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "Image_00000007.img")

    def tearDown(self):
        self.dir.cleanup()

    # Catches a reader that takes the header fields from the wrong offsets or byte order.
    def test_reads_header_and_consecutive_lines(self):
        raw_file(self.path, [line(1000 + r) for r in range(64)], image_id=0x01020304,
                 start=-3, side=0)
        image = raw_image.read_raw(self.path)
        self.assertEqual((image.id, image.start, image.side, image.width, image.height),
                         (0x01020304, -3, 0, WIDTH, 64))
        self.assertEqual(raw_image.tagged_lines(image), (1000, 64, {}))

    # Catches a check that lets through a file that is cut short, padded or carries bytes in
    # the header's zero part.
    def test_refuses_malformed_files(self):
        rows = [line(r) for r in range(8)]
        cases = {
            "short": dict(height=9),
            "long": dict(height=7),
            "spare": dict(spare=bytes(30) + b"\x01"),
            "side": dict(side=2),
        }
        for name, fields in cases.items():
            with self.subTest(name):
                raw_file(self.path, rows, **fields)
                with self.assertRaises(raw_image.RawImageError):
                    raw_image.read_raw(self.path)
        with open(self.path, "wb") as f:
            f.write(bytes(47))
        with self.assertRaises(raw_image.RawImageError):
            raw_image.read_raw(self.path)

    # Catches lines out of order, a line from another place, a torn line and a line whose
    # tag and pixels disagree.
    def test_finds_rows_that_are_not_the_next_camera_line(self):
        good = [line(500 + r) for r in range(16)]
        torn = bytearray(line(508))
        torn[300] ^= 1
        cases = {
            "swapped": good[:5] + [good[6], good[5]] + good[7:],
            "jump": good[:8] + [line(900 + r) for r in range(8)],
            "torn": good[:8] + [bytes(torn)] + good[9:],
            "retagged": good[:8] + [struct.pack("<I", 508) + line(509)[4:]] + good[9:],
        }
        for name, rows in cases.items():
            with self.subTest(name):
                raw_file(self.path, rows)
                with self.assertRaises(raw_image.RawImageError):
                    raw_image.tagged_lines(raw_image.read_raw(self.path))

    # Catches grey fills taken for camera lines, or counted under the wrong meaning; the lines
    # after a fill still tell where the image starts.
    def test_counts_grey_fills(self):
        rows = [bytes([192]) * WIDTH] * 3 + [line(2003 + r) for r in range(5)] + \
            [bytes([64]) * WIDTH] * 2
        raw_file(self.path, rows)
        first, tagged, fills = raw_image.tagged_lines(raw_image.read_raw(self.path))
        self.assertEqual((first, tagged, fills), (2000, 5, {192: 3, 64: 2}))

    # Catches a JPEG check that accepts the raw orientation or a colour file; the files come
    # from the standard cjpeg tool.
    @unittest.skipUnless(os.path.exists("/usr/bin/cjpeg"), "cjpeg is not installed")
    def test_jpeg_must_be_the_grey_quarter_turn(self):
        raw_file(self.path, [line(r) for r in range(32)])
        image = raw_image.read_raw(self.path)
        pgm = os.path.join(self.dir.name, "turned.pgm")
        jpg = os.path.join(self.dir.name, "turned.jpg")
        for (w, h), kind, verdict in [((32, WIDTH), "P5", True), ((WIDTH, 32), "P5", False),
                                      ((32, WIDTH), "P6", False)]:
            with self.subTest(size=(w, h), kind=kind):
                planes = 1 if kind == "P5" else 3
                with open(pgm, "wb") as f:
                    f.write(b"%s\n%d %d\n255\n" % (kind.encode(), w, h) + bytes(w * h * planes))
                subprocess.run(["cjpeg", "-outfile", jpg, pgm], check=True)
                if verdict:
                    raw_image.check_jpeg_of(jpg, image)
                else:
                    with self.assertRaises(raw_image.RawImageError):
                        raw_image.check_jpeg_of(jpg, image)
        with open(jpg, "r+b") as f:
            f.truncate(os.path.getsize(jpg) - 2)
        with self.assertRaises(raw_image.RawImageError):
            raw_image.jpeg_size(jpg)


if __name__ == "__main__":
    unittest.main()
