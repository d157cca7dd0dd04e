#!/usr/bin/env python3
"""Writes the manual page streetline.6 from the command's own help text, so that the two say the
same: make_manpage.py STREETLINE OUT.6 VERSION DATE runs `STREETLINE --help` and turns it into
roff. The help is a first line "streetline: what it is.", then sections under a heading ending in
':'; in a section a line indented by two spaces starts an entry (a term, then its description
after two spaces or on the lines below, indented further) and a line at the margin is running
text. The text before the first heading is the DESCRIPTION; "Usage:" gives the SYNOPSIS (its
terms) and the COMMANDS (its entries); every other heading names a section of its own."""
import re
import subprocess
import sys


def roff(text):
    """Text escaped for roff: backslashes, hyphens (kept as plain minus signs) and quotes."""
    text = text.replace("\\", "\\e").replace("-", "\\-").replace("'", "\\(aq").replace("`", "\\(ga")
    return "\\&" + text if text.startswith((".", "'")) else text


def parse(help_text):
    """(name line, [(heading, [["text", lines] | ["entry", term, description lines]])])."""
    lines = help_text.rstrip("\n").split("\n")
    sections = [("", [])]
    entry = paragraph = None
    for line in lines[1:]:
        body = sections[-1][1]
        if not line.strip():
            entry = paragraph = None
        elif not line.startswith(" ") and line.endswith(":"):
            sections.append((line[:-1], []))
            entry = paragraph = None
        elif not line.startswith(" "):
            if paragraph is None:
                paragraph = ["text", []]
                body.append(paragraph)
            paragraph[1].append(line)
            entry = None
        elif re.match(r"^  \S", line):
            term, *description = re.split(r"\s{2,}", line.strip(), maxsplit=1)
            entry = ["entry", term, description]
            body.append(entry)
            paragraph = None
        elif entry is not None:
            entry[2].append(line.strip())
        else:
            raise SystemExit("make_manpage: an indented line outside an entry: %r" % line)
    return lines[0], sections


def manpage(help_text, version, date):
    name, sections = parse(help_text)
    command, _, what = name.partition(": ")
    out = [
        '.TH STREETLINE 6 "%s" "streetline %s" "Games"' % (date, version),
        ".nh",
        ".ad l",
        ".SH NAME",
        "%s \\- %s" % (roff(command), roff(what.rstrip("."))),
    ]

    def emit(items):
        for item in items:
            if item[0] == "text":
                out.append(".PP")
                out.extend(roff(line) for line in item[1])
            else:
                out.append(".TP")
                out.append("\\fB%s\\fR" % roff(item[1]))
                out.extend(roff(line) for line in item[2])

    usage = dict(sections).get("Usage", [])
    out.append(".SH SYNOPSIS")
    for item in usage:
        if item[0] == "entry":
            out.append("\\fB%s\\fR" % roff(item[1]))
            out.append(".br")
    for heading, items in sections:
        out.append(".SH %s" % {"": "DESCRIPTION", "Usage": "COMMANDS"}.get(heading, roff(heading.upper())))
        emit(items)
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    binary, target, version, date = sys.argv[1:]
    help_text = subprocess.run([binary, "--help"], check=True, capture_output=True, text=True).stdout
    with open(target, "w") as f:
        f.write(manpage(help_text, version, date))
    return 0


if __name__ == "__main__":
    sys.exit(main())
