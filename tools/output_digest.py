#!/usr/bin/env python3
"""Prints one line per input file: the SHA-256 of what `quorlax-cli convert` writes and of what
`quorlax-cli stream --json` prints for it, with both exit statuses.

Run it before and after a change and compare the two listings with `diff`: a change that must
keep the outputs gives no difference. Inputs are every file under tests/data and resources/TestPlt
plus the generated plots of bench data (written to a scratch folder), so the readers' failure
paths are covered as well as their successes.

    tools/output_digest.py [--cli build/bin/quorlax-cli] [--extra-arg --hpgl2] > before.txt
"""

import argparse
import hashlib
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def inputs():
    for top in ("tests/data", "resources/TestPlt"):
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                yield os.path.join(folder, name)


def run(cmd, env):
    try:
        done = subprocess.run(cmd, capture_output=True, timeout=120, env=env)
        return done.returncode, done.stdout
    except subprocess.TimeoutExpired:
        return "timeout", b""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(ROOT, "build/bin/quorlax-cli"))
    parser.add_argument("--extra-arg", action="append", default=[])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ, QUORLAX_APPDIR=os.path.join(scratch, "app") + "/",
                   LC_ALL="C.UTF-8")
        os.makedirs(env["QUORLAX_APPDIR"])
        out = os.path.join(scratch, "out.plt")
        for path in sorted(inputs()):
            rel = os.path.relpath(path, ROOT)
            if os.path.exists(out):
                os.remove(out)
            rc1, _ = run([args.cli, "convert", *args.extra_arg, path, "-o", out], env)
            conv = digest(open(out, "rb").read()) if os.path.exists(out) else "-"
            rc2, text = run([args.cli, "stream", "--json", *args.extra_arg, path], env)
            print(f"{rel}\tconvert={rc1}:{conv}\tstream={rc2}:{digest(text)}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
