#!/usr/bin/env python3
"""Tests of the Send to Quorlax extension script, run with a stand-in for quorlax."""

import os
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "resources", "inkscape", "quorlax_send.py")

DOCUMENT = b"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg"
     xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
     xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
     width="100mm" height="50mm" viewBox="0 0 100 50" inkscape:version="1.2"
     sodipodi:docname="../my drawing;rm.svg">
  <sodipodi:namedview id="view" inkscape:zoom="1"/>
  <g inkscape:groupmode="layer" inkscape:label="Layer 1" id="layer1">
    <rect x="10" y="10" width="30" height="20" style="fill:none;stroke:#000"/>
  </g>
</svg>
"""


class SendToQuorlax(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.record = os.path.join(self.dir.name, "args")
        # The stand-in records the file it was given and a copy of what it held.
        self.fake = os.path.join(self.dir.name, "fake-quorlax")
        with open(self.fake, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s"\nfor last; do :; done\n'
                    'cat "$last" > "%s.svg"\n'
                    'echo "${FAKE_SAYS:-a warning of the toolkit}" >&2\n'
                    'sleep ${FAKE_SECONDS:-0}\nexit ${FAKE_STATUS:-0}\n'
                    % (self.record, self.record))
        os.chmod(self.fake, stat.S_IRWXU)
        self.document = os.path.join(self.dir.name, "input.svg")
        with open(self.document, "wb") as f:
            f.write(DOCUMENT)

    def run_script(self, document=None, options=(), **env):
        environment = dict(os.environ, QUORLAX=self.fake, TMPDIR=self.dir.name)
        environment.update(env)
        return subprocess.run([sys.executable, SCRIPT, "--id=x", *options,
                               document or self.document],
                              capture_output=True, env=environment, timeout=30)

    def handed_args(self):
        with open(self.record) as f:
            return f.read().splitlines()

    def test_hands_quorlax_a_plain_svg_and_gives_the_document_back(self):
        result = self.run_script()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, DOCUMENT)
        with open(self.record) as f:
            args = f.read().splitlines()
        self.assertEqual(len(args), 1)
        handed = args[0]
        self.assertTrue(os.path.isabs(handed))
        self.assertEqual(os.path.basename(handed), "my_drawing_rm.svg")
        self.assertEqual(stat.S_IMODE(os.stat(handed).st_mode), 0o600)
        with open(self.record + ".svg", "rb") as f:
            plain = f.read()
        self.assertNotIn(b"inkscape", plain)
        self.assertNotIn(b"sodipodi", plain)
        root = ET.fromstring(plain)
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(root.get("width"), "100mm")
        rect = root.find(".//{http://www.w3.org/2000/svg}rect")
        self.assertIsNotNone(rect)
        self.assertEqual(rect.get("width"), "30")

    def test_plan_the_cut_order_asks_quorlax_to_plan_the_drawing(self):
        # The drawing program gives the option as --plan=true or --plan=false; the last one counts.
        cases = [((), False), (("--plan=false",), False), (("--plan=true",), True),
                 (("--plan=true", "--plan=false"), False)]
        for options, planned in cases:
            if os.path.exists(self.record):
                os.remove(self.record)
            result = self.run_script(options=options)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout, DOCUMENT)
            args = self.handed_args()
            self.assertEqual(args[:-1], ["--plan"] if planned else [], options)
            self.assertEqual(os.path.basename(args[-1]), "my_drawing_rm.svg")
            with open(self.record + ".svg", "rb") as f:
                self.assertNotIn(b"sodipodi", f.read())

    def test_a_bad_plan_value_runs_nothing(self):
        result = self.run_script(options=("--plan=yes",))
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"--plan takes true or false", result.stderr)
        self.assertFalse(os.path.exists(self.record))

    def test_a_quorlax_that_will_not_plan_is_reported_and_the_drawing_kept(self):
        # An older Quorlax refuses the option; a running window that does not take files to
        # plan makes the second start end with 1 and a list of what it did not hand over.
        refusal = "quorlax: the running window does not take files to plan"
        result = self.run_script(options=("--plan=true",), FAKE_STATUS="1",
                                 FAKE_SAYS=refusal)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"status 1", result.stderr)
        self.assertIn(refusal.encode(), result.stderr)
        kept = result.stderr.decode().rsplit("The drawing was kept as ", 1)[1].strip()
        self.assertEqual(self.handed_args()[-1], kept)
        self.assertTrue(os.path.isfile(kept))
        self.assertEqual(result.stdout, b"")

    def test_what_quorlax_says_stays_away_from_the_drawing_program(self):
        # Text on the effect's error output would stop the drawing program with a message box.
        result = self.run_script()
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")

    def test_a_window_started_by_the_effect_does_not_hold_it(self):
        # No window runs: the program given the file is the window and keeps running.
        started = time.monotonic()
        result = self.run_script(FAKE_SECONDS="8")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertLess(time.monotonic() - started, 7)
        self.assertTrue(os.path.exists(self.record))

    def test_a_failing_or_missing_program_is_reported(self):
        failed = self.run_script(FAKE_STATUS="3")
        self.assertEqual(failed.returncode, 1)
        self.assertIn(b"status 3", failed.stderr)
        self.assertIn(b"a warning of the toolkit", failed.stderr)
        self.assertEqual(failed.stdout, b"")
        missing = self.run_script(QUORLAX=os.path.join(self.dir.name, "none"))
        self.assertEqual(missing.returncode, 1)
        self.assertIn(b"could not be run", missing.stderr)

    def test_a_document_that_is_no_svg_is_refused_without_running_quorlax(self):
        for text in (b"<html/>", b"<svg", b""):
            with open(self.document, "wb") as f:
                f.write(text)
            result = self.run_script()
            self.assertEqual(result.returncode, 1, text)
            self.assertTrue(result.stderr.startswith(b"Send to Quorlax: "), result.stderr)
            self.assertFalse(os.path.exists(self.record), text)


if __name__ == "__main__":
    unittest.main()
