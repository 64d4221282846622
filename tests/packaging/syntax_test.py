#!/usr/bin/env python3
"""KDE's own highlighter reads the quest highlighting definition without a warning, takes it
for ".qst" files, and gives each kind of token of a sample quest its own style, following the
loader's rules for comments.

Usage: syntax_test.py DEFINITION        (exits 77, skipped, without kate-syntax-highlighter)
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

SAMPLE = [
    "; a comment line",                                      # 1
    "/* a block comment",                                    # 2
    "   over lines */",                                      # 3
    ":start",                                                # 4
    "pln Привет, #имя$! ; a comment after text",              # 5
    "if золото > 10 and not бедность then goto сад else p Мало",  # 6
    'x = 3.5 & y = "денег; cut" & z = 7',                    # 7
    "btn сад, Пойти в сад",                                  # 8
    "_ & end",                                               # 9
    "include сад.qst",                                       # 10
    "pln end of the day",                                    # 11
    "  include indented.qst",                                # 12
]

# line, token, kind: tokens of one kind share a style, and no two kinds share one.
TOKENS = [
    (1, "; a comment line", "comment"),
    (3, "over lines */", "comment"),
    (5, "; a comment after text", "comment"),
    (4, ":start", "label"),
    (8, "сад", "label"),
    (5, "pln", "statement"),
    (6, "goto", "statement"),
    (9, "end", "statement"),
    (6, "if", "control"),
    (6, "and", "control"),
    (6, "not", "control"),
    (6, "then", "control"),
    (6, "else", "control"),
    (5, "#имя$", "substitution"),
    (7, '"денег', "string"),
    (6, "10", "number"),
    (7, "3.5", "number"),
    (9, "_", "continuation"),
    (10, "include", "include"),
]

# Text the loader does not read as the token it looks like: no style of its own.
PLAIN = [
    (11, "end of the day"),
    (12, "include indented.qst"),
]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def segments(pre):
    """Each line of the highlighted text as (style, text) pairs."""
    lines = [[]]
    for match in re.finditer(r'<span style="([^"]*)">(.*?)</span>|([^<]+)', pre, re.S):
        style = match.group(1) or ""
        text = html.unescape(match.group(2) if match.group(1) is not None else match.group(3))
        for i, part in enumerate(text.split("\n")):
            if i > 0:
                lines.append([])
            if part:
                lines[-1].append((style, part))
    return lines


def style_of(line, token):
    for style, text in line:
        if token in text:
            return style
    return None


def main():
    if shutil.which("kate-syntax-highlighter") is None:
        print("kate-syntax-highlighter is not installed: skipped")
        return 77
    definition = sys.argv[1]
    with tempfile.TemporaryDirectory() as home:
        syntax = os.path.join(home, "org.kde.syntax-highlighting", "syntax")
        os.makedirs(syntax)
        shutil.copy(definition, syntax)
        env = dict(os.environ, XDG_DATA_HOME=home,
                   QT_LOGGING_RULES="kf.syntaxhighlighting.warning=true")
        listed = subprocess.run(["kate-syntax-highlighter", "--list"], env=env,
                                capture_output=True, text=True)
        if "URQ" not in listed.stdout.split("\n"):
            fail("the definition is not among those KDE's engine loads:\n" + listed.stderr)
        sample = os.path.join(home, "sample.qst")
        with open(sample, "w", encoding="utf-8") as f:
            f.write("\n".join(SAMPLE) + "\n")
        # No -s: the engine picks the definition by the file's extension.
        run = subprocess.run(["kate-syntax-highlighter", sample], env=env,
                             capture_output=True, text=True)
        if run.returncode != 0 or run.stderr.strip():
            fail("highlighting reported: " + run.stderr)
    pre = re.search(r"<pre>\n?(.*)</pre>", run.stdout, re.S)
    if not pre:
        fail("no highlighted text in\n" + run.stdout)
    lines = segments(pre.group(1))

    styles = {}
    for number, token, kind in TOKENS:
        style = style_of(lines[number - 1], token)
        if not style:
            fail(f"line {number}: {token!r} has no style of its own: {lines[number - 1]}")
        if styles.setdefault(kind, style) != style:
            fail(f"line {number}: {token!r} is styled {style}, other {kind} tokens {styles[kind]}")
    kinds = {}
    for kind, style in styles.items():
        if style in kinds:
            fail(f"{kind} and {kinds[style]} share the style {style}")
        kinds[style] = kind
    for number, token in PLAIN:
        style = style_of(lines[number - 1], token)
        if style != "":
            fail(f"line {number}: {token!r} is styled {style!r}: {lines[number - 1]}")
    # ";" starts a comment even inside quotes, as the loader has it.
    if style_of(lines[6], '; cut"') != styles["comment"]:
        fail(f"the ';' inside quotes does not start a comment: {lines[6]}")
    print("each kind of token has its own style: " +
          ", ".join(f"{kind} {style}" for kind, style in styles.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
