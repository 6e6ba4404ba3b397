#!/usr/bin/env python3
"""Holds a manual page to what the program's --help prints.

    check-manpage.py PAGE PROGRAM [ARG...]

runs PROGRAM ARG... (its --help) and compares with the roff source PAGE:
- the subcommands: every block of the usage text whose first line is indented by two
  spaces and starts with a lower-case word ("  playlist show PLAYLIST") against the
  .SS headings of the page's SUBCOMMANDS section, and the options each block names
  against those its subsection names;
- the options that go with every command (blocks starting with "-") against the
  OPTIONS section;
- the exit statuses of the "Exit status:" paragraph against the EXIT STATUS section.
A program without subcommands (Qt's usage text) has its "Options:" listed the same way.
Prints every difference and fails when there is one.
"""
import re
import subprocess
import sys

# "--name" or "-x"; Qt's own "-platform" and the like are no options of the program.
OPTION = re.compile(r"(?<![\w\\-])(--[A-Za-z][A-Za-z0-9-]*|-[A-Za-z](?![\w-]))")
WORD = re.compile(r"[a-z][a-z0-9-]*$")


def command_name(head):
    """The subcommand a block heads: its leading lower-case words ("playlist show")."""
    words = []
    for word in head.split():
        if not WORD.match(word):
            break
        words.append(word)
    return " ".join(words)


def help_blocks(text):
    """Blocks of the usage text: (first line, whole text), the first line indented by two."""
    blocks = []
    for line in text.splitlines():
        if re.match(r"  \S", line):
            blocks.append([line.strip(), line])
        elif line.startswith("   ") and blocks:
            blocks[-1][1] += "\n" + line
        elif line.strip() and not line.startswith(" "):
            # Unindented prose ends the block before it.
            blocks.append(["", line])
    return [(head, body) for head, body in blocks if head]


def from_help(text):
    commands, options, statuses = {}, set(), set()
    for head, body in help_blocks(text):
        if head.startswith("-"):
            options |= set(OPTION.findall(body))
        elif command_name(head):
            commands[command_name(head)] = set(OPTION.findall(body))
    status = re.search(r"Exit status:(.*?)(\n\n|\Z)", text, re.S)
    if status:
        statuses = set(re.findall(r"(?:^|[:;]\s*)(\d+) ", status.group(1).strip()))
    return commands, options, statuses


def plain(roff):
    """The page's text with the font changes and named characters taken out."""
    text = roff.replace("\\-", "-").replace("\\e", "\\")
    text = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", text)
    text = re.sub(r"\\\(..", " ", text)
    text = re.sub(r"\\[&|^ ]", "", text)
    return text


def sections(roff):
    """{".SH heading": [(".SS heading", text)]}: the text before a first .SS has heading ""."""
    out = {}
    current = None
    for line in plain(roff).splitlines():
        if line.startswith(".SH "):
            current = out.setdefault(line[4:].strip().strip('"'), [("", "")])
        elif line.startswith(".SS ") and current is not None:
            current.append((line[4:].strip().strip('"'), ""))
        elif current is not None:
            head, body = current[-1]
            current[-1] = (head, body + line + "\n")
    return out


def from_page(roff):
    parts = sections(roff)
    commands = {}
    for head, body in parts.get("SUBCOMMANDS", [])[1:]:
        commands[command_name(head)] = set(OPTION.findall(head + "\n" + body))
    options = set()
    for _, body in parts.get("OPTIONS", []):
        options |= set(OPTION.findall(body))
    statuses = set()
    for _, body in parts.get("EXIT STATUS", []):
        statuses |= set(re.findall(r"^\.TP\n\.B (\d+)$", body, re.M))
    return commands, options, statuses


def main():
    page, program = sys.argv[1], sys.argv[2:]
    usage = subprocess.run(program, check=True, capture_output=True, text=True).stdout
    help_commands, help_options, help_statuses = from_help(usage)
    with open(page, encoding="utf-8") as f:
        page_commands, page_options, page_statuses = from_page(f.read())
    faults = []

    def compare(what, in_help, in_page):
        for name in sorted(in_help - in_page):
            faults.append(f"{what}: {name} is in --help but not on the page")
        for name in sorted(in_page - in_help):
            faults.append(f"{what}: {name} is on the page but not in --help")

    compare("subcommand", set(help_commands), set(page_commands))
    for name in sorted(set(help_commands) & set(page_commands)):
        compare(f"options of '{name}'", help_commands[name], page_commands[name])
    compare("option of every subcommand", help_options, page_options)
    if help_statuses:
        compare("exit status", help_statuses, page_statuses)
    for fault in faults:
        print(f"{page}: {fault}")
    if not help_commands and not help_options:
        print(f"{page}: no subcommand and no option found in the output of {' '.join(program)}")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
