#!/usr/bin/env python3
"""Orca as the judge: the question, then the removal window's final text are spoken.
Usage: speech_test.py UNINSTALL"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", ".."))
from orca_session import OrcaSession  # noqa: E402


def main(uninstall):
    with OrcaSession("uninstall") as s:
        info = os.path.join(s.tmp, "uninstall.dat")  # lists nothing: nothing is removed
        open(info, "wb").close()
        s.start_program([uninstall, info])
        s.focus("^Uninstall")
        n = s.heard("Do you really want to remove this application?")
        s.keys("alt+y")
        s.focus("^Remove Application")
        s.heard("The application has been successfully removed from your computer.", n)


if __name__ == "__main__":
    main(sys.argv[1])
