#!/usr/bin/env python3
"""Checks every #include under src/ against the table of floors in docs/ARCHITECTURE.md.

The table is the one source of truth: its rows (Floor | Room | What lives there | May include)
say on which floor each room stands and which rooms it may include. A room is a folder of src/;
a file belongs to the longest room its path starts with, and so does an include ("core/job/x.h"
belongs to core/job). The "May include" cell is a list of:

  a room's name         `document` or `core/document`: that room (a short name means core/NAME
                        where there is one, otherwise the room of that name)
  core                  every room under core/
  every core room below every room under core/ on a lower floor
  Qt                    Qt's headers (<QWidget>, <QtCore/...>); no other room may include them
  the C++ library only  no room at all

A new room is one new row. An include fails when it runs up or across to a room the includer's
cell does not name, when it names no room, or when it is Qt's in a room that may not include Qt;
the table itself fails when it lets a room include one on its own floor or above, when a cell
names something that is no room, or when a folder of src/ with sources is in no room.

    tools/check_floors.py [--doc docs/ARCHITECTURE.md] [--src src]

Prints the rooms with their floors and the rooms each may include, the number of includes
checked, every fault, and exits 1 when there is one."""
import argparse
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TOP = 1000  # the floor called "top": above every numbered floor
QT = 'Qt'
SOURCE_SUFFIXES = {'.cpp', '.h', '.hpp', '.cc', '.cxx', '.inc'}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r'^(Q[A-Z]\w*|Qt\w*/.*)$')


class Room:
    def __init__(self, name, floor, cell, line):
        self.name, self.floor, self.cell, self.line = name, floor, cell, line
        self.allowed = set()  # room names, and QT
        self.used = {}  # room name (or QT) -> includes counted
        self.includes = 0
        self.files = 0


def table_rows(doc_text):
    """The rows of the floors table: (line number, cells)."""
    rows, in_table = [], False
    for number, line in enumerate(doc_text.splitlines(), 1):
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if not in_table:
            in_table = line.lstrip().startswith('|') and [c.lower() for c in cells[:2]] == [
                'floor', 'room'] and cells[-1].lower() == 'may include'
            continue
        if not line.lstrip().startswith('|'):
            break
        if set(''.join(cells)) <= set('-: '):
            continue
        rows.append((number, cells))
    return rows


def parse_table(doc_text, faults):
    rooms = {}
    for line, cells in table_rows(doc_text):
        if len(cells) < 3:
            faults.append(f'table line {line}: a row needs Floor, Room and May include')
            continue
        floor_cell, room_cell, cell = cells[0], cells[1], cells[-1]
        name = room_cell.strip('`').strip().rstrip('/')
        if floor_cell.lower() == 'top':
            floor = TOP
        elif floor_cell.isdigit():
            floor = int(floor_cell)
        else:
            faults.append(f'table line {line}: floor "{floor_cell}" is neither a number nor top')
            continue
        if name in rooms:
            faults.append(f'table line {line}: room {name} has two rows')
        rooms[name] = Room(name, floor, cell, line)
    if not rooms:
        faults.append('the floors table (| Floor | Room | ... | May include |) was not found')
    for room in rooms.values():
        resolve_cell(room, rooms, faults)
    return rooms


def resolve_cell(room, rooms, faults):
    items = re.split(r',|\band\b', room.cell.replace('`', ''))
    for item in (i.strip() for i in items):
        key = item.lower()
        if not item:
            continue
        if key == 'qt':
            room.allowed.add(QT)
        elif key == 'the c++ library only':
            pass
        elif key == 'core':
            room.allowed |= {n for n in rooms if n.startswith('core/')}
        elif key == 'every core room below':
            room.allowed |= {n for n, r in rooms.items()
                             if n.startswith('core/') and r.floor < room.floor}
        else:
            name = item.rstrip('/')
            target = f'core/{name}' if f'core/{name}' in rooms else name
            if target not in rooms:
                faults.append(f'table line {room.line}: {room.name} may include "{item}", '
                              'which is no room of the table')
                continue
            room.allowed.add(target)
    for target in sorted(room.allowed - {QT}):
        if rooms[target].floor >= room.floor:
            faults.append(f'table line {room.line}: {room.name} (floor {floor_name(room.floor)}) '
                          f'may include {target} (floor {floor_name(rooms[target].floor)}), '
                          'which is not on a lower floor')


