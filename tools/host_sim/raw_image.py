"""Reader and checks of the station's stored images, written from the file formats alone.

A raw image file is a 48-byte little-endian header (u32 id, i32 start position, u8 side,
u32 width, u32 height, 31 zero bytes) followed by width x height 8-bit pixels, row after row.
The simulated cameras tag every line they take: its first four bytes hold the camera's line
number (little endian) and every further byte x holds (line x 3 + x) mod 256, so the rows of an
image show which camera lines landed there. Grey rows of one value stand for lines the station
did not have: 192 (no longer held), 64 (stored while simulation was on), 128 (never stored).

The JPEG copy is the raw image turned by a quarter: the image's lines are its columns, so row c,
column r of the JPEG is row r, column c of the raw image. Its pixels are read as the standard
djpeg decodes them.
"""

import operator
import struct
import subprocess

HEADER = struct.Struct("<IiBII31s")
HEADER_SIZE = HEADER.size  # 48
TAG_BYTES = 4
# Rows of one grey value and what each means.
FILLS = {192: "no longer held", 64: "simulation", 128: "never stored"}


class RawImageError(Exception):
    pass


class RawImage:
    def __init__(self, image_id, start, side, width, height, pixels):
        self.id = image_id
        self.start = start
        self.side = side
        self.width = width
        self.height = height
        self.pixels = pixels

    def row(self, r):
        return self.pixels[r * self.width:(r + 1) * self.width]


def read_raw(path):
    """The image of a raw file; RawImageError when the file does not hold exactly one."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < HEADER_SIZE:
        raise RawImageError("%s: %d bytes, shorter than the header" % (path, len(data)))
    image_id, start, side, width, height, spare = HEADER.unpack_from(data, 0)
    if spare != bytes(31):
        raise RawImageError("%s: header bytes 17-47 are not zero" % path)
    if side not in (0, 1):
        raise RawImageError("%s: side %d" % (path, side))
    if len(data) != HEADER_SIZE + width * height:
        raise RawImageError("%s: %d bytes, not 48 + %d x %d" % (path, len(data), width, height))
    return RawImage(image_id, start, side, width, height, data[HEADER_SIZE:])


def line_tag(row):
    return struct.unpack_from("<I", row, 0)[0]


_ramps = {}


def _ramp(phase, width):
    """The untagged part of a line depends on its number modulo 256 only."""
    key = (phase, width)
    if key not in _ramps:
        _ramps[key] = bytes((phase * 3 + x) & 0xFF for x in range(TAG_BYTES, width))
    return _ramps[key]


def tagged_line(tag, width):
    """The pixels of the simulated camera's line with this tag."""
    return struct.pack("<I", tag)[:min(width, TAG_BYTES)] + _ramp(tag & 0xFF, width)


def tagged_lines(image):
    """(first tag, number of tagged rows, fills) of an image whose rows are consecutive camera
    lines, except for whole rows of a fill value, which `fills` counts by value; raises
    RawImageError naming the first row that is neither."""
    first = None
    expected = None
    tagged = 0
    fills = {}
    for r in range(image.height):
        row = image.row(r)
        if row.count(row[0]) == len(row) and row[0] in FILLS:
            fills[row[0]] = fills.get(row[0], 0) + 1
            expected = None
            continue
        tag = line_tag(row)
        if expected is not None and tag != expected:
            raise RawImageError("row %d holds camera line %d, not %d" % (r, tag, expected))
        if row[TAG_BYTES:] != _ramp(tag & 0xFF, image.width):
            raise RawImageError("row %d is not the camera's line %d" % (r, tag))
        if first is None:
            first = tag - r
        tagged += 1
        expected = (tag + 1) & 0xFFFFFFFF
    return first, tagged, fills


