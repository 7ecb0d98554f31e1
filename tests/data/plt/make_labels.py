#!/usr/bin/env python3
"""Writes labels.plt, a small plot file of labels: each printable byte, Chinese text with and
without glyphs, all origins, several directions and sizes, line ends, terminators, negative
coordinates and a label cut off by the end of the file. Its drawing records are pinned in
labels.records, so that any change in how labels are drawn shows."""
from pathlib import Path

HERE = Path(__file__).resolve().parent
ETX = b'\x03'


def label(x, y, text, before=b''):
    return b'PU%d,%d;' % (x, y) + before + b'LB' + text + ETX


def main():
    out = b'IN;SP1;'
    out += label(1000, 1000, bytes(range(0x20, 0x7F)))
    # Bytes without a glyph: a high byte at the end of a line, DEL, a tab and other controls.
    out += label(1000, 1400, b'A\x7fB\tC\x01D\x80')
    chinese = '中文标签零件编号尺寸材料切割数量图纸批次，。！（）１２３ＡＢＣ　平板喷切齐'
    out += label(1000, 1800, chinese.encode('gb2312'))
    out += label(1000, 2200, b'\xa2\xa1\xa1\xa1\xd6\xd0\xff\xfe\xa1\xa2')
    for origin in list(range(0, 21)):
        out += label(2000 + 300 * origin, 3000, b'Ag', b'LO%d;' % origin)
    out += b'LO;'
    for run, rise in [(0, 1), (1, 1), (-1, -2), (3, -4), (-1, 0), (0, 0)]:
        out += label(8000, 8000, b'Dir\xd6\xd0', b'DI%d,%d;' % (run, rise))
    for dr in [b'DR-1,0;', b'DR0,-1;', b'DR0,1;', b'DR;']:
        out += label(9000, 9000, b'Rel', dr)
    out += b'DI;'
    for size in [b'SI0.1,0.15;', b'SI1.2,2.0;', b'SI0.37,0.29;', b'SI0.001,0.001;', b'SI;']:
        out += label(12000, 4000, b'Size8', size)
    out += label(15000, 5000, b'one\ntwo\rthree\r\nfour\n\nsix')
    out += b'DT#;' + b'PU16000,6000;LBhash#' + b'DT;'
    out += label(17000, 7000, b'AB' + ETX + b'LBCD')
    out += label(-3000, -2000, b'Neg\xd6\xd0')
    out += label(0, 0, b'Zero')
    out += label(-40, 20, b'xy', b'LO5;SI0.05,0.05;DI1,2;')
    out += b'DF;' + b'PU20000,20000;LBafter DF' + ETX
    # A label cut off by the end of the file.
    out += b'PU21000,21000;LBopen'
    (HERE / 'labels.plt').write_bytes(out)


if __name__ == '__main__':
    main()
