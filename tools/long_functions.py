#!/usr/bin/env python3
"""Lists the functions of the C++ sources longer than a limit.

    tools/long_functions.py [--limit 60] [--commit REV] [DIR ...]

A function's length is the lines from the start of its head (the line that opens its return
type or template) to its closing brace, both counted, as the file has them: blank lines and
comments inside count. Every function with a body is one: free functions, members defined in or
out of their class, constructors; a lambda or a local class counts towards the function it is
written in. Prints the count, then one "lines  file:line  name" row per function, longest first.
With --commit the files are read from that commit (git show), not from the work tree. DIR
defaults to src.
"""

import argparse
import re
import signal
import subprocess
import sys
from pathlib import Path

SUFFIXES = (".cpp", ".h", ".hpp", ".cc")
CONTAINER = re.compile(r"\b(namespace|class|struct|union|enum)\b|\bextern\s+\"C\"")
ACCESS = re.compile(r"^\s*(public|private|protected)\s*:(?!:)")
CONTROL = re.compile(r"^\s*(if|for|while|switch|catch|do|else|try)\b")


def blank_out(text):
    """The text with comments, string and character literals and preprocessor lines replaced
    by spaces (line breaks kept), so that braces in them do not count."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        raw = re.match(r'R"([^()\\ ]{0,16})\(', text[i:i + 20])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i)
            end = n if end < 0 else end + len(raw.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c in "\"'":
            # A digit separator (1'000) is no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
            continue
        out.append(c)
        line_start = c == "\n" or (line_start and c in " \t")
        i += 1
    return "".join(out)


def function_name(head):
    """The name before the head's first top-level parenthesis, or None when the head is not a
    function's."""
    head = ACCESS.sub("", head).strip()
    if not head or CONTROL.match(head) or CONTAINER.search(head.split("(")[0]):
        return None
    depth = 0
    for k, ch in enumerate(head):
        if ch == "(":
            if depth == 0:
                before = head[:k].rstrip()
                if "=" in re.sub(r"operator\s*\S+", "", before) or before.endswith(("[", "]")):
                    return None  # an initialised variable, a lambda
                m = re.search(r"((?:[\w~]+::)*(?:operator\s*[^\s\w]+|operator\s+\w+|~?\w+))$",
                              before)
                return m.group(1) if m else None
            depth += 1
        elif ch == ")":
            depth -= 1
    return None


def functions(text):
    """(start line, end line, name) of every function body in the text."""
    clean = blank_out(text)
    found = []
    stack = []  # "container", "function" or "other", one a brace open
    head_start = 0
    line = 1
    line_of = []
    for ch in clean:
        line_of.append(line)
        if ch == "\n":
            line += 1
    fn_start = fn_name = None
    for i, ch in enumerate(clean):
        inside_function = "function" in stack
        if ch == "{":
            if inside_function:
                stack.append("other")
                continue
            head = clean[head_start:i]
            name = function_name(head)
            if name is not None:
                stripped = head.lstrip()
                fn_start = line_of[head_start + len(head) - len(stripped)]
                fn_name = name
                stack.append("function")
            elif CONTAINER.search(head.split("(")[0]) or head.strip() == "":
                stack.append("container")
            else:
                stack.append("other")
            head_start = i + 1
        elif ch == "}":
            kind = stack.pop() if stack else "container"
            if kind == "function":
                found.append((fn_start, line_of[i], fn_name))
            if not inside_function or kind == "function":
                head_start = i + 1
        elif ch == ";" and not inside_function and (not stack or stack[-1] != "other"):
            head_start = i + 1
    return found


def sources(dirs, commit):
    if commit:
        names = subprocess.run(["git", "ls-tree", "-r", "--name-only", commit, "--", *dirs],
                               check=True, capture_output=True, text=True).stdout.split()
        for name in sorted(names):
            if name.endswith(SUFFIXES):
                text = subprocess.run(["git", "show", f"{commit}:{name}"], check=True,
                                      capture_output=True).stdout
                yield name, text.decode("utf-8", "replace")
        return
    for d in dirs:
        for path in sorted(Path(d).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                yield str(path), path.read_text(encoding="utf-8", errors="replace")


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--limit", type=int, default=60, help="longest length allowed (60)")
    parser.add_argument("--commit", help="read the sources from this commit")
    parser.add_argument("dirs", nargs="*", default=["src"])
    args = parser.parse_args()
    long = []
    for name, text in sources(args.dirs, args.commit):
        for start, end, fn in functions(text):
            length = end - start + 1
            if length > args.limit:
                long.append((length, name, start, fn))
    long.sort(key=lambda f: (-f[0], f[1], f[2]))
    print(f"{len(long)} functions over {args.limit} lines")
    for length, name, start, fn in long:
        print(f"{length:5d}  {name}:{start}  {fn}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
