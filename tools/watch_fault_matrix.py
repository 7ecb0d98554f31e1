#!/usr/bin/env python3
"""Works a folder of plot files with quorlax-cli watch against quorlax-sim under each of the
simulator's link faults (connection resets at every frame of a job and at random, starts
answered with a memory error or a restart, ...), and with the machine restarted while idle and
during a job, then accounts for every file: worked once, still in the folder, set aside in
rejected/, or kept in a held file, by the reason in its name. A file worked twice, gone from the
folder without being worked or kept, or worked and yet held as never worked, is a failure; so is
a scenario that expects most files worked (a flaky link) and holds more than a few. Each file
draws a line of its own length, so the point stream the machine recorded tells which file a job
came from.

    tools/watch_fault_matrix.py BUILD_DIR [--files N] [--only NAME ...]

The scenario window-killed-mid-job works the folder with the window instead (offscreen,
automatic work), kills it with SIGKILL during a job and starts it again.

Loopback only; every process it starts is ended before it returns.
"""
import argparse
import hashlib
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

SCENARIOS = [
    # name, simulator options, what happens to the machine, files
    ("clean", [], None, 200),
    ("close-after-20", ["--close-after", "20"], None, 60),
    ("close-after-150", ["--close-after", "150"], None, 60),
    ("drop-every-5", ["--drop-every", "5"], None, 60),
    ("drop-every-13", ["--drop-every", "13"], None, 60),
    ("reply-delta+1", ["--reply-delta", "1"], None, 20),
    ("reply-delta-1", ["--reply-delta", "-1"], None, 20),
    ("delay-300ms", ["--delay-ms", "300"], None, 40),
    ("restart-after-60", ["--restart-after", "60"], None, 60),
    ("restart-after-400", ["--restart-after", "400"], None, 60),
    ("start-reply-lost", ["--drop-reply", "52"], None, 40),
    ("restart-while-idle", [], "idle", 60),
    ("restart-mid-job", [], "mid-job", 60),
] + [
    # A reset at the K-th frame or chunk of every other job: command 16, the one chunk of the
    # stream, the start, then the state and position queries of the watch.
    (f"reset-at-job-frame-{k}", ["--reset-at-job-frame", str(k)], None, 20) for k in range(1, 8)
] + [
    # Every fourth start answered with a memory error or a restart: held as unsure.
    ("start-state-15", ["--start-state", "15", "--start-state-every", "4"], None, 20),
    ("start-state-0", ["--start-state", "0", "--start-state-every", "4"], None, 20),
    # A flaky link: resets at random, at 3 frames or chunks in a hundred.
    ("flaky-3", ["--flaky", "3", "--seed", "7"], None, 60),
    # The window (offscreen, automatic work) killed with SIGKILL while the machine works a
    # page, then started again: the page on the machine is held as interrupted, every other
    # page comes back from the recovery copy and is worked.
    ("window-killed-mid-job", [], "kill-window", 20),
]

# Scenarios where most files must be worked, not held: at most this share held.
MOSTLY_WORKED = {"flaky-3": 0.2}
# Held files whose reason says the copy may have been worked: a file worked once and held so is
# no fault (the operator checks the sheet); held for any other reason it is. A cancel holds the
# page it stopped, which the machine may have cut in part or (a cancel that came as the job
# ended) in whole.
MAYBE_WORKED = ("unsure", "interrupted", "cancel")


def plot_text(i):
    length = 4000 + 40 * i  # 100 mm and one more millimetre per file
    return f"IN;SP1;PU0,0;PD{length},0,{length},400,0,400,0,0;SP0;"


def stream_sha(cli, path, env):
    out = subprocess.run([cli, "stream", path, "--json"], env=env, capture_output=True,
                         text=True, check=True).stdout
    return json.loads(out)["sha256"]


