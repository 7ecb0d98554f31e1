#!/usr/bin/env python3
"""Writes crafted hostile inputs for the readers of outside files: DXF, SVG (plain and
compressed), HP-GL and job-list archives, each truncated, with huge counts, deep nesting,
NaN/inf/1e308 numbers, long lines, binary noise, wrong encodings, byte order marks, deep block
chains, big INSERT arrays, high-degree splines, many attributes and zip bombs.

    tools/make_hostile_corpus.py [OUT_DIR]          the small cases (default tests/data/hostile)
    tools/make_hostile_corpus.py --large OUT_DIR    the large cases too (megabytes each; made on
                                                    the fly into a temporary directory, never
                                                    checked in)

The output is the same on every run (a fixed random seed). Archives are named *.qja and read with
`quorlax-cli info --archive`; everything else is read as a plot file."""
import argparse
import gzip
import random
import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_OUT = ROOT / 'tests' / 'data' / 'hostile'
SVG_NS = "xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
EXTREMES = ['nan', 'NaN', 'inf', '-inf', 'infinity', '1e308', '-1e308', '1e309', '1e-320',
            '4.9e-324', '9999999999999999999999', '-0', '0x10', '1e', '.', '--1']


def dxf(entities, blocks='', header=''):
    out = ''
    if header:
        out += '0\nSECTION\n2\nHEADER\n' + header + '0\nENDSEC\n'
    if blocks:
        out += '0\nSECTION\n2\nBLOCKS\n' + blocks + '0\nENDSEC\n'
    return out + '0\nSECTION\n2\nENTITIES\n' + entities + '0\nENDSEC\n0\nEOF\n'


def line(x0='0', y0='0', x1='10', y1='0', layer='0'):
    return f'0\nLINE\n8\n{layer}\n10\n{x0}\n20\n{y0}\n11\n{x1}\n21\n{y1}\n'


def block(name, body):
    return f'0\nBLOCK\n8\n0\n2\n{name}\n70\n0\n10\n0\n20\n0\n' + body + '0\nENDBLK\n'


def insert(name, extra=''):
    return f'0\nINSERT\n8\n0\n2\n{name}\n10\n0\n20\n0\n' + extra


def spline(degree, controls, knots=None):
    knots = knots if knots is not None else (
        [0] * (degree + 1) + list(range(1, controls - degree)) + [controls - degree] * (degree + 1))
    out = f'0\nSPLINE\n8\n0\n70\n8\n71\n{degree}\n72\n{len(knots)}\n73\n{controls}\n74\n0\n'
    out += ''.join(f'40\n{k}\n' for k in knots)
    out += ''.join(f'10\n{i}\n20\n{(i * 7) % 13}\n30\n0\n' for i in range(controls))
    return out


def svg(body, attrs="width='100mm' height='100mm' viewBox='0 0 100 100'"):
    return f"<svg {SVG_NS} {attrs}>{body}</svg>"


def path(d, extra=''):
    return f"<path d='{d}' stroke='#000'{extra}/>"


def attributes(n):
    return ''.join(f" a{i}=''" for i in range(n))


