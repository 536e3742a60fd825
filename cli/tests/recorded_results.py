#!/usr/bin/env python3
"""Every result recorded from the x87 hardware, through kurswandler-cli: the amounts of each
list position go in on standard input in one run of the program for that position's pair of
codes, and each output line is compared with the recording (an error: an empty line, and a
message that names the line).
Usage: recorded_results.py PROGRAM RECORDED_RESULTS_TSV"""
import subprocess
import sys

program, recorded = sys.argv[1], sys.argv[2]
# The list positions' national currencies; 0 to 10 convert to the euro, 11 to 21 from it.
CODES = ["DEM", "BEF", "FRF", "ESP", "IEP", "ITL", "NLG", "ATS", "PTE", "FIM", "GRD"]


def pair(position):
    code = CODES[position % len(CODES)]
    return [code, "EUR"] if position < len(CODES) else ["EUR", code]


def main():
    by_position = {}
    with open(recorded, encoding="utf-8") as table:
        for line in table:
            position, amount, expected = line.rstrip("\n").split("\t")
            by_position.setdefault(int(position), []).append((amount, expected))
    compared = failures = 0
    for position in sorted(by_position):
        rows = by_position[position]
        # The recording was made with the comma; the locale is C, so --separator gives it.
        result = subprocess.run([program, "--separator=,"] + pair(position),
                                input="".join(amount + "\n" for amount, _ in rows).encode(),
                                capture_output=True, env={"LC_ALL": "C"}, timeout=600)
        lines = result.stdout.decode().split("\n")
        if lines[-1] != "" or len(lines) - 1 != len(rows):
            print("FAIL: position %d: %d output lines for %d amounts" % (position, len(lines) - 1, len(rows)))
            failures += 1
            continue
        errors = [number for number, (_, expected) in enumerate(rows, 1) if expected == "error"]
        messages = result.stderr.decode().splitlines()
        if [message.split(":")[0] for message in messages] != ["Zeile %d" % number for number in errors]:
            print("FAIL: position %d: the messages name other lines than the errors' %s" % (position, errors[:5]))
            failures += 1
        if result.returncode != (1 if errors else 0):
            print("FAIL: position %d: exit status %d" % (position, result.returncode))
            failures += 1
        for (amount, expected), actual in zip(rows, lines):
            compared += 1
            if actual != ("" if expected == "error" else expected):
                failures += 1
                if failures <= 20:
                    print("FAIL: %s %s: got %r, hardware %s" % (" ".join(pair(position)), amount, actual, expected))
    print("%d results compared in %d runs, %d failures" % (compared, len(by_position), failures))
    return 0 if compared == 8000 and failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