class Sim:
    def __init__(self, binary, options, port, records, log_path):
        os.makedirs(records, exist_ok=True)
        self.log = open(log_path, "a")
        self.records = records
        self.proc = subprocess.Popen(
            [binary, "--port", str(port), "--record-dir", records, "--startup-ms", "200",
             "--job-rate", "400000", "--confirm-ms", "0", "--verbose"] + options,
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline()
        match = re.search(r"127\.0\.0\.1:(\d+)", line)
        if not match:
            raise RuntimeError("simulator did not start: " + line)
        self.port = int(match.group(1))

    def stop(self, sig=signal.SIGTERM):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def finished_jobs(log_path, records, shas):
    """The files whose jobs the machine worked to their end, from its log and recordings."""
    worked = []
    current = None
    with open(log_path, errors="replace") as log:
        for line in log:
            started = re.search(r"job (\d+) started", line)
            if started:
                current = int(started.group(1))
            elif "job finished" in line and current is not None:
                with open(os.path.join(records, f"job-{current:04d}.bin"), "rb") as f:
                    worked.append(shas.get(hashlib.sha256(f.read()).hexdigest(), "?"))
                current = None
            elif "restarting" in line:
                current = None
    return worked


def held_names(cli, app, env):
    """(page name, reason) of every page in a held file; the reason is the file name's."""
    names = []
    held = os.path.join(app, "held")
    if not os.path.isdir(held):
        return names
    for name in sorted(os.listdir(held)):
        match = re.match(r"\d{8}-\d{6}-([a-z-]+?)(-\d+)?\.joblist$", name)
        reason = match.group(1) if match else "?"
        out = subprocess.run([cli, "info", "--archive", os.path.join(held, name), "--json"],
                             env=env, capture_output=True, text=True)
        if out.returncode == 0:
            names += [(page["name"], reason) for page in json.loads(out.stdout)]
    return names


def run(build, name, options, machine_event, count, base):
    cli = os.path.join(build, "bin", "quorlax-cli")
    sim_bin = os.path.join(build, "bin", "quorlax-sim")
    work = tempfile.mkdtemp(prefix=f"matrix-{name}-", dir=base)
    app, data, staging = (os.path.join(work, d) for d in ("app", "data", "staging"))
    for d in (app, data, staging):
        os.makedirs(d)
    env = dict(os.environ, QUORLAX_APPDIR=app + "/", QUORLAX_LOOPBACK_ONLY="1")
    files = {}
    for i in range(count):
        fname = f"f{i:03d}.plt"
        path = os.path.join(staging, fname)
        with open(path, "w") as f:
            f.write(plot_text(i))
        files[fname] = stream_sha(cli, path, env)
    shas = {sha: fname for fname, sha in files.items()}

    sims = []
    log_path = os.path.join(work, "sim.log")

    def start_sim(port=0):
        records = os.path.join(work, f"records-{len(sims)}")
        sim = Sim(sim_bin, options, port, records, log_path + f".{len(sims)}")
        sims.append(sim)
        return sim

    # Whole files are renamed into the folder: a short settle time is enough.
    with open(os.path.join(app, "intake.ini"), "w") as f:
        f.write("[Intake]\nSettleSeconds=1\n")
    sim = start_sim()
    watch_log = open(os.path.join(work, "watch.log"), "w")
    window = machine_event == "kill-window"
    if window:
        with open(os.path.join(app, "setting.ini"), "w") as f:
            f.write("[Para]\nConnectViaNet=1\nMachineIP=16777343\nAutoStartWork=1\n"
                    f"FirstPageConfirm=0\nDataDir={data}/\n")
        window_env = dict(env, QUORLAX_MACHINE_PORT=str(sim.port), QT_QPA_PLATFORM="offscreen",
                          XDG_RUNTIME_DIR=work)

        def start_window():
            return subprocess.Popen([os.path.join(build, "bin", "quorlax")], env=window_env,
                                    stdout=watch_log, stderr=subprocess.STDOUT)
        watch = start_window()
    else:
        watch = subprocess.Popen([cli, "watch", data, "--net", f"127.0.0.1:{sim.port}"],
                                 env=env, stdout=watch_log, stderr=subprocess.STDOUT)
    time.sleep(1.5)
    if machine_event == "idle":
        # The machine goes away and comes back while the program waits for work.
        port = sim.port
        sim.stop(signal.SIGKILL)
        time.sleep(1.0)
        sim = start_sim(port)
        time.sleep(3.0)
    names = sorted(files)
    for k, fname in enumerate(names):
        os.rename(os.path.join(staging, fname), os.path.join(data, fname))
        if k % 20 == 19:
            time.sleep(0.5)
    # A send tried again waits 2 s, and every missing reply 1 s: faulty links take longer.
    deadline = time.time() + 60 + count * 5
    restarted = False
    last_events, quiet_since = "", time.time()
    while time.time() < deadline:
        time.sleep(1.0)
        if machine_event == "mid-job" and not restarted:
            log_now = open(sim.log.name, errors="replace").read()
            if log_now.count("job finished") >= count // 3 and log_now.rstrip().endswith(
                    "points"):
                port = sim.port
                sim.stop(signal.SIGKILL)
                time.sleep(1.0)
                sim = start_sim(port)
                restarted = True
        if machine_event == "kill-window" and not restarted:
            log_now = open(sim.log.name, errors="replace").read()
            if log_now.count("job finished") >= count // 3 and log_now.rstrip().endswith(
                    "points"):
                watch.kill()
                watch.wait()
                time.sleep(0.5)
                watch = start_window()
                restarted = True
        left = [n for n in os.listdir(data) if os.path.isfile(os.path.join(data, n))]
        if window:
            # The window says nothing on its output: done when the folder is empty and the
            # machine has been idle for a while.
            machine_log = open(sim.log.name, errors="replace").read()
            if machine_log != last_events:
                last_events, quiet_since = machine_log, time.time()
            if restarted and not left and time.time() - quiet_since > 8:
                break
            continue
        events = open(watch_log.name, errors="replace").read()
        taken = len(re.findall(r": taken ", events))
        ended = len(re.findall(r": (done|failed|unsure|link lost during) ", events))
        if events != last_events:
            last_events, quiet_since = events, time.time()
        # Done when every file taken has ended, or when nothing has happened for a while.
        if not left and (taken == ended or time.time() - quiet_since > 20):
            break
    # SIGTERM closes the window without asking, holding what is left; SIGINT ends the watch.
    watch.send_signal(signal.SIGTERM if window else signal.SIGINT)
    try:
        watch.wait(30)
    except subprocess.TimeoutExpired:
        watch.send_signal(signal.SIGINT)
        watch.wait(10)
    watch_log.close()
    for s in sims:
        s.stop()

    worked = []
    for idx, s in enumerate(sims):
        worked += finished_jobs(log_path + f".{idx}", s.records, shas)
    held = {}
    for page, reason in held_names(cli, app, env):
        held.setdefault(page, []).append(reason)
    in_folder = {n for n in os.listdir(data) if os.path.isfile(os.path.join(data, n))}
    rejected_dir = os.path.join(data, "rejected")
    rejected = set(os.listdir(rejected_dir)) if os.path.isdir(rejected_dir) else set()
    counts = {"worked once": 0, "worked twice": 0, "in folder": 0, "set aside": 0, "held": 0,
              "lost": 0}
    reasons = {}
    problems = []
    for fname in names:
        w = worked.count(fname)
        for reason in held.get(fname, []):
            reasons[reason] = reasons.get(reason, 0) + 1
            if w >= 1 and reason not in MAYBE_WORKED:
                problems.append(f"{fname} worked, yet held as {reason}")
        if w >= 2:
            counts["worked twice"] += 1
            problems.append(f"{fname} worked {w} times")
        elif w == 1:
            counts["worked once"] += 1
        elif fname in in_folder:
            counts["in folder"] += 1
        elif fname in rejected:
            counts["set aside"] += 1
        elif fname in held:
            counts["held"] += 1
        else:
            counts["lost"] += 1
            problems.append(f"{fname} gone from the folder, neither worked nor kept")
    if "?" in worked:
        problems.append("a job the machine worked matches no file")
    share = MOSTLY_WORKED.get(name)
    if share is not None and counts["held"] > share * len(names):
        problems.append(f"{counts['held']} of {len(names)} files held, more than {share:.0%}")
    if reasons:
        counts["held by reason"] = " ".join(f"{r} {n}" for r, n in sorted(reasons.items()))
    return counts, problems, work


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--files", type=int, default=0, help="files per scenario (0: its own)")
    parser.add_argument("--only", nargs="*", default=[])
    parser.add_argument("--keep", action="store_true", help="keep the work folders")
    args = parser.parse_args()
    base = tempfile.mkdtemp(prefix="quorlax-matrix-")
    failed = False
    for name, options, event, count in SCENARIOS:
        if args.only and name not in args.only:
            continue
        n = args.files or count
        start = time.time()
        counts, problems, work = run(args.build, name, options, event, n, base)
        summary = ", ".join(f"{k} {v}" for k, v in counts.items())
        print(f"{name:20s} {n:3d} files {time.time() - start:5.0f} s: {summary}", flush=True)
        for p in problems:
            print("    " + p, flush=True)
            failed = True
        if problems:
            print("    (kept: " + work + ")", flush=True)
    if not args.keep and not failed:
        subprocess.run(["rm", "-rf", base])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
