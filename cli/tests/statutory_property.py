#!/usr/bin/env python3
"""kurswandler-cli --amtlich --streng (the library's own syntax) against an exact model of
the euro regulations written here with Python's rationals: random amounts (short, long, on
ties, near the range's end) over every pair of the 13 codes, several intermediate
precisions and the sub-unit decimals, compared digit for digit, line for line, with a fixed
seed. Usage: statutory_property.py PROGRAM [AMOUNTS]  (default 100000;
KURSWANDLER_STATUTORY_AMOUNTS and KURSWANDLER_STATUTORY_SEED run it longer or on other
amounts)"""
import os
import random
import subprocess
import sys
from fractions import Fraction

# One euro in each national currency (Regulations (EC) No 2866/98 and 1478/2000).
RATES = {"DEM": "1.95583", "BEF": "40.3399", "LUF": "40.3399", "FRF": "6.55957", "ESP": "166.386",
         "IEP": ".787564", "ITL": "1936.27", "NLG": "2.20371", "ATS": "13.7603", "PTE": "200.482",
         "FIM": "5.94573", "GRD": "340.750"}
CODES = ["EUR"] + list(RATES)
DECIMALS = {"EUR": 2, "DEM": 2, "FRF": 2, "IEP": 2, "NLG": 2, "ATS": 2, "FIM": 2,
            "ITL": 0, "ESP": 0, "BEF": 0, "LUF": 0, "PTE": 0, "GRD": 0}
SUBUNIT = {"PTE", "GRD", "BEF", "LUF", "ESP"}
PRECISIONS = [None, 3, 4, 6, 12, 13, 40]
LIMIT = 2 ** 63


def rate(code):
    return Fraction(RATES[code])


def round_half_away(value, decimals):
    """The integer count of 10^-decimals nearest to value, a half away from zero."""
    scaled = abs(value) * 10 ** decimals
    count = int(scaled + Fraction(1, 2))  # int() truncates: floor for a non-negative value
    return -count if value < 0 else count


def statutory(source, target, amount, precision, decimals):
    if source == target:
        return round_half_away(amount, decimals)
    if source == "EUR":
        return round_half_away(amount * rate(target), decimals)
    euro = amount / rate(source)
    if target == "EUR":
        return round_half_away(euro, decimals)
    if precision is not None:
        euro = Fraction(round_half_away(euro, precision), 10 ** precision)
    return round_half_away(euro * rate(target), decimals)


def render(count, decimals):
    digits = str(abs(count)).rjust(decimals + 1, "0")
    text = digits[:len(digits) - decimals] + ("," + digits[len(digits) - decimals:] if decimals else "")
    return ("-" if count < 0 else "") + text


def decimal_text(value, places):
    """value / 10^places written out, the integer part at least one digit."""
    digits = str(value).rjust(places + 1, "0")
    return digits[:len(digits) - places] + ("," + digits[len(digits) - places:] if places else "")


def multiplier(source, target, decimals):
    """What the amount is multiplied by before the one rounding of a conversion without an
    intermediate rounding."""
    if source == target:
        return Fraction(10 ** decimals)
    return (rate(target) if target != "EUR" else 1) / (rate(source) if source != "EUR" else 1) * 10 ** decimals


