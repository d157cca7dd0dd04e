#!/usr/bin/env python3
"""manual_matches_help.py HELP.txt PAGE.txt: the manual page (as man renders it to text) says what
`streetline --help` says. Every paragraph and every entry (a term with its description) of the
help must stand in the page word for word, in the help's order; the first line is the page's
NAME; each heading but "Usage" is a section of the page. The help must also cover what a manual
page is for: each command, each option it names, the files and the environment."""
import re
import sys


def help_blocks(text):
    """The help as (kind, words): "name", "heading", "entry" and "text" blocks, in order."""
    lines = text.rstrip("\n").split("\n")
    command, _, what = lines[0].partition(": ")
    blocks = [("name", [command, "-"] + what.rstrip(".").split())]
    current = None
    for line in lines[1:]:
        if not line.strip():
            current = None
        elif not line.startswith(" ") and line.endswith(":"):
            blocks.append(("heading", line[:-1].upper().split()))
            current = None
        elif re.match(r"^  \S", line):
            current = ("entry", line.split())
            blocks.append(current)
        elif line.startswith(" ") and current and current[0] == "entry":
            current[1].extend(line.split())
        elif not line.startswith(" "):
            if not current or current[0] != "text":
                current = ("text", [])
                blocks.append(current)
            current[1].extend(line.split())
        else:
            raise SystemExit("FAIL: an indented help line outside an entry: %r" % line)
    return blocks


def find(words, run, start):
    """Where `run` stands contiguously in `words` at or after `start`, or -1."""
    for i in range(start, len(words) - len(run) + 1):
        if words[i : i + len(run)] == run:
            return i
    return -1


def main():
    help_text = open(sys.argv[1]).read()
    page = open(sys.argv[2]).read().split()
    blocks = help_blocks(help_text)
    faults = []
    at = 0
    for kind, words in blocks:
        if kind == "heading" and words == ["USAGE"]:
            continue  # the page's SYNOPSIS and COMMANDS
        i = find(page, words, at)
        if i < 0:
            faults.append("the page lacks, after word %d, the help's %s: %s" % (at, kind, " ".join(words)))
        else:
            at = i + len(words)

    # What the help must cover: the commands, every option the synopses use, the files, the
    # environment.
    sections = {}
    heading = None
    for kind, words in blocks:
        if kind == "heading":
            heading = " ".join(words)
        elif heading:
            sections.setdefault(heading, []).append(words)
    synopses = [w for w in sections.get("USAGE", []) if w[0] == "streetline"]
    commands = {w[1] for w in synopses if not w[1].startswith("-")}
    for command in ("play", "run", "soak", "check", "list"):
        if command not in commands:
            faults.append("no synopsis of the %s command" % command)
    used = set(re.findall(r"--[a-z-]+", " ".join(" ".join(w) for w in sections.get("USAGE", []))))
    documented = {w[0] for w in sections.get("OPTIONS", [])}
    for option in sorted(used - documented):
        faults.append("the option %s has no entry under Options" % option)
    for section, needed in (
        ("FILES", ["progress.sqlite", "settings.yaml", "streetline.log", "screenshots", "replays"]),
        ("ENVIRONMENT", ["STREETLINE_CONTENT", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "HOME"]),
    ):
        said = " ".join(" ".join(w) for w in sections.get(section, []))
        for item in needed:
            if item not in said:
                faults.append("the %s section does not tell of %s" % (section, item))

    for f in faults:
        print("FAIL: " + f)
    if not faults:
        print("ok: the manual page says what --help says (%d blocks, %d options, commands %s)"
              % (len(blocks), len(documented), ", ".join(sorted(commands))))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
