#!/usr/bin/env python3
"""Tests of tools/check_floors.py on small trees of its own: each case plants one include (or one
table row) and names the fault it must give, or none."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'tools'))
import check_floors  # noqa: E402

TABLE = """# Floors

| Floor | Room | What lives there | May include |
|---|---|---|---|
| top | `ui/` | the window | core, Qt |
| 8 | `core/frame/` | frame rules | every core room below |
| 3 | `core/model/` | pages | app |
| 3 | `core/link/` | the link | app |
| 2 | `core/app/` | settings | platform |
| 1 | `core/platform/` | files | the C++ library only |

Text after the table.
"""

# The tree every case starts from: one file a room, each including what its row allows.
BASE = {
    'ui/frame/main_frame.cpp': '#include <QWidget>\n#include "core/frame/rules.h"\n',
    'core/frame/rules.h': '#include "core/model/page.h"\n#include "core/link/link.h"\n',
    'core/model/page.h': '#include <vector>\n#include "core/app/settings.h"\n',
    'core/link/link.h': '#include "core/app/settings.h"\n',
    'core/app/settings.h': '#include "core/platform/files.h"\n#include "core/app/other.h"\n',
    'core/platform/files.h': '#include <string>\n',
}


def check(files, table=TABLE):
    with tempfile.TemporaryDirectory() as tmp:
        src = Path(tmp)
        for path, text in {**BASE, **files}.items():
            (src / path).parent.mkdir(parents=True, exist_ok=True)
            (src / path).write_text(text)
        faults = []
        rooms = check_floors.parse_table(table, faults)
        check_floors.check_sources(src, rooms, faults)
        return rooms, faults


class CheckFloorsTest(unittest.TestCase):
    def test_the_allowed_tree_passes_and_counts_its_includes(self):
        rooms, faults = check({})
        self.assertEqual(faults, [])
        self.assertEqual(sum(r.includes for r in rooms.values()), 8)
        self.assertEqual(rooms['ui'].used, {'Qt': 1, 'core/frame': 1})

    def test_a_planted_include_gives_its_fault(self):
        cases = [
            ('core/app/settings.h', '#include "core/model/page.h"\n', 'runs up a floor'),
            ('core/model/page.h', '#include "core/link/link.h"\n', 'runs across rooms'),
            ('core/platform/files.h', '#include "ui/frame/main_frame.h"\n', 'runs up a floor'),
            ('core/model/page.h', '#include <QString>\n', "includes Qt's <QString>"),
            ('core/model/page.h', '#  include <QtCore/QString>\n', "includes Qt's"),
            ('core/model/page.h', '#include "page_parts.h"\n', 'names no room'),
            ('core/plan/cut_plan.cpp', '\n', 'is in no room of the table'),
        ]
        for path, text, fault in cases:
            with self.subTest(path=path, text=text):
                _, faults = check({path: BASE.get(path, '') + text})
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(fault, faults[0])
                self.assertTrue(faults[0].startswith(f'src/{path}'), faults[0])

    def test_a_new_room_is_one_row_and_the_rooms_above_may_include_it(self):
        table = TABLE.replace('| 3 | `core/model/`',
                              '| 4 | `core/plan/` | cut plans | model, app |\n| 3 | `core/model/`')
        plan = {'core/plan/cut_plan.h': '#include "core/model/page.h"\n',
                'core/frame/uses_plan.h': '#include "core/plan/cut_plan.h"\n',
                'ui/uses_plan.cpp': '#include "core/plan/cut_plan.h"\n'}
        rooms, faults = check(plan, table)
        self.assertEqual(faults, [])
        self.assertIn('core/plan', rooms['core/frame'].allowed)
        _, faults = check({**plan, 'core/plan/cut_plan.h': '#include "core/link/link.h"\n'}, table)
        self.assertEqual(len(faults), 1)
        self.assertIn('runs across rooms', faults[0])

    def test_a_table_that_breaks_the_floors_fails(self):
        cases = [
            (TABLE.replace('| app |\n| 3 | `core/link/`', '| app, link |\n| 3 | `core/link/`'),
             'which is not on a lower floor'),
            (TABLE.replace('| settings | platform |', '| settings | platform, frame |'),
             'which is not on a lower floor'),
            (TABLE.replace('| settings | platform |', '| settings | platfrom |'),
             'which is no room of the table'),
            (TABLE.replace('| 2 | `core/app/`', '| two | `core/app/`'), 'neither a number nor top'),
            (TABLE.replace('| Floor | Room |', '| Level | Room |'), 'was not found'),
        ]
        for table, fault in cases:
            with self.subTest(fault=fault):
                faults = []
                check_floors.parse_table(table, faults)
                self.assertTrue(any(fault in f for f in faults), faults)


if __name__ == '__main__':
    unittest.main()
