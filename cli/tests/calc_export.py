#!/usr/bin/env python3
"""A real spreadsheet export: LibreOffice Calc, headless, saves the savings book
data/sparbuch.fods as CSV the way its dialog does by default (comma, double quotes, UTF-8,
cells as shown), and its column goes through kurswandler-cli under de_DE. Every line
converts, to what the plain amounts in the book (office:value) give under --streng.
Exit code 77 (skipped) without LibreOffice Calc or the locales' sources.
Usage: calc_export.py PROGRAM"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import locales

program = sys.argv[1]
BOOK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "sparbuch.fods")
# Field separator 44 (comma), text delimiter 34 (double quote), character set 76 (UTF-8),
# from line 1, default cell formats and language, not every text cell quoted, special
# numbers detected, cells saved as shown: what Calc's CSV dialog offers.
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"


def plain_amounts():
    """Each cell's value as the window's plain text: a comma for the point, empty for an empty cell."""
    cells = ElementTree.parse(BOOK).getroot().iter("{%s}table-cell" % TABLE)
    return [cell.get("{%s}value" % OFFICE, "").replace(".", ",") for cell in cells]


def export_csv(directory):
    """The book as Calc saves it as CSV, in a profile and home of its own; None on failure."""
    env = dict(os.environ, HOME=os.path.join(directory, "home"))
    profile = "file://" + os.path.join(directory, "profile")
    # A session of its own, so that a hung office goes down with everything it started.
    office = subprocess.Popen(["soffice", "-env:UserInstallation=" + profile, "--headless", "--norestore",
                               "--convert-to", CSV_FILTER, "--outdir", directory, BOOK],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, start_new_session=True)
    try:
        output = office.communicate(timeout=180)[0]
    except subprocess.TimeoutExpired:
        os.killpg(office.pid, signal.SIGKILL)
        office.wait()
        print("soffice did not finish in 180 s")
        return None
    path = os.path.join(directory, "sparbuch.csv")
    if office.returncode != 0 or not os.path.exists(path):
        print("soffice failed (exit status %d): %s" % (office.returncode, output.decode(errors="replace")))
        return None
    with open(path, "rb") as exported:
        return exported.read()


def convert(locales_directory, arguments, data):
    env = {key: value for key, value in os.environ.items() if not key.startswith("LC_") and key != "LANG"}
    env.update(LOCPATH=locales_directory, LC_ALL="de_DE.UTF-8")
    return subprocess.run([program] + arguments, input=data, capture_output=True, env=env, timeout=60)


def main():
    if not shutil.which("soffice"):
        print("SKIPPED: soffice is not installed (Debian package libreoffice-calc-nogui)")
        return 77
    missing = locales.sources_missing("de_DE")
    if missing:
        print("SKIPPED: " + missing)
        return 77
    with tempfile.TemporaryDirectory() as directory:
        exported = export_csv(directory)
        if exported is None:
            return 1
        print("Calc's export:\n" + exported.decode(errors="replace"))
        locales.generate(directory, ["de_DE"])
        cells = convert(directory, ["DEM", "EUR"], exported)
        plain = convert(directory, ["--streng", "DEM", "EUR"], "".join(a + "\n" for a in plain_amounts()).encode())
    problems = []
    if b'"' not in exported or b"." not in exported or b" DM" not in exported:
        problems.append("the export holds no quoted, grouped cell with its unit: it tests nothing")
    if cells.returncode != 0 or cells.stderr:
        problems.append("exit status %d, standard error %r" % (cells.returncode, cells.stderr.decode(errors="replace")))
    if plain.returncode != 0 or plain.stderr:
        problems.append("the plain amounts: exit status %d, %r" % (plain.returncode, plain.stderr))
    if cells.stdout != plain.stdout:
        problems.append("results %r, the plain amounts give %r" % (cells.stdout.decode(), plain.stdout.decode()))
    for problem in problems:
        print("FAIL: " + problem)
    print("%d lines of Calc's export converted as their plain amounts" % len(plain_amounts()) if not problems
          else "%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
