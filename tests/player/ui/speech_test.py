#!/usr/bin/env python3
"""Orca as the judge: playing the demo from the keyboard, the story, the buttons and the
inventory are spoken. Usage: speech_test.py TAVRIN DEMO.qst"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", ".."))
from orca_session import OrcaSession  # noqa: E402


def main(tavrin, demo):
    with OrcaSession("tavrin", layout="ru") as s:
        s.start_program([tavrin, os.path.abspath(demo)])
        s.focus("^Tavrin")
        # The first text, held until the window is active, then the input line.
        n = s.heard("Осенний вечер. Ветер гонит по берегу сухие водоросли.")
        n = s.heard("Ввод", n)
        s.type("Аня")
        s.keys("Return")
        n = s.heard("Что ж, Аня, пора за дело.", n)
        n = s.heard("1. Спуститься к берегу", n)
        # A choice: the stop's text, then the button the keyboard is on.
        s.keys("1")
        n = s.heard("Вы на каменистом берегу.", n)
        n = s.heard("1. Бросить камешек", n)
        s.keys("Down")
        n = s.heard("2. Зайти в домик", n)
        # The inventory shown (F6), Tab to it, an item, its actions menu from the keyboard.
        s.keys("F6", "Tab")
        n = s.heard("Инвентарь", n)
        s.keys("Down")
        n = s.heard("записка", n)
        s.keys("shift+F10")
        n = s.heard("Осмотреть", n)
        s.keys("Return")
        s.heard("Дорогой сменщик!", n)


if __name__ == "__main__":
    main(*sys.argv[1:3])
