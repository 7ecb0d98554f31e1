#!/usr/bin/env python3
"""Measures the window's longest event-loop stall while plot files arrive in its data directory.

Starts quorlax-sim on a free loopback port and the window (offscreen, QUORLAX_STALL_PROBE=1)
connected to it, waits for the link, then drops the generated plot files of bench/ (the 7.9 MB
file of short random polylines and the 700 KB file of LB labels) into the data directory at once
and waits until the window has taken both. A small test plot is dropped first, so that the view
shows a small page throughout (--big-first leaves it out, and the view then paints the page of
labels, some 4 million points, as part of the figure). An idle run (same start, same wait, no files) is the
reference measured alongside. The window's own figure is printed for each run:

    tools/measure_intake_stall.py BUILD_DIR [--program PATH] [--runs N]

--program times another build of the window (for example one of main) on the same files.
Loopback only; every process it starts is ended before it returns.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

STALL = re.compile(r"longest event-loop stall: (\d+) ms")
LISTENING = re.compile(r"listening on 127\.0\.0\.1:(\d+)")


def make_files(build, out):
    """The bench's generators write their files when asked to keep them."""
    bench = os.path.join(build, "bin", "plotfile_read_bench")
    env = dict(os.environ, QUORLAX_BENCH_PLT_OUT=out + "/")
    subprocess.run([bench, "--benchmark_filter=BM_ReadFileBytes/(long|labels)/",
                    "--benchmark_min_time=0.01"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return [os.path.join(out, "long.plt"), os.path.join(out, "labels.plt")]


def start_sim(build, log):
    sim = subprocess.Popen([os.path.join(build, "bin", "quorlax-sim"), "--port", "0",
                            "--bind", "127.0.0.1", "--startup-ms", "0"],
                           stdout=log, stderr=subprocess.STDOUT)
    deadline = time.time() + 10
    while time.time() < deadline:
        with open(log.name, encoding="utf-8", errors="replace") as f:
            m = LISTENING.search(f.read())
        if m:
            return sim, m.group(1)
        time.sleep(0.05)
    sim.kill()
    sys.exit("the simulator did not start")


def drop_files(data, staging, files):
    """Renamed in, so that each arrives whole and all at once; returns once all were taken."""
    for path in files:
        shutil.copy(path, staging)
    for path in files:
        name = os.path.basename(path)
        os.rename(os.path.join(staging, name), os.path.join(data, name))
    deadline = time.time() + 120
    while any(os.path.exists(os.path.join(data, os.path.basename(p))) for p in files):
        if time.time() > deadline:
            sys.exit("the window did not take the files")
        time.sleep(0.05)


def one_run(program, port, files, work, drop, first):
    app = tempfile.mkdtemp(dir=work, prefix="app-")
    with open(os.path.join(app, "setting.ini"), "w", encoding="ascii") as f:
        # Ethernet to 127.0.0.1 (first octet in the lowest byte); nothing starts by itself.
        f.write("[Para]\nConnectViaNet=1\nMachineIP=16777343\nAutoStartWork=0\n")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUORLAX_STALL_PROBE="1",
               QUORLAX_APPDIR=app, QUORLAX_MACHINE_PORT=port, QUORLAX_LOOPBACK_ONLY="1")
    err = open(os.path.join(app, "window.err"), "w+", encoding="utf-8")
    window = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=err)
    data = os.path.join(app, "plot")
    try:
        time.sleep(4)  # start-up, then the link comes up and the data directory ticks begin
        if drop:
            staging = os.path.join(app, "staging")
            os.makedirs(staging)
            if first:
                # A small page first, so that the view keeps showing it and the figure is the
                # intake's, not the painting of a large page.
                drop_files(data, staging, [first])
                time.sleep(1)
            drop_files(data, staging, files)
            time.sleep(2)  # the views and the recovery copy after the last file
        else:
            time.sleep(4)
    finally:
        window.send_signal(signal.SIGTERM)
        window.wait(timeout=60)
    err.seek(0)
    text = err.read()
    if os.environ.get("SHOW_ERR"):
        sys.stderr.write(text)
    m = STALL.search(text)
    shutil.rmtree(app, ignore_errors=True)
    return int(m.group(1)) if m else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--program")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--big-first", action="store_true",
                        help="no small page first: the view paints the labels page")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.abspath(args.program or os.path.join(build, "bin", "quorlax"))
    work = tempfile.mkdtemp(prefix="quorlax-stall-")
    sim = None
    try:
        files = make_files(build, work)
        sizes = ", ".join("%s %.1f MB" % (os.path.basename(p), os.path.getsize(p) / 1e6)
                          for p in files)
        log = open(os.path.join(work, "sim.log"), "w+", encoding="utf-8")
        sim, port = start_sim(build, log)
        print("program %s; files %s" % (program, sizes))
        first = None
        if not args.big_first:
            first = os.path.join(work, "0-first.plt")
            shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                     "resources", "TestPlt", "10x10.plt"), first)
        for run in range(args.runs):
            idle = one_run(program, port, files, work, False, first)
            dropped = one_run(program, port, files, work, True, first)
            print("run %d: longest stall idle %s ms, files dropped %s ms" % (run + 1, idle,
                                                                             dropped))
    finally:
        if sim is not None:
            sim.terminate()
            sim.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