def floor_name(floor):
    return 'top' if floor == TOP else str(floor)


def room_of(path, rooms):
    """The longest room that the path (from src/) starts with, or None."""
    parts = path.split('/')
    for n in range(len(parts) - 1, 0, -1):
        name = '/'.join(parts[:n])
        if name in rooms:
            return name
    return None


def check_sources(src, rooms, faults):
    for file in sorted(p for p in src.rglob('*') if p.suffix in SOURCE_SUFFIXES and p.is_file()):
        rel = file.relative_to(src).as_posix()
        name = room_of(rel, rooms)
        if name is None:
            faults.append(f'src/{rel}: its folder is in no room of the table')
            continue
        room = rooms[name]
        room.files += 1
        text = file.read_text(encoding='utf-8', errors='replace')
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                check_include(room, f'src/{rel}:{number}', match.group(1), match.group(2),
                              rooms, faults)


def check_include(room, where, bracket, header, rooms, faults):
    if bracket == '<':
        if not QT_HEADER.match(header):
            return  # the C++ library and the packaged libraries
        target = QT
    else:
        target = room_of(header, rooms)
        if target is None:
            faults.append(f'{where}: "{header}" names no room (includes name their room '
                          'from src/)')
            return
    room.includes += 1
    room.used[target] = room.used.get(target, 0) + 1
    if target == room.name or target in room.allowed:
        return
    if target == QT:
        faults.append(f'{where}: {room.name} includes Qt\'s <{header}>, which the table does '
                      'not allow there')
        return
    direction = 'up a floor' if rooms[target].floor > room.floor else 'across rooms'
    faults.append(f'{where}: {room.name} (floor {floor_name(room.floor)}) includes "{header}" of '
                  f'{target} (floor {floor_name(rooms[target].floor)}): runs {direction}, which the '
                  'table does not allow')


def report(rooms, faults):
    by_floor = sorted(rooms.values(), key=lambda r: (-r.floor, r.name))
    width = max(len(r.name) for r in by_floor)
    print(f'{"floor":>5}  {"room":<{width}}  {"files":>5}  {"incl.":>5}  may include (used)')
    for r in by_floor:
        allowed = sorted(r.allowed, key=lambda n: (n == QT, -rooms[n].floor if n in rooms else 0,
                                                   n))
        shown = [f'{n.removeprefix("core/")}({r.used.get(n, 0)})' for n in allowed]
        print(f'{floor_name(r.floor):>5}  {r.name:<{width}}  {r.files:>5}  {r.includes:>5}  '
              f'{" ".join(shown) or "-"}')
    files = sum(r.files for r in rooms.values())
    includes = sum(r.includes for r in rooms.values())
    inside = sum(r.used.get(r.name, 0) for r in rooms.values())
    print(f'{includes} includes of the project and Qt checked in {files} files of '
          f'{len(rooms)} rooms ({inside} within a room, {includes - inside} to another room or Qt)')
    for fault in faults:
        print(f'FAULT {fault}')
    if faults:
        print(f'{len(faults)} faults: an include or the table breaks the floors')
    else:
        print('no include runs up a floor or across to a room the table does not allow')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--doc', type=Path, default=ROOT / 'docs' / 'ARCHITECTURE.md')
    parser.add_argument('--src', type=Path, default=ROOT / 'src')
    args = parser.parse_args()
    faults = []
    rooms = parse_table(args.doc.read_text(encoding='utf-8'), faults)
    if rooms:
        check_sources(args.src, rooms, faults)
        report(rooms, faults)
    else:
        print('\n'.join(f'FAULT {f}' for f in faults))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
