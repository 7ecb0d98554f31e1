#!/usr/bin/env python3
"""Writes the archive fixtures of this folder: one good archive and broken variants of it."""
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent


def u16(v):
    return struct.pack('<H', v)


def i32(v):
    return struct.pack('<i', v)


def u32(v):
    return struct.pack('<I', v)


def string(s):
    assert len(s) < 255
    return bytes([len(s)]) + s


def wide(units):
    return b'\xff' + u16(0xFFFE) + bytes([len(units)]) + b''.join(u16(u) for u in units)


def new_class(name, schema=1):
    return u16(0xFFFF) + u16(schema) + u16(len(name)) + name


def curve_record(points, tool=2, tag=b'VRQN'):
    xs = [p[0] for p in points] or [0]
    ys = [p[1] for p in points] or [0]
    out = string(tag) + i32(tool) + i32(max(xs)) + i32(max(ys)) + i32(min(xs)) + i32(min(ys))
    out += u16(len(points))
    for x, y in points:
        out += i32(x) + i32(y)
    return out


def page_head(name=b'a.plt', number=1, curves=2, name_bytes=None):
    out = b''.join(i32(v) for v in (100, 100, 50, 50, 100, 0, 100, 0))
    out += name_bytes if name_bytes is not None else string(name)
    return out + i32(number) + u16(curves)


SQUARE = [(0, 0), (100, 0), (100, 100), (0, 0)]
LINE = [(0, 0), (50, 50)]


def good():
    # Page 1 (class 1, object 2) with curves 4 and 5 (class 3); page 2 (object 6) with 7, 8.
    out = u16(2)
    out += new_class(b'COnePage') + page_head()
    out += new_class(b'CCurve') + curve_record(SQUARE)
    out += u16(0x8003) + curve_record(LINE, tool=1)
    out += u16(0x8001) + page_head(number=2)
    out += u16(0x8003) + curve_record(LINE)
    out += u16(0x8003) + curve_record(SQUARE, tool=4)
    return out


def page_one_then(rest, curves=2):
    """The first page with its first curve, then rest standing for its second curve."""
    return (u16(2) + new_class(b'COnePage') + page_head(curves=curves) + new_class(b'CCurve') +
            curve_record(SQUARE) + rest)


def fixtures():
    g = good()
    yield 'empty', b''
    yield 'truncated_count', g[:1]
    yield 'truncated_class_name', g[:12]
    yield 'truncated_points', g[:len(g) - 5]
    yield 'page_count_too_large', u16(0xFFFF) + u32(0x10000000) + g[2:]
    yield 'curve_count_too_large', (u16(1) + new_class(b'COnePage') +
                                    page_head(curves=0)[:-2] + u16(0xFFFF) + u32(0x7FFFFFFF))
    yield 'point_count_too_large', page_one_then(
        u16(0x8003) + string(b'VRQN') + i32(1) * 5 + u16(0xFFFF) + u32(0xFFFFFFFF))
    yield 'name_too_long', (u16(1) + new_class(b'COnePage') + page_head(
        curves=0, name_bytes=b'\xff' + u16(0xFFFF) + u32(0x7FFFFFFF)))
    yield 'unknown_class', u16(1) + new_class(b'CCircle') + page_head(curves=0)
    yield 'wrong_schema', u16(1) + new_class(b'COnePage', schema=2) + page_head(curves=0)
    yield 'class_index_nowhere', page_one_then(u16(0x8009) + curve_record(LINE))
    yield 'class_index_at_object', page_one_then(u16(0x8002) + curve_record(LINE))
    yield 'big_class_index_nowhere', page_one_then(u16(0x7FFF) + u32(0x80001000) +
                                                   curve_record(LINE))
    yield 'object_index_nowhere', page_one_then(u16(0x0050))
    yield 'big_object_index_nowhere', page_one_then(u16(0x7FFF) + u32(0x00001000))
    yield 'page_class_where_curve', page_one_then(u16(0x8001) + page_head(curves=0))
    yield 'page_where_curve', page_one_then(u16(0x0002))
    yield 'earlier_page_where_curve', (g[:g.index(u16(0x8001) + page_head(number=2))] +
                                       u16(0x8001) + page_head(number=2, curves=1) + u16(0x0002))
    yield 'curve_where_page', (g[:g.index(u16(0x8001) + page_head(number=2))] + u16(0x0004))
    yield 'curve_class_where_page', (g[:g.index(u16(0x8001) + page_head(number=2))] +
                                     u16(0x8003) + curve_record(LINE))
    yield 'null_page', u16(1) + u16(0)
    yield 'null_curve', page_one_then(u16(0))
    yield 'high_surrogate_alone', (u16(1) + new_class(b'COnePage') +
                                   page_head(curves=0, name_bytes=wide([0x61, 0xD83D])))
    yield 'low_surrogate_alone', (u16(1) + new_class(b'COnePage') +
                                  page_head(curves=0, name_bytes=wide([0xDE00, 0x61])))
    yield 'high_surrogate_then_letter', (u16(1) + new_class(b'COnePage') + page_head(
        curves=0, name_bytes=wide([0xD83D, 0x61])))
    # A short run of references back to one big curve.
    big = [(i, i) for i in range(2000)]
    yield 'back_reference_flood', (u16(1) + new_class(b'COnePage') + page_head(curves=5000) +
                                   new_class(b'CCurve') + curve_record(big) + u16(0x0004) * 4999)


def main():
    (HERE / 'good_two_pages.bin').write_bytes(good())
    for name, data in fixtures():
        (HERE / f'broken_{name}.bin').write_bytes(data)


if __name__ == '__main__':
    main()
