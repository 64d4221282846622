#!/usr/bin/env python3
"""Plays every example of the manual with tavrin-cli and compares what the screen shows.

An example is a <div class="example"> holding <pre class="quest"> (the quest, written
to quest.qst in Windows-1251 with CR LF line ends), any <pre class="file" data-name="NAME">
(further files beside it), an optional <pre class="walk"> (the player's actions, one a
line), <pre class="screen"> (the text of the last stop) and an optional <pre
class="buttons"> (its buttons; none when absent). data-options on the div adds options of
`tavrin-cli play`. Lines are compared without trailing blanks.

Usage: manual_examples.py TAVRIN_CLI MANUAL.html [--show]   (--show prints what each plays)
"""
import html.parser
import json
import subprocess
import sys
import tempfile
from pathlib import Path


class Examples(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.examples = []
        self.depth = 0       # div nesting inside the current example
        self.block = None    # (kind, attributes) of the <pre> being read
        self.text = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "div":
            if self.depth:
                self.depth += 1
            elif "example" in (attrs.get("class") or "").split():
                self.depth = 1
                self.examples.append({"id": attrs.get("id") or f"#{len(self.examples) + 1}",
                                      "line": self.getpos()[0],
                                      "options": (attrs.get("data-options") or "").split(),
                                      "files": {}, "walk": "", "buttons": ""})
        elif tag == "pre" and self.depth:
            self.block = (attrs.get("class"), attrs)
            self.text = []

    def handle_endtag(self, tag):
        if tag == "div" and self.depth:
            self.depth -= 1
        elif tag == "pre" and self.block:
            kind, attrs = self.block
            text = "".join(self.text)
            example = self.examples[-1]
            if kind == "file":
                example["files"][attrs["data-name"]] = text
            else:
                example[kind] = text
            self.block = None

    def handle_data(self, data):
        if self.block:
            self.text.append(data)


def lines(text):
    return [line.rstrip() for line in text.strip("\n").rstrip().split("\n")] if text.strip() else []


def quest_bytes(text):
    return text.replace("\n", "\r\n").encode("cp1251")


def play(cli, example):
    with tempfile.TemporaryDirectory(prefix="tavrin-manual-") as folder:
        folder = Path(folder)
        (folder / "quest.qst").write_bytes(quest_bytes(example["quest"]))
        for name, text in example["files"].items():
            (folder / name).write_bytes(quest_bytes(text))
        run = subprocess.run(
            [cli, "play", "--walk", "-", "--json", "--decimal-separator", ",",
             *example["options"], "quest.qst"],
            input=example["walk"].strip("\n") + "\n", cwd=folder, capture_output=True,
            text=True, timeout=60)
    stops = [json.loads(line) for line in run.stdout.splitlines() if line.startswith("{")]
    stops = [s for s in stops if "screen" in s]
    if run.returncode != 0 or not stops:
        return None, f"tavrin-cli exited {run.returncode}: {run.stderr.strip()}"
    return stops[-1], None


def main():
    cli, manual = str(Path(sys.argv[1]).resolve()), sys.argv[2]
    show = "--show" in sys.argv
    parser = Examples()
    parser.feed(Path(manual).read_text(encoding="utf-8"))
    if not parser.examples:
        print(f"{manual}: no examples found")
        return 1
    failures = 0
    for example in parser.examples:
        where = f"{manual}:{example['line']} ({example['id']})"
        if "quest" not in example or "screen" not in example:
            print(f"{where}: an example needs a quest and a screen")
            failures += 1
            continue
        stop, error = play(cli, example)
        if error:
            print(f"{where}: {error}")
            failures += 1
            continue
        screen, buttons = lines(stop["screen"]), [b.rstrip() for b in stop["buttons"]]
        if show:
            print(f"--- {where}\n" + "\n".join(screen) + "\n[" + " | ".join(buttons) + "]")
            continue
        if screen != lines(example["screen"]) or buttons != lines(example["buttons"]):
            failures += 1
            print(f"{where}: the screen shows\n  " + "\n  ".join(screen) +
                  "\nwith the buttons\n  " + "\n  ".join(buttons) +
                  "\nnot\n  " + "\n  ".join(lines(example["screen"])) +
                  "\nwith the buttons\n  " + "\n  ".join(lines(example["buttons"])))
    print(f"{len(parser.examples)} examples, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