def jpeg_size(path):
    """(width, height, components) of a baseline or progressive JPEG file, from its frame
    header; raises RawImageError when the file is not a complete JPEG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"\xff\xd8":
        raise RawImageError("%s: no JPEG start marker" % path)
    if data[-2:] != b"\xff\xd9":
        raise RawImageError("%s: no JPEG end marker" % path)
    at = 2
    while at + 4 <= len(data):
        if data[at] != 0xFF:
            raise RawImageError("%s: no marker at byte %d" % (path, at))
        marker = data[at + 1]
        length = struct.unpack_from(">H", data, at + 2)[0]
        if marker in (0xC0, 0xC1, 0xC2):
            precision, height, width, components = struct.unpack_from(">BHHB", data, at + 4)
            if precision != 8:
                raise RawImageError("%s: %d bits per sample" % (path, precision))
            return width, height, components
        if marker == 0xDA:
            break
        at += 2 + length
    raise RawImageError("%s: no frame header" % path)


def check_jpeg_of(path, image):
    """Raises RawImageError unless the JPEG file is the grey quarter turn of the raw image."""
    width, height, components = jpeg_size(path)
    if components != 1:
        raise RawImageError("%s: %d components, not grey" % (path, components))
    if (width, height) != (image.height, image.width):
        raise RawImageError("%s: %d x %d, not %d x %d" % (path, width, height, image.height,
                                                         image.width))


def pgm_pixels(data):
    """(width, height, pixels row after row) of an 8-bit binary PGM; RawImageError unless the
    data is exactly one. The header's last field ends in a single white-space byte: the raster
    starts right after it, even when its first pixels have the values of white space."""
    fields = []
    at = 0
    while len(fields) < 4:
        while at < len(data) and (data[at:at + 1].isspace() or data[at] == ord("#")):
            if data[at] == ord("#"):
                end = data.find(b"\n", at)
                at = len(data) if end < 0 else end
            at += 1
        start = at
        while at < len(data) and not data[at:at + 1].isspace() and data[at] != ord("#"):
            at += 1
        if start == at or at == len(data):
            raise RawImageError("PGM header cut short after %d fields" % len(fields))
        fields.append(data[start:at])
    if fields[0] != b"P5":
        raise RawImageError("not a binary PGM: %r" % fields[0])
    if not all(f.isdigit() for f in fields[1:]):
        raise RawImageError("PGM header fields %r" % fields[1:])
    width, height, maxval = (int(f) for f in fields[1:])
    if maxval != 255:
        raise RawImageError("PGM of %d grey levels, not 256" % (maxval + 1))
    if not data[at:at + 1].isspace():
        raise RawImageError("PGM header does not end in white space")
    pixels = data[at + 1:]
    if len(pixels) != width * height:
        raise RawImageError("PGM raster of %d bytes, not %d x %d" % (len(pixels), width, height))
    return width, height, pixels


def jpeg_pixels(path):
    """(width, height, grey pixels row after row) of a JPEG file, decoded by djpeg."""
    pgm = subprocess.run(["djpeg", "-grayscale", "-pnm", path], check=True,
                         stdout=subprocess.PIPE).stdout
    return pgm_pixels(pgm)


# A quality-75 JPEG of the cameras' lines is about 1 grey level off its raw image on average and
# correlates with it at 0.999; the raw image one camera line over is already 3.4 off and
# correlates at 0.93.
JPEG_MEAN_DIFFERENCE = 2.0
JPEG_CORRELATION = 0.98
# Grey difference round the wrap of the ramp, indexed by the signed difference (-255..255).
_WRAPPED = [min(d, 256 - d) for d in range(256)]


def jpeg_difference(pixels, image, shift=0):
    """(mean absolute grey difference, correlation) of the decoded pixels of a JPEG against the
    quarter turn of the raw image moved by `shift` lines: JPEG column r against raw row r + shift,
    over the columns that have such a row. Differences are taken round the wrap of the ramp."""
    width = image.height
    first = max(0, -shift)
    last = min(width, image.height - shift)
    if last <= first or len(pixels) != width * image.width:
        raise RawImageError("no camera line in common at a shift of %d" % shift)
    total = 0
    sum_j = sum_r = sum_jj = sum_rr = sum_jr = 0
    for c in range(image.width):
        decoded = pixels[c * width + first:c * width + last]
        raw = image.pixels[(first + shift) * image.width + c:(last + shift) * image.width:
                           image.width]
        total += sum(map(_WRAPPED.__getitem__, map(operator.sub, decoded, raw)))
        sum_j += sum(decoded)
        sum_r += sum(raw)
        sum_jj += sum(map(operator.mul, decoded, decoded))
        sum_rr += sum(map(operator.mul, raw, raw))
        sum_jr += sum(map(operator.mul, decoded, raw))
    n = (last - first) * image.width
    var_j = sum_jj * n - sum_j * sum_j
    var_r = sum_rr * n - sum_r * sum_r
    if var_j == 0 or var_r == 0:
        # Flat images: alike only when both are flat.
        correlation = 1.0 if var_j == var_r else 0.0
    else:
        correlation = (sum_jr * n - sum_j * sum_r) / (var_j * var_r) ** 0.5
    return total / n, correlation


def _nearest_shift(pixels, image):
    """The line shift, modulo 256 and in -128..127, whose raw rows a sample of the JPEG's
    columns fit best (the ramps repeat every 256 camera lines)."""
    width = image.height

    def distance(shift):
        total = 0
        count = 0
        for c in range(5, image.width, 23):
            for r in range(max(0, -shift), min(width, image.height - shift), 17):
                raw = image.pixels[(r + shift) * image.width + c]
                total += _WRAPPED[pixels[c * width + r] - raw]
                count += 1
        return total / max(count, 1)

    return min(range(-128, 128), key=distance)


def check_jpeg_content(path, image):
    """Raises RawImageError unless the JPEG file's decoded pixels are the raw image turned by a
    quarter, within what quality-75 compression changes; the message names the camera-line
    shift the JPEG fits best instead."""
    check_jpeg_of(path, image)
    width, height, pixels = jpeg_pixels(path)
    if (width, height) != (image.height, image.width):
        raise RawImageError("%s: decoded as %d x %d" % (path, width, height))
    difference, correlation = jpeg_difference(pixels, image)
    if difference > JPEG_MEAN_DIFFERENCE or correlation < JPEG_CORRELATION:
        raise RawImageError("%s: %.2f grey levels off its raw image on average, correlation "
                            "%.3f; it fits the raw image best %d lines over (modulo 256)"
                            % (path, difference, correlation, _nearest_shift(pixels, image)))
    return difference, correlation


def check_avi(path):
    """(frame count) of an AVI file, from its main header; raises RawImageError when the file
    is not a RIFF AVI with a movie list."""
    with open(path, "rb") as f:
        data = f.read(1 << 20)
    if len(data) < 64 or data[:4] != b"RIFF" or data[8:12] != b"AVI ":
        raise RawImageError("%s: not a RIFF AVI file" % path)
    at = data.find(b"avih")
    if at < 0:
        raise RawImageError("%s: no main AVI header" % path)
    # The header's fifth word, after its chunk id and size, is the total frame count.
    frames = struct.unpack_from("<I", data, at + 8 + 16)[0]
    if data.find(b"movi") < 0:
        raise RawImageError("%s: no movie list" % path)
    return frames