def dxf_cases(rng):
    base = dxf(line() + '0\nCIRCLE\n8\n0\n10\n5\n20\n5\n40\n3\n' +
               '0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n0\n20\n0\n42\n1\n10\n5\n20\n0\n10\n5\n20\n5\n')
    cases = {'base.dxf': base}
    for i, cut in enumerate(range(7, len(base), max(1, len(base) // 12))):
        cases[f'truncated_{i:02}.dxf'] = base[:cut]
    for i, v in enumerate(EXTREMES):
        cases[f'number_{i:02}.dxf'] = dxf(line(v, '0', '10', v))
        cases[f'circle_radius_{i:02}.dxf'] = dxf(f'0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n{v}\n')
        cases[f'arc_angle_{i:02}.dxf'] = dxf(f'0\nARC\n8\n0\n10\n0\n20\n0\n40\n5\n50\n{v}\n51\n{v}\n')
        cases[f'bulge_{i:02}.dxf'] = dxf(
            f'0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n42\n{v}\n10\n5\n20\n0\n')
        cases[f'insert_scale_{i:02}.dxf'] = dxf(insert('B', f'41\n{v}\n42\n{v}\n50\n{v}\n'),
                                                 block('B', line()))
        cases[f'text_height_{i:02}.dxf'] = dxf(f'0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n{v}\n1\nAB\n50\n{v}\n')
        cases[f'ellipse_{i:02}.dxf'] = dxf(
            f'0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n{v}\n21\n0\n40\n{v}\n41\n0\n42\n{v}\n')
        cases[f'units_{i:02}.dxf'] = dxf(line(), header=f'9\n$INSUNITS\n70\n{v}\n')
    for count in ['2147483647', '-1', '4294967296', '99999999999999999999', '1000000']:
        cases[f'lwpolyline_count_{count[:6]}.dxf'] = dxf(
            f'0\nLWPOLYLINE\n8\n0\n90\n{count}\n70\n0\n10\n0\n20\n0\n10\n1\n20\n1\n')
        cases[f'spline_count_{count[:6]}.dxf'] = dxf(
            f'0\nSPLINE\n8\n0\n71\n3\n72\n{count}\n73\n{count}\n40\n0\n10\n0\n20\n0\n')
        cases[f'insert_array_{count[:6]}.dxf'] = dxf(
            insert('B', f'70\n{count}\n71\n{count}\n44\n1\n45\n1\n'), block('B', line()))
    cases['insert_array_big.dxf'] = dxf(insert('B', '70\n32767\n71\n32767\n44\n1\n45\n1\n'),
                                        block('B', line()))
    cases['insert_array_tiny_spacing.dxf'] = dxf(
        insert('B', '70\n30000\n71\n30000\n44\n1e-300\n45\n1e-300\n'), block('B', line()))
    for depth in [33, 100, 1000]:
        blocks = block('B0', line()) + ''.join(
            block(f'B{i}', insert(f'B{i - 1}')) for i in range(1, depth))
        cases[f'block_chain_{depth}.dxf'] = dxf(insert(f'B{depth - 1}'), blocks)
    blocks = block('B0', line()) + ''.join(
        block(f'B{i}', insert(f'B{i - 1}') * 10) for i in range(1, 12))
    cases['block_fan_out.dxf'] = dxf(insert('B11'), blocks)
    cases['block_self.dxf'] = dxf(insert('A'), block('A', insert('A')))
    cases['block_mutual.dxf'] = dxf(insert('A'), block('A', insert('B')) + block('B', insert('A')))
    cases['block_missing.dxf'] = dxf(insert('NOPE'))
    for degree in [0, 1, 11, 30, 100, 1000]:
        controls = max(degree + 1, 4)
        cases[f'spline_degree_{degree}.dxf'] = dxf(spline(degree, controls))
    cases['spline_knots_descending.dxf'] = dxf(spline(3, 5, [9, 8, 7, 6, 5, 4, 3, 2, 1]))
    cases['spline_knots_nan.dxf'] = dxf(spline(3, 5, ['nan'] * 9))
    cases['spline_fit_only.dxf'] = dxf('0\nSPLINE\n8\n0\n71\n3\n74\n3\n' + ''.join(
        f'11\n{v}\n21\n{v}\n' for v in ['0', '1e308', 'nan']))
    cases['long_line.dxf'] = dxf(line(x0='1' * 50000))
    cases['long_layer_name.dxf'] = dxf(line(layer='L' * 20000))
    cases['long_text.dxf'] = dxf('0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n5\n1\n' + 'W' * 20000 + '\n')
    cases['mtext_format_codes.dxf'] = dxf(
        '0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n5\n1\n' + '\\P{\\H1e308;' * 1000 + '\n')
    cases['group_code_huge.dxf'] = dxf('0\nLINE\n99999999999\n5\n10\n0\n')
    cases['group_code_negative.dxf'] = dxf('0\nLINE\n-5\n5\n10\n0\n')
    cases['no_eof.dxf'] = base.replace('0\nEOF\n', '')
    cases['only_section.dxf'] = '0\nSECTION\n'
    cases['empty_sections.dxf'] = '0\nSECTION\n2\nENTITIES\n0\nENDSEC\n' * 500 + '0\nEOF\n'
    cases['bom_utf8.dxf'] = '\ufeff' + base
    cases['crlf.dxf'] = base.replace('\n', '\r\n')
    cases['cr_only.dxf'] = base.replace('\n', '\r')
    cases['nul_in_value.dxf'] = base.replace('CIRCLE', 'CIR\0CLE')
    cases['latin1_text.dxf'] = dxf('0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n5\n1\ncaf\xe9 \xff\xfe\n')
    cases['codepage_odd.dxf'] = dxf(line(), header='9\n$DWGCODEPAGE\n3\nANSI_99999\n')
    cases['unicode_escapes.dxf'] = dxf(
        '0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n5\n1\n\\U+D800\\U+FFFF\\U+\\M+1FFFF\n')
    cases['binary_dxf_header.dxf'] = 'AutoCAD Binary DXF\r\n\x1a\x00' + 'x' * 100
    raw = {}
    raw['bom_utf16le.dxf'] = base.encode('utf-16-le').join([b'\xff\xfe', b''])
    raw['bom_utf16be.dxf'] = b'\xfe\xff' + base.encode('utf-16-be')
    raw['utf16_odd_length.dxf'] = b'\xff\xfe' + base.encode('utf-16-le')[:-1]
    for i in range(6):
        noise = bytes(rng.getrandbits(8) for _ in range(rng.randrange(16, 4096)))
        raw[f'noise_after_section_{i}.dxf'] = b'0\nSECTION\n2\nENTITIES\n' + noise
    return cases, raw


def svg_cases(rng):
    base = svg(path('M10,10 L50,10 Q60,20 70,10 C80,0 90,20 95,10 A5,5 0 0 1 95,20 Z') +
               "<circle cx='50' cy='50' r='20' stroke='#f00'/><use xlink:href='#c'/>"
               "<defs><rect id='c' width='5' height='5' stroke='#00f'/></defs>")
    cases = {'base.svg': base}
    for i, cut in enumerate(range(5, len(base), max(1, len(base) // 12))):
        cases[f'truncated_{i:02}.svg'] = base[:cut]
    for i, v in enumerate(EXTREMES):
        cases[f'path_number_{i:02}.svg'] = svg(path(f'M{v},10 L50,{v}'))
        cases[f'arc_radius_{i:02}.svg'] = svg(path(f'M10,10 A{v},{v} 0 0 1 50,50'))
        cases[f'arc_rotation_{i:02}.svg'] = svg(path(f'M10,10 A20,10 {v} 1 0 50,50'))
        cases[f'transform_{i:02}.svg'] = svg(
            f"<g transform='matrix({v} 0 0 {v} {v} 0) rotate({v}) scale({v})'>" + path('M0,0 L5,5')
            + '</g>')
        cases[f'viewbox_{i:02}.svg'] = svg(path('M0,0 L5,5'), f"width='{v}' viewBox='0 0 {v} {v}'")
        cases[f'shapes_{i:02}.svg'] = svg(
            f"<circle r='{v}' stroke='#000'/><ellipse rx='{v}' ry='1' stroke='#000'/>"
            f"<rect width='{v}' height='{v}' rx='{v}' stroke='#000'/>"
            f"<polyline points='0,0 {v},{v} 1,1' stroke='#000'/><line x2='{v}' stroke='#000'/>")
        cases[f'use_offset_{i:02}.svg'] = svg(
            f"<defs><path id='p' d='M0,0 L1,1' stroke='#000'/></defs>"
            f"<use xlink:href='#p' x='{v}' y='{v}'/>")
    for n in [999, 1001, 5000]:
        cases[f'attributes_{n}.svg'] = svg(path('M0,0 L5,5', attributes(n - 2)))
    cases['namespaces_2000.svg'] = svg(path('M0,0 L5,5', ''.join(
        f" xmlns:p{i}='urn:{i}'" for i in range(2000))))
    cases['entity_attributes.svg'] = (
        "<!DOCTYPE svg [<!ENTITY e '&#60;path d=\"M0,0 L1,0\" stroke=\"#000\"" +
        ''.join(f' a{i}&#61;""' for i in range(3000)) + "/>'>]>" + svg('&e;'))
    for depth in [255, 257, 10000]:
        cases[f'nesting_{depth}.svg'] = svg('<g>' * depth + path('M0,0 L5,5') + '</g>' * depth)
    cases['children_20000.svg'] = svg('<g/>' * 20000 + path('M0,0 L5,5'))
    cases['points_long_line.svg'] = svg(
        "<polyline stroke='#000' points='" + ' '.join(f'{i},{i % 7}' for i in range(10000)) + "'/>")
    cases['path_long_line.svg'] = svg(path('M0,0' + 'l1,1' * 10000))
    cases['path_huge_arc_count.svg'] = svg(path('M0,0' + ' a1e-9,1e-9 0 1 1 1e-9,0' * 5000))
    cases['use_chain_40.svg'] = svg(
        "<defs><path id='u0' d='M0,0 L1,0' stroke='#000'/>" +
        ''.join(f"<g id='u{i}'><use xlink:href='#u{i - 1}'/></g>" for i in range(1, 40)) +
        "</defs><use xlink:href='#u39'/>")
    cases['use_fan_out.svg'] = svg(
        "<defs><path id='u0' d='M0,0 L1,0' stroke='#000'/>" + ''.join(
            f"<g id='u{i}'>" + f"<use xlink:href='#u{i - 1}'/>" * 10 + '</g>' for i in range(1, 10))
        + "</defs><use xlink:href='#u9'/>")
    cases['use_self.svg'] = svg("<g id='a'><use xlink:href='#a'/></g>")
    cases['use_mutual.svg'] = svg("<g id='a'><use xlink:href='#b'/></g><g id='b'><use xlink:href='#a'/></g>")
    laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'xxxxxxxxxx'>" + ''.join(
        f"<!ENTITY a{i} '" + f'&a{i - 1};' * 10 + "'>" for i in range(1, 10)) + ']>'
    cases['billion_laughs.svg'] = laughs + svg(path('&a9;'))
    cases['external_entity.svg'] = (
        "<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>" + svg('<desc>&x;</desc>'))
    cases['external_dtd.svg'] = "<!DOCTYPE svg SYSTEM 'http://127.0.0.1:9/x.dtd'>" + base
    cases['prolog_70k.svg'] = "<?xml version='1.0'?><!--" + 'x' * 70000 + '-->' + base
    cases['prolog_entities.svg'] = '<!DOCTYPE svg [' + ''.join(
        f"<!ENTITY e{i} 'v'>" for i in range(4000)) + ']>' + base
    cases['no_namespace.svg'] = base.replace(SVG_NS, "xmlns:xlink='http://www.w3.org/1999/xlink'")
    cases['wrong_namespace.svg'] = base.replace('http://www.w3.org/2000/svg', 'urn:other')
    cases['root_not_svg.svg'] = "<html xmlns='http://www.w3.org/1999/xhtml'>" + base + '</html>'
    cases['bom_utf8.svg'] = '\ufeff' + base
    cases['declared_utf16_is_utf8.svg'] = "<?xml version='1.0' encoding='UTF-16'?>" + base
    cases['declared_unknown.svg'] = "<?xml version='1.0' encoding='X-NONE'?>" + base
    cases['declared_ucs4.svg'] = "<?xml version='1.0' encoding='UCS-4'?>" + base
    cases['long_declaration.svg'] = "<?xml version='1.0'" + ' ' * 10000 + "encoding='UTF-8'?>" + base
    cases['style_many_rules.svg'] = svg('<style>' + 'a{stroke:red}' * 2000 + '</style>' +
                                        path('M0,0 L5,5', " style='" + 'stroke:#000;' * 1000 + "'"))
    cases['text_many.svg'] = svg('<text>x</text>' * 3000)
    raw = {}
    raw['latin1_undeclared.svg'] = svg('<desc>caf\xe9</desc>' + path('M0,0 L1,1')).encode('latin-1')
    raw['gb2312_declared.svg'] = ("<?xml version='1.0' encoding='GB2312'?>" +
                                  svg('<desc>图纸</desc>' + path('M0,0 L1,1'))).encode('gb2312')
    raw['gb2312_broken.svg'] = b"<?xml version='1.0' encoding='GB2312'?>" + base.encode() + b'\xa1'
    raw['utf16le_bom.svg'] = ("<?xml version='1.0' encoding='UTF-16'?>" + base).encode('utf-16')
    raw['utf16be_bom.svg'] = b'\xfe\xff' + ("<?xml version='1.0' encoding='UTF-16'?>" +
                                            base).encode('utf-16-be')
    raw['utf16_odd_length.svg'] = raw['utf16le_bom.svg'][:-1]
    raw['utf16_attributes_5000.svg'] = svg(path('M0,0 L5,5', attributes(5000))).encode('utf-16')
    raw['ebcdic.svg'] = ("<?xml version='1.0' encoding='IBM037'?>" + base).encode('cp037')
    raw['invalid_utf8.svg'] = base.encode().replace(b'stroke', b'str\xc3\x28ke', 1)
    raw['compressed.svgz'] = gzip.compress(base.encode(), mtime=0)
    raw['compressed_truncated.svgz'] = raw['compressed.svgz'][:40]
    raw['compressed_bad_crc.svgz'] = raw['compressed.svgz'][:-8] + b'\0' * 8
    raw['compressed_twice.svgz'] = gzip.compress(raw['compressed.svgz'], mtime=0)
    raw['compressed_two_members.svgz'] = (gzip.compress(base[:50].encode(), mtime=0) +
                                          gzip.compress(base[50:].encode(), mtime=0))
    raw['compressed_trailing_noise.svgz'] = raw['compressed.svgz'] + b'\x00garbage'
    raw['zip_bomb_16m.svgz'] = gzip.compress(
        b'<svg xmlns="http://www.w3.org/2000/svg"><!--' + b' ' * (16 << 20) + b'--></svg>', 9, mtime=0)
    raw['compressed_attributes.svgz'] = gzip.compress(
        svg(path('M0,0 L5,5', attributes(20000))).encode(), mtime=0)
    raw['gzip_magic_only.svgz'] = b'\x1f\x8b'
    for i in range(6):
        noise = bytes(rng.getrandbits(8) for _ in range(rng.randrange(16, 4096)))
        raw[f'noise_in_path_{i}.svg'] = (svg(path('M0,0 L1,1')).encode().replace(b'L1,1', noise, 1))
        raw[f'noise_after_root_{i}.svg'] = f'<svg {SVG_NS}>'.encode() + noise
    return cases, raw


def hpgl_cases(rng):
    base = 'IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;SP2;PU100,100;PD300,300;LBHELLO\x03;SP0;'
    cases = {'base.plt': base}
    for i, cut in enumerate(range(3, len(base), max(1, len(base) // 10))):
        cases[f'truncated_{i:02}.plt'] = base[:cut]
    for i, v in enumerate(EXTREMES + ['2147483648', '-2147483649', '99999999999999999999999']):
        cases[f'number_{i:02}.plt'] = f'IN;SP1;PU{v},0;PD{v},{v};SP{v};'
    cases['long_line.plt'] = 'IN;SP1;PU0,0;PD' + ','.join(str(i % 997) for i in range(20000)) + ';'
    cases['label_unterminated.plt'] = 'IN;SP1;DT\x03;LB' + 'A' * 20000
    cases['label_long.plt'] = 'IN;SP1;LB' + 'B' * 20000 + '\x03;'
    cases['pen_changes.plt'] = 'IN;' + 'SP1;PU0,0;PD1,1;SP2;' * 3000
    cases['many_pages.plt'] = 'IN;SP1;PU0,0;PD10,10;' + 'PG;PU0,0;PD10,10;' * 2000
    cases['separators_only.plt'] = ';' * 20000
    cases['commands_unknown.plt'] = 'IN;' + 'ZZ99999;' * 3000
    cases['escape_sequences.plt'] = '\x1b%-12345X@PJL\r\n\x1bE\x1b%0B' + base + '\x1b%0A\x1bE'
    cases['scale_extreme.plt'] = 'IN;SC0,1e308,0,1e-308;IP0,0,1,1;SP1;PU0,0;PD5,5;'
    cases['bom_utf8.plt'] = '\ufeff' + base
    raw = {'utf16.plt': b'\xff\xfe' + base.encode('utf-16-le')}
    for i in range(6):
        raw[f'noise_{i}.plt'] = bytes(rng.getrandbits(8) for _ in range(rng.randrange(10, 8192)))
        raw[f'noise_after_in_{i}.plt'] = b'IN;SP1;PD' + bytes(
            rng.getrandbits(8) for _ in range(rng.randrange(10, 4096)))
    raw['nul_bytes.plt'] = b'\0' * 5000
    return cases, raw


def archive_cases(rng):
    seed_dir = ROOT / 'tests' / 'data' / 'archive'
    good = (seed_dir / 'good_two_pages.bin').read_bytes()
    raw = {'good.qja': good}
    for i, cut in enumerate(range(1, len(good), max(1, len(good) // 24))):
        raw[f'truncated_{i:02}.qja'] = good[:cut]
    for count in [0xFFFE, 0x7FFFFFFF, 0xFFFFFFFF]:
        big = struct.pack('<HI', 0xFFFF, count) if count > 0xFFFE else struct.pack('<H', count)
        raw[f'page_count_{count:x}.qja'] = big + good[2:]
    for i in range(24):
        mutated = bytearray(good)
        for _ in range(rng.randrange(1, 6)):
            at = rng.randrange(len(mutated))
            mutated[at] = rng.choice([0x00, 0xFF, 0x7F, 0x80, rng.getrandbits(8)])
        raw[f'mutated_{i:02}.qja'] = bytes(mutated)
    for i in range(4):
        raw[f'noise_{i}.qja'] = b'\x02\x00\xff\xff\x01\x00\x08\x00COnePage' + bytes(
            rng.getrandbits(8) for _ in range(rng.randrange(16, 4096)))
    return {}, raw


def large_cases():
    """Megabytes each: made into a temporary directory by the runner, never checked in."""
    raw = {}
    raw['large_spline_degree_100000.dxf'] = dxf(spline(100000, 100001)).encode()
    raw['large_attributes_50k.svg'] = svg(path('M0,0 L5,5', attributes(50000))).encode()
    raw['large_nesting_100000.svg'] = svg('<g>' * 100000 + '</g>' * 100000).encode()
    raw['large_attributes_500k.svg'] = svg(path('M0,0 L5,5', attributes(500000))).encode()
    raw['large_attributes_utf16.svg'] = svg(path('M0,0 L5,5', attributes(300000))).encode('utf-16')
    raw['large_children.svg'] = svg('<g/>' * 1500000).encode()
    raw['large_zip_bomb_1g.svgz'] = gzip.compress(b' ' * (1 << 30), 9, mtime=0)
    raw['large_path.svg'] = svg(path('M0,0' + 'l1,1' * 1500000)).encode()
    raw['large_dxf_lines.dxf'] = dxf(line() * 60000).encode()
    raw['large_dxf_count.dxf'] = dxf(
        '0\nLWPOLYLINE\n8\n0\n90\n2000000000\n70\n0\n' + '10\n0\n20\n0\n' * 600000).encode()
    raw['large_hpgl.plt'] = ('IN;SP1;PU0,0;PD' + ','.join(
        str(i % 9973) for i in range(1500000)) + ';').encode()
    return raw


def write_all(out, large):
    rng = random.Random(20270103)
    out.mkdir(parents=True, exist_ok=True)
    total = 0
    groups = [('dxf', dxf_cases), ('svg', svg_cases), ('hpgl', hpgl_cases),
              ('archive', archive_cases)]
    for prefix, make in groups:
        cases, raw = make(rng)
        for name, text in cases.items():
            raw[name] = text.encode('utf-8', 'surrogatepass')
        for name, data in raw.items():
            (out / f'{prefix}_{name}').write_bytes(data)
            total += 1
    if large:
        for name, data in large_cases().items():
            (out / name).write_bytes(data)
            total += 1
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('out', nargs='?', default=str(DEFAULT_OUT))
    parser.add_argument('--large', action='store_true', help='write the large cases too')
    args = parser.parse_args()
    total = write_all(Path(args.out), args.large)
    print(f'{total} files in {args.out}')


if __name__ == '__main__':
    main()
