#!/usr/bin/env python3
"""Send to Quorlax: an effect of the drawing program's Extensions menu.

The document (the last argument, the drawing program's own SVG) is written as plain SVG, without
the editor's own elements and attributes, into a new private folder under the temporary
directory, and handed to Quorlax as `quorlax FILE` (a running window takes it over and adds it
as the add-file command adds a file; with none running, that program becomes the window, and the
effect returns without waiting for it). With the option "Plan the cut order" (`--plan=true`) it
is `quorlax --plan FILE`: Quorlax plans the drawing's pages as they arrive, whatever its own
arrival option says, and only this drawing's. The document itself is given back unchanged on
standard output. QUORLAX names another program to run than `quorlax` from PATH.
"""

import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# Namespaces of the editor's own data: left out of the plain SVG.
EDITOR_NAMESPACES = (
    "http://www.inkscape.org/namespaces/inkscape",
    "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd",
)
SVG_NS = "http://www.w3.org/2000/svg"
SODIPODI_DOCNAME = "{http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd}docname"
MAX_INPUT_BYTES = 8000000  # Quorlax's readers take no more
# A running window takes the file over at once; a program still running after this long has
# become the window itself.
HANDOVER_SECONDS = 3.0


def _is_editor(tag):
    return isinstance(tag, str) and any(tag.startswith("{" + ns + "}") for ns in EDITOR_NAMESPACES)


def _strip(element):
    for child in list(element):
        if _is_editor(child.tag):
            element.remove(child)
        else:
            _strip(child)
    for name in [n for n in element.attrib if _is_editor(n)]:
        del element.attrib[name]


def plain_svg(data):
    """The document's bytes as plain SVG: the editor's elements and attributes removed."""
    parser = ET.XMLParser()
    root = ET.fromstring(data, parser=parser)
    if root.tag != "{%s}svg" % SVG_NS and root.tag != "svg":
        raise ValueError("the document is not an SVG drawing")
    _strip(root)
    ET.register_namespace("", SVG_NS)
    ET.register_namespace("xlink", "http://www.w3.org/1999/xlink")
    return ET.tostring(root, encoding="utf-8", xml_declaration=True)


def file_name(data):
    """A safe file name for the drawing: its document name's, else drawing.svg."""
    match = re.search(rb'sodipodi:docname="([^"]*)"', data)
    name = match.group(1).decode("utf-8", "replace") if match else ""
    name = os.path.basename(name)
    name = re.sub(r"[^\w.\-]", "_", name).lstrip(".")
    if not name:
        name = "drawing.svg"
    if not name.lower().endswith(".svg"):
        name += ".svg"
    return name[-100:]


def plan_option(options):
    """Whether the options the drawing program gave (before the document) ask for planning: the
    last --plan=true or --plan=false; off without one."""
    plan = False
    for option in options:
        if option.startswith("--plan="):
            value = option[len("--plan="):]
            if value not in ("true", "false"):
                raise ValueError("--plan takes true or false, not %r" % value)
            plan = value == "true"
    return plan


def send(path, program=None, plan=False):
    """Writes the plain SVG of the document at path and runs Quorlax on it (with --plan when
    plan is set); its path."""
    with open(path, "rb") as f:
        data = f.read(MAX_INPUT_BYTES + 1)
    if len(data) > MAX_INPUT_BYTES:
        raise ValueError("the drawing is larger than Quorlax reads (8,000,000 bytes)")
    plain = plain_svg(data)
    if len(plain) > MAX_INPUT_BYTES:
        raise ValueError("the drawing is larger than Quorlax reads (8,000,000 bytes)")
    folder = tempfile.mkdtemp(prefix="quorlax-send-")
    target = os.path.join(folder, file_name(data))
    fd = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_NOFOLLOW", 0), 0o600)
    with os.fdopen(fd, "wb") as out:
        out.write(plain)
    program = program or os.environ.get("QUORLAX") or "quorlax"
    # What Quorlax says goes to a log beside the drawing, never to the drawing program: text on
    # an effect's error output stops the drawing program with a message box. Quorlax runs in a
    # session of its own, so that a window it starts outlives the effect.
    log_path = os.path.join(folder, "quorlax.log")
    with open(log_path, "wb") as log:
        # A list, never a shell: the file's name cannot change what runs.
        command = [program] + (["--plan"] if plan else []) + [target]
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                   start_new_session=True)
    try:
        status = process.wait(timeout=HANDOVER_SECONDS)
    except subprocess.TimeoutExpired:
        # No window was running: this one is the window now, and has the drawing.
        return target
    if status != 0:
        with open(log_path, "rb") as log:
            said = log.read()[-2000:].decode("utf-8", "replace").strip()
        raise RuntimeError("%s ended with status %d%s\nThe drawing was kept as %s"
                           % (program, status, (": " + said) if said else "", target))
    return target


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("Send to Quorlax: no document was given\n")
        return 2
    document = argv[-1]
    try:
        # A Quorlax that does not know --plan, or a running window that does not take files to
        # plan, ends with a status and says why in the log: the effect reports it, and the
        # drawing stays in its folder.
        send(document, plan=plan_option(argv[1:-1]))
    except FileNotFoundError as e:
        sys.stderr.write("Send to Quorlax: %s could not be run or read (%s)\n" % (e.filename, e.strerror))
        return 1
    except (OSError, ValueError, RuntimeError, ET.ParseError) as e:
        sys.stderr.write("Send to Quorlax: %s\n" % e)
        return 1
    # The document is not changed.
    with open(document, "rb") as f:
        sys.stdout.buffer.write(f.read())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
