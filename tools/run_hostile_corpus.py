#!/usr/bin/env python3
"""Runs `quorlax-cli info --json` on every file of the hostile corpus, each under a time and
memory limit, and prints what came of them: tried, refused with a reason, read (with pages or
with none), crashed or timed out, and the longest time and largest memory taken.

    tools/run_hostile_corpus.py BUILD_DIR [--dir DIR] [--large] [--timeout S] [--memory MB]
                                [--expected-failures FILE]

DIR defaults to tests/data/hostile; --large makes the large cases of make_hostile_corpus.py into
a temporary directory and runs them too. Files named *.qja are read as job-list archives.
The exit status is 1 when a file crashed or timed out that the expected-failures file (one file
name a line, # comments) does not list; the listed ones are reported, and so are listed ones
that now pass, so that the list can be emptied."""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / 'tools'))
import make_hostile_corpus  # noqa: E402


def limit(memory_mb, cpu_s):
    def apply():
        if memory_mb > 0:
            resource.setrlimit(resource.RLIMIT_AS, (memory_mb << 20, memory_mb << 20))
        resource.setrlimit(resource.RLIMIT_CPU, (cpu_s, cpu_s + 1))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return apply


def run_one(cli, path, app_dir, timeout, memory_mb):
    """Status (negative: the signal), standard error, seconds, timed out, peak memory in KB."""
    args = [str(cli), 'info', '--json']
    args += ['--archive', str(path)] if path.suffix == '.qja' else [str(path)]
    env = dict(os.environ, QUORLAX_APPDIR=str(app_dir))
    with tempfile.TemporaryFile() as err:
        start = time.monotonic()
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=err, env=env,
                                preexec_fn=limit(memory_mb, int(timeout) + 1))
        timed_out = False
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() - start > timeout:
                proc.kill()
                timed_out = True
                pid, status, usage = os.wait4(proc.pid, 0)
                break
            time.sleep(0.002)
        elapsed = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        text = err.read().decode('utf-8', 'replace')
    return proc.returncode, text, elapsed, timed_out, usage.ru_maxrss


def classify(rc, err, timed_out):
    if timed_out:
        return 'timed out'
    if rc is None or rc < 0 or rc not in (0, 1):
        return 'crashed'
    if rc == 0:
        return 'read'
    if 'the files give no page' in err:
        return 'read, no page'
    # A refusal names the file and the reader's reason.
    if err.startswith('quorlax-cli: ') and ': ' in err[len('quorlax-cli: '):]:
        return 'refused'
    return 'crashed'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('build_dir')
    parser.add_argument('--dir', default=str(make_hostile_corpus.DEFAULT_OUT))
    parser.add_argument('--large', action='store_true')
    parser.add_argument('--timeout', type=float, default=10.0, help='seconds per file')
    parser.add_argument('--memory', type=int, default=2048, help='address space per file, MB')
    parser.add_argument('--expected-failures', help='files allowed to crash or time out')
    parser.add_argument('--verbose', action='store_true', help='one line per file')
    args = parser.parse_args()

    cli = Path(args.build_dir) / 'bin' / 'quorlax-cli'
    if not cli.exists():
        sys.exit(f'no {cli}')
    if b'__asan_init' in cli.read_bytes():
        # AddressSanitizer reserves terabytes of address space for its shadow: no limit on it
        # then (the peak memory is still measured and shown).
        args.memory = 0
    expected = set()
    if args.expected_failures and Path(args.expected_failures).exists():
        for text in Path(args.expected_failures).read_text().splitlines():
            text = text.split('#', 1)[0].strip()
            if text:
                expected.add(text)

    with tempfile.TemporaryDirectory(prefix='hostile-') as tmp:
        files = sorted(p for p in Path(args.dir).iterdir()
                       if p.is_file() and not p.name.endswith(('.txt', '.md')))
        if args.large:
            large = Path(tmp) / 'large'
            large.mkdir()
            for name, data in make_hostile_corpus.large_cases().items():
                (large / name).write_bytes(data)
            files += sorted(large.iterdir())
        app_dir = Path(tmp) / 'app'
        app_dir.mkdir()

        counts = {}
        failures = []
        longest = (0.0, '')
        largest = (0, '')
        for path in files:
            rc, err, elapsed, timed_out, rss_kb = run_one(cli, path, app_dir, args.timeout,
                                                          args.memory)
            kind = classify(rc, err, timed_out)
            counts[kind] = counts.get(kind, 0) + 1
            longest = max(longest, (elapsed, path.name))
            largest = max(largest, (rss_kb, path.name))
            if kind in ('crashed', 'timed out'):
                failures.append((path.name, kind, rc, err.strip().splitlines()[-1:] or ['']))
            if args.verbose:
                reason = err.strip().splitlines()[-1] if err.strip() else ''
                print(f'{kind:14} {elapsed:6.2f}s {path.name}  {reason[:150]}')

    tried = sum(counts.values())
    print(f'tried {tried}: refused with a reason {counts.get("refused", 0)}, '
          f'read {counts.get("read", 0)} (and {counts.get("read, no page", 0)} with no page), '
          f'crashed {counts.get("crashed", 0)}, timed out {counts.get("timed out", 0)}')
    print(f'longest {longest[0]:.2f} s ({longest[1]}), '
          f'largest memory {largest[0] / 1024:.0f} MB ({largest[1]})')
    unexpected = [f for f in failures if f[0] not in expected]
    for name, kind, rc, last in failures:
        mark = 'expected' if name in expected else 'UNEXPECTED'
        print(f'{mark}: {kind} (status {rc}): {name}: {last[0][:200]}')
    failed_names = {f[0] for f in failures}
    for name in sorted(expected - failed_names):
        print(f'now passes, can leave the expected-failures list: {name}')
    return 1 if unexpected else 0


if __name__ == '__main__':
    sys.exit(main())