def random_amount(rng, configuration, decimals):
    """An amount text and its exact value, from one of several kinds of amount."""
    source, target, precision, _ = configuration
    kind = rng.randrange(11)
    if kind == 10 and (precision is None or source == target or "EUR" in (source, target)):
        # just beside a half of the result's last digit, by one unit of a far decimal
        # (and on it, where the half has so few decimals): every digit of the tail counts
        half = (rng.randrange(10 ** rng.randrange(1, 12)) + Fraction(1, 2)) / multiplier(source, target, decimals)
        places = rng.randrange(20, 70)
        number = int(half * 10 ** places) + rng.randrange(2)
        text, value = decimal_text(number, places), Fraction(number, 10 ** places)
    elif kind in (0, 10):  # on a half: of a cent of the euro, or of the rounded euro amount
        places = 2 if precision is None else precision
        if source == "EUR":
            value = Fraction(2 * rng.randrange(10 ** 7) + 1, 2 * 10 ** places)
        else:
            value = Fraction(2 * rng.randrange(10 ** 7) + 1, 2 * 10 ** places) * rate(source)
        places = 1
        while (value * 10 ** places).denominator != 1:
            places += 1
        text = decimal_text(int(value * 10 ** places), places)
    elif kind == 1:  # long: 20 to 60 digits, most of them behind the separator
        places = rng.randrange(10, 50)
        whole = rng.randrange(0, 13)
        number = rng.randrange(10 ** (whole + places))
        text, value = decimal_text(number, places), Fraction(number, 10 ** places)
    elif kind == 2:  # near the end of the range, and past it
        places = rng.randrange(0, 4)
        number = rng.randrange(10 ** (rng.randrange(15, 24) + places))
        text, value = decimal_text(number, places), Fraction(number, 10 ** places)
    elif kind == 3:  # tiny, zero, and zeros in front and behind
        places = rng.randrange(1, 25)
        number = rng.randrange(1000)
        text = "0" * rng.randrange(3) + decimal_text(number, places) + "0" * rng.randrange(4)
        value = Fraction(number, 10 ** places)
    else:  # typical: up to 12 digits with up to 4 decimals, often whole
        places = rng.choice([0, 0, 1, 2, 2, 3, 4])
        number = rng.randrange(10 ** rng.randrange(1, 9 + places))
        text, value = decimal_text(number, places), Fraction(number, 10 ** places)
    if rng.randrange(4) == 0:
        text, value = "-" + text, -value
    elif rng.randrange(20) == 0:
        text = "+" + text
    if rng.randrange(20) == 0:
        text = " " + text + "\t"
    return text, value


def configurations():
    for source in CODES:
        for target in CODES:
            national = source != target and "EUR" not in (source, target)
            for precision in PRECISIONS if national else [None]:
                for subunit in [False, True] if target in SUBUNIT else [False]:
                    yield source, target, precision, subunit


def check(program, configuration, amounts):
    source, target, precision, subunit = configuration
    decimals = 2 if subunit else DECIMALS[target]
    options = ["--amtlich", "--streng", "--separator=,"] + (["--unterstellen"] if subunit else []) + \
        (["--zwischenstellen=%d" % precision] if precision is not None else [])
    expected, failing = [], []
    for number, (text, value) in enumerate(amounts, 1):
        count = statutory(source, target, value, precision, decimals)
        if -LIMIT <= count < LIMIT:
            expected.append(render(count, decimals))
        else:
            expected.append("")
            failing.append(number)
    result = subprocess.run([program] + options + [source, target], capture_output=True, timeout=120,
                            input="".join(text + "\n" for text, _ in amounts).encode(),
                            env=dict(os.environ, LC_ALL="C"))
    actual = result.stdout.decode().split("\n")[:-1]
    errors = result.stderr.decode().splitlines()
    reported = [int(line.split(":")[0].split()[1]) for line in errors
                if line.startswith("Zeile ") and line.endswith("ist zu gross.")]
    problems = ["%s: %r gives %r, expected %r" % (" ".join(options[3:] + [source, target]), text, got, want)
                for (text, _), got, want in zip(amounts, actual, expected) if got != want]
    if len(actual) != len(expected):
        problems.append("%d lines for %d amounts" % (len(actual), len(expected)))
    if reported != failing or len(errors) != len(failing):
        problems.append("refused lines %r, expected %r (%r)" % (reported, failing, errors[:3]))
    if result.returncode != (1 if failing else 0):
        problems.append("exit status %d" % result.returncode)
    return problems


def main():
    program = sys.argv[1]
    total = int(sys.argv[2] if len(sys.argv) > 2 else os.environ.get("KURSWANDLER_STATUTORY_AMOUNTS", "100000"))
    rng = random.Random(int(os.environ.get("KURSWANDLER_STATUTORY_SEED", "1103")))
    runs = list(configurations())
    per_run = -(-total // len(runs))
    problems = []
    for configuration in runs:
        decimals = 2 if configuration[3] else DECIMALS[configuration[1]]
        amounts = [random_amount(rng, configuration, decimals) for _ in range(per_run)]
        problems += check(program, configuration, amounts)
    for problem in problems[:40]:
        print("FAIL: " + problem)
    print("%d amounts in %d runs, %d differences" % (per_run * len(runs), len(runs), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
