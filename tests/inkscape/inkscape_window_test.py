#!/usr/bin/env python3
"""Send to Quorlax run by the drawing program itself: its command line, with the extension
installed in a user profile of the test's own, runs the effect on a document, and the drawing
arrives in the running window (offscreen) as a page of the job list, read through the window's
own status API on loopback. Then the same with the option "Plan the cut order" on: the drawing
program's command line cannot set an effect's parameter (the effect's noprefs action runs it
with the values kept in the profile), so the option is written into the profile's
preferences.xml, as the effect's dialog would keep it. At the window's end its pages are kept in
a held file: the first has the drawing's order, the second the order quorlax-cli info --plan
gives for the same file.

    inkscape_window_test.py BUILD_DIR SOURCE_DIR

Exits 77 (skipped) when the drawing program or xvfb-run is missing: the program registers its
extensions' effects only with its window, which needs a display.
"""

import glob
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77
DOCUMENT = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg"
     xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
     xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
     width="120mm" height="60mm" viewBox="0 0 120 60" inkscape:version="1.2.2">
  <sodipodi:namedview id="view" inkscape:zoom="1"/>
  <g inkscape:groupmode="layer" inkscape:label="Cut" id="layer1">
    <rect x="10" y="10" width="100" height="40" style="fill:none;stroke:#ff0000"/>
    <rect x="50" y="20" width="20" height="20" style="fill:none;stroke:#ff0000"/>
  </g>
</svg>
"""


# The effect's option as its dialog keeps it in the profile.
PLAN_PREFERENCES = """<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<inkscape xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
          xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" version="1">
  <group id="extensions" org.quorlax.send.plan="true" />
</inkscape>
"""


def curves_of(cli, env, *args):
    """The curves of each page quorlax-cli info --json lists for args."""
    result = subprocess.run([cli, "info", "--json", *args], env=env, capture_output=True,
                            timeout=60)
    if result.returncode != 0:
        raise RuntimeError("quorlax-cli info %s: %s" % (" ".join(args), result.stderr.decode()))
    return [page["curves"] for page in json.loads(result.stdout)]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    missing = [tool for tool in ("inkscape", "xvfb-run") if not shutil.which(tool)]
    if missing:
        print("SKIP: missing " + ", ".join(missing) + " (scripts/install-deps brings them)")
        return SKIP
    with tempfile.TemporaryDirectory() as scratch:
        home = os.path.join(scratch, "home")
        extensions = os.path.join(home, ".config", "inkscape", "extensions")
        os.makedirs(extensions)
        for name in ("quorlax_send.inx", "quorlax_send.py"):
            shutil.copy(os.path.join(source, "resources", "inkscape", name), extensions)
        app = os.path.join(scratch, "app")
        os.makedirs(app)
        http_port = free_port()
        with open(os.path.join(app, "setting.ini"), "w") as f:
            f.write("[Para]\nConnectViaNet=1\nMachineIP=16777343\n")
        with open(os.path.join(app, "http.ini"), "w") as f:
            f.write(f"[Http]\nEnabled=1\nPort={http_port}\nRequestsPerMinute=100000\n")
        # The pages are named after the document's file, as the drawing program names it.
        document = os.path.join(scratch, "from-the-editor.svg")
        with open(document, "w") as f:
            f.write(DOCUMENT)
        # No machine: the window's link points at a loopback port nothing listens on.
        # The effect's files go under the test's own temporary directory, to be read afterwards.
        temp = os.path.join(scratch, "tmp")
        os.makedirs(temp)
        env = dict(os.environ, HOME=home, QUORLAX_APPDIR=app + "/", QT_QPA_PLATFORM="offscreen",
                   QUORLAX_MACHINE_PORT=str(free_port()), QUORLAX_LOOPBACK_ONLY="1",
                   QUORLAX=os.path.join(build, "bin", "quorlax"), TMPDIR=temp)
        window_log = open(os.path.join(scratch, "window.log"), "wb")
        window = subprocess.Popen([env["QUORLAX"]], env=env, stdout=window_log,
                                  stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        try:
            token_file = os.path.join(app, "http-token")

            def jobs():
                with open(token_file) as f:
                    token = f.read()[:64]
                request = urllib.request.Request(f"http://127.0.0.1:{http_port}/api/jobs",
                                                 headers={"Authorization": "Bearer " + token})
                with urllib.request.urlopen(request, timeout=5) as answer:
                    return json.load(answer)

            deadline = time.time() + 30
            while True:
                try:
                    before = jobs()
                    break
                except OSError:
                    if time.time() > deadline or window.poll() is not None:
                        print("FAIL: the window's status API did not come up")
                        return 1
                    time.sleep(0.2)
            if before["pages"]:
                print("FAIL: the job list is not empty at the start: %s" % before)
                return 1
            editor_log = os.path.join(scratch, "editor.log")

            def send(count):
                with open(editor_log, "wb") as log:
                    subprocess.run(
                        ["xvfb-run", "-a", "inkscape", "--with-gui", "--batch-process",
                         "--actions=select-all;org.quorlax.send.noprefs", document],
                        env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                        timeout=60)
                deadline = time.time() + 30
                while len(jobs()["pages"]) < count:
                    if time.time() > deadline:
                        with open(editor_log, "rb") as log:
                            said = log.read()[-2000:].decode(errors="replace")
                        print("FAIL: no page arrived; the drawing program said:\n" + said)
                        return False
                    time.sleep(0.2)
                return True

            if not send(1):
                return 1
            pages = jobs()["pages"]
            names = [p["name"] for p in pages]
            if len(pages) != 1 or not names[0].startswith("from-the-editor.svg"):
                print("FAIL: the window's list holds %s" % names)
                return 1
            if pages[0]["size"] != "100*40":
                print("FAIL: the page is %s mm, the drawing's rectangle 100*40" % pages[0]["size"])
                return 1
            print("inkscape: the drawing arrived in the window as %s (%s mm)"
                  % (names[0], pages[0]["size"]))

            with open(os.path.join(home, ".config", "inkscape", "preferences.xml"), "w") as f:
                f.write(PLAN_PREFERENCES)
            if not send(2):
                return 1
            window.terminate()
            if window.wait(15) != 0:
                print("FAIL: the window ended with %s" % window.returncode)
                return 1
            held = glob.glob(os.path.join(app, "held", "*.joblist"))
            handed = sorted(glob.glob(os.path.join(temp, "quorlax-send-*", "from-the-editor.svg")))
            if len(held) != 1 or len(handed) != 2:
                print("FAIL: held files %s, drawings handed over %s" % (held, handed))
                return 1
            cli = os.path.join(build, "bin", "quorlax-cli")
            kept = curves_of(cli, env, held[0])
            as_drawn = curves_of(cli, env, handed[0])
            planned = curves_of(cli, env, "--plan", handed[0])
            if as_drawn == planned:
                print("FAIL: planning does not change the drawing's order: %s" % as_drawn)
                return 1
            if kept != [as_drawn[0], planned[0]]:
                print("FAIL: the window's pages %s; as drawn %s, planned %s"
                      % (kept, as_drawn, planned))
                return 1
            print("inkscape: with \"Plan the cut order\" the drawing arrived planned")
            return 0
        finally:
            window.terminate()
            try:
                window.wait(15)
            except subprocess.TimeoutExpired:
                window.kill()


if __name__ == "__main__":
    sys.exit(main())
