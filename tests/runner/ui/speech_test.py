#!/usr/bin/env python3
"""Orca as the judge: the demo game's answer to a command is spoken, once, and its links are
reached and clicked from the keyboard. Usage: speech_test.py ORVANE DEMO.lua"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", ".."))
from orca_session import OrcaSession  # noqa: E402


def main(orvane, demo):
    with OrcaSession("orvane", layout="ru") as s:
        s.start_program([orvane, os.path.abspath(demo)])
        s.focus("^Orvane")
        n = s.heard("Тесная комната пахнет воском и яблоками.")
        n = s.heard("Консоль", n)
        s.type("вещи")
        s.keys("Return")
        n = s.heard("У вас ничего нет.", n)
        answer = n
        # The links, newest first, from the menu key; choosing one clicks it.
        s.keys("shift+F10")
        n = s.heard("в сад", n)
        s.keys("Return")
        s.heard("Яблони стоят в траве по колено.", n)
        told = [u for u in s.spoken() if "У вас ничего нет." in u]
        assert len(told) == 1, f"the answer was spoken {len(told)} times"
        assert not any("вещи" in u for u in s.spoken()[answer - 1:]), "the command was spoken again"


if __name__ == "__main__":
    main(*sys.argv[1:3])
