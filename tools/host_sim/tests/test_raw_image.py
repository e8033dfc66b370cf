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


    # Catches a PGM reader that takes the raster's first pixels for white space of the header
    # (so that every later pixel moves) or lets through a cut or foreign raster.
    def test_reads_pgm_rasters_that_start_with_white_space_values(self):
        raster = b"\r\n\t \x0b\x0c#7" + bytes(range(200, 208))
        cases = {
            "plain": b"P5\n8 2\n255\n" + raster,
            "comments": b"P5 # made here\n8\t2\n# grey\n255 " + raster,
        }
        for name, data in cases.items():
            with self.subTest(name):
                self.assertEqual(raw_image.pgm_pixels(data), (8, 2, raster))
        bad = {
            "short": b"P5\n8 2\n255\n" + raster[:-1],
            "long": b"P5\n8 2\n255\n" + raster + b"\0",
            "colour": b"P6\n8 2\n255\n" + raster * 3,
            "16 bits": b"P5\n8 2\n65535\n" + raster * 2,
            "no raster": b"P5\n8 2\n255",
        }
        for name, data in bad.items():
            with self.subTest(name):
                with self.assertRaises(raw_image.RawImageError):
                    raw_image.pgm_pixels(data)


def turned_jpeg(path, pgm, first, count=1024, quality=75):
    """A JPEG file, made by cjpeg, of the camera lines first.. turned by a quarter."""
    rows = [line(first + r) for r in range(count)]
    with open(pgm, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (count, WIDTH))
        f.write(bytes(rows[r][c] for c in range(WIDTH) for r in range(count)))
    subprocess.run(["cjpeg", "-quality", str(quality), "-outfile", path, pgm], check=True)


@unittest.skipUnless(os.path.exists("/usr/bin/cjpeg") and os.path.exists("/usr/bin/djpeg"),
                     "cjpeg and djpeg are not installed")
class JpegContentTest(unittest.TestCase):
    # Camera line 51978 makes the decoded JPEG start with two carriage returns.
    FIRST = 51978

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.raw = os.path.join(cls.dir.name, "Image_00000005.img")
        raw_file(cls.raw, [line(cls.FIRST + r) for r in range(1024)])
        cls.image = raw_image.read_raw(cls.raw)
        cls.pgm = os.path.join(cls.dir.name, "turned.pgm")

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def jpeg(self, first, quality=75):
        path = os.path.join(self.dir.name, "Image_%d_%d.jpg" % (first, quality))
        turned_jpeg(path, self.pgm, first, quality=quality)
        return path

    # Catches a check that fails a true quality-75 copy, as when the decoded pixels moved by the
    # white-space values at the raster's start.
    def test_true_copy_passes(self):
        for quality in (75, 95):
            with self.subTest(quality=quality):
                path = self.jpeg(self.FIRST, quality)
                _, _, pixels = raw_image.jpeg_pixels(path)
                if quality == 75:
                    self.assertEqual(pixels[:2], b"\r\r")
                difference, correlation = raw_image.check_jpeg_content(path, self.image)
                self.assertLess(difference, raw_image.JPEG_MEAN_DIFFERENCE / 1.5)
                self.assertGreater(correlation, 0.995)

    # Catches a check that takes a copy of other camera lines for the raw image: one line over,
    # the other rail's (two lines over), the next stretch asked for (3,600 lines over) and a
    # stretch far behind; the message names the shift modulo 256.
    def test_copy_of_other_lines_fails(self):
        for offset in (1, -1, 2, -3, 8, 89, 3600, -40000):
            with self.subTest(offset=offset):
                with self.assertRaisesRegex(raw_image.RawImageError,
                                            "best %d lines over" % ((offset + 128) % 256 - 128)):
                    raw_image.check_jpeg_content(self.jpeg(self.FIRST + offset), self.image)

    # Catches a check that passes a JPEG of the raw orientation or of another size.
    def test_copy_of_other_size_fails(self):
        path = os.path.join(self.dir.name, "short.jpg")
        turned_jpeg(path, self.pgm, self.FIRST, count=1016)
        with self.assertRaises(raw_image.RawImageError):
            raw_image.check_jpeg_content(path, self.image)


if __name__ == "__main__":
    unittest.main()
