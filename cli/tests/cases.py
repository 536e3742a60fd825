#!/usr/bin/env python3
"""kurswandler-cli's command lines against their exact standard output, standard error
and exit status, under glibc locales generated for the run into a private directory
(LOCPATH), and one line at a time through a pipe as `tail -f | kurswandler-cli` feeds it.
Exit code 77 (skipped) without the locales' sources. Usage: cases.py PROGRAM VERSION"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

program, version = sys.argv[1], sys.argv[2]
HINT = "Hilfe: kurswandler-cli --help\n"
UNREADABLE = "'{}' ist kein gueltiger Betrag.\n"
LOCALES = ["de_DE", "en_US", "ps_AF", "ar_EG"]


def usage(message):
    return "", "kurswandler-cli: " + message + "\n" + HINT, 2


MEGABYTE = 1 << 20
# name, locale (C for none, or the locale variables as a dict), arguments, standard input
# (None: an empty one), and what is expected: standard output, standard error, exit status.
CASES = [
    ("the example: two amounts, then one that is none", "de_DE", ["DEM", "EUR"], "99,99\n1\nabc\n",
     ("51,1241\n0,5113\n\n", "Zeile 3: 'abc' ist kein gueltiger Betrag.\n", 1)),
    ("amounts as arguments, from the euro", "de_DE", ["EUR", "DEM", "1", "51,1241"], None,
     ("1,9558\n99,99\n", "", 0)),
    ("codes in lower and mixed case", "de_DE", ["dem", "Eur", "99,99"], None, ("51,1241\n", "", 0)),
    ("codes in lower case, from the euro", "de_DE", ["eur", "frf", "1"], None, ("6,5596\n", "", 0)),
    ("LUF and BEF are the one franc row, both ways", "de_DE", ["LUF", "EUR", "1000"], None, ("24,7894\n", "", 0)),
    ("BEF to the euro", "de_DE", ["bef", "eur", "1000"], None, ("24,7894\n", "", 0)),
    ("the euro to LUF, with its unit", "de_DE", ["--unit", "EUR", "LUF", "1"], None,
     ("40,3399\tBelgische Franken und Luxemburgische Franken\n", "", 0)),
    ("the euro to BEF, the same", "de_DE", ["EUR", "BEF", "--unit", "1"], None,
     ("40,3399\tBelgische Franken und Luxemburgische Franken\n", "", 0)),
    ("--unit to the euro; a failed line stays empty, without a tab", "de_DE", ["--unit", "ITL", "EUR"],
     "1936,27\nx\n", ("1\tEuro\n\n", "Zeile 2: 'x' ist kein gueltiger Betrag.\n", 1)),
    ("--unit from the euro", "de_DE", ["EUR", "ITL", "1", "--unit"], None, ("1936,27\tItalienische Lire\n", "", 0)),
    ("--separator=. overrides the locale's comma, in and out", "de_DE", ["--separator=.", "DEM", "EUR"],
     "99.99\n99,99\n", ("51.1241\n\n", "Zeile 2: '99,99' ist kein gueltiger Betrag.\n", 1)),
    ("--separator as a separate argument", "de_DE", ["DEM", "EUR", "--separator", ".", "99.99"], None,
     ("51.1241\n", "", 0)),
    ("--separator of two bytes", "C", ["--separator=\u066b", "EUR", "DEM", "99\u066b99"], None,
     ("195\u066b5634\n", "", 0)),
    ("--separator of a letter and a word", "C", ["--separator=Komma", "DEM", "EUR", "99Komma99"], None,
     ("51Komma1241\n", "", 0)),
    ("the locale's separator: de_DE reads and writes a comma", "de_DE", ["DEM", "EUR"], "99,99\n99.99\n",
     ("51,1241\n\n", "Zeile 2: '99.99' ist kein gueltiger Betrag.\n", 1)),
    ("the locale's separator: en_US a point", "en_US", ["DEM", "EUR"], "99.99\n99,99\n",
     ("51.1241\n\n", "Zeile 2: '99,99' ist kein gueltiger Betrag.\n", 1)),
    ("the locale's separator: ps_AF U+066B, two bytes", "ps_AF", ["EUR", "DEM"], "99\u066b99\n99.99\n",
     ("195\u066b5634\n\n", "Zeile 2: '99.99' ist kein gueltiger Betrag.\n", 1)),
    ("the locale's separator: glibc's ar_EG has a point", "ar_EG", ["DEM", "EUR"], "99.99\n",
     ("51.1241\n", "", 0)),
    ("LC_NUMERIC picks the separator, over LANG", {"LANG": "en_US.UTF-8", "LC_NUMERIC": "de_DE.UTF-8"},
     ["DEM", "EUR", "99,99"], None, ("51,1241\n", "", 0)),
    ("a category naming a locale that is not installed leaves LC_NUMERIC's separator",
     {"LANG": "de_DE.UTF-8", "LC_CTYPE": "xx_XX.UTF-8"}, ["DEM", "EUR", "99,99"], None, ("51,1241\n", "", 0)),
    ("the locale's separator: C has a point", "C", ["DEM", "EUR", "99.99"], None, ("51.1241\n", "", 0)),
    ("an empty line gives an empty line and no error", "de_DE", ["DEM", "EUR"], "1\n\n2\n",
     ("0,5113\n\n1,0226\n", "", 0)),
    ("CR LF line ends; a lone CR line is an empty one", "de_DE", ["DEM", "EUR"], "99,99\r\n\r\n1\r\n",
     ("51,1241\n\n0,5113\n", "", 0)),
    ("a last line without a line break", "de_DE", ["DEM", "EUR"], "99,99\n1", ("51,1241\n0,5113\n", "", 0)),
    ("no input, no output", "de_DE", ["DEM", "EUR"], None, ("", "", 0)),
    ("failing lines between good ones name their line numbers", "de_DE", ["EUR", "ITL"],
     "1\nabc\n2\n\n1" + "0" * 40 + "\n10000000000000000\n3\n",
     ("1936,27\n\n3872,54\n\n\n\n5808,81\n",
      "Zeile 2: 'abc' ist kein gueltiger Betrag.\n"
      "Zeile 5: Der Betrag '1000000000000000000000000000000000000000...' ist zu gross fuer die Umrechnung.\n"
      "Zeile 6: Das Ergebnis der Umrechnung von '10000000000000000' ist zu gross.\n", 1)),
    ("a failing argument between good ones, without a line number", "de_DE", ["DEM", "EUR", "1", "1e3", "2"],
     None, ("0,5113\n\n1,0226\n", UNREADABLE.format("1e3"), 1)),
    ("arguments win over standard input", "de_DE", ["DEM", "EUR", "1"], "2\n", ("0,5113\n", "", 0)),
    ("negative amounts are arguments, with or without --", "de_DE", ["DEM", "EUR", "-5", "-,5", "--", "-1"],
     None, ("-2,5565\n-0,2556\n-0,5113\n", "", 0)),
    ("after -- an option's name is an amount", "de_DE", ["DEM", "EUR", "--", "--unit"], None,
     ("\n", UNREADABLE.format("--unit"), 1)),
    ("a line of a megabyte is one amount, converted or refused", "de_DE", ["DEM", "EUR"],
     "1," + "0" * MEGABYTE + "\n" + "9" * MEGABYTE + "\n" + "x" * MEGABYTE + "\n2\n",
     ("0,5113\n\n\n1,0226\n",
      "Zeile 2: Der Betrag '" + "9" * 40 + "...' ist zu gross fuer die Umrechnung.\n"
      "Zeile 3: '" + "x" * 40 + "...' ist kein gueltiger Betrag.\n", 1)),
    ("lines and CR LF pairs cut across the reader's blocks", "de_DE", ["DEM", "EUR"],
     "99,99\r\n1\n\n" * 20000, ("51,1241\n0,5113\n\n" * 20000, "", 0)),
    ("--version", "de_DE", ["--version"], None,
     ("kurswandler-cli {0} (Umrechnungskern {0})\n".format(version), "", 0)),
    ("--help wins over what follows, and standard input is not read", "de_DE", ["--help", "XYZ"], "1\n",
     (lambda out: out.startswith("Aufruf: kurswandler-cli [OPTION...] VON NACH [BETRAG...]\n") and
      "  kurswandler-cli DEM EUR 99,99          ergibt 51,1241\n" in out, "", 0)),
    ("--help names the locale's separator", "ps_AF", ["DEM", "EUR", "--help"], None,
     (lambda out: "hier \"\u066b\"\n" in out and "ergibt 51\u066b1241\n" in out, "", 0)),
    ("no arguments", "de_DE", [], "1\n", usage("Zwei Waehrungen erwartet: VON und NACH, etwa DEM EUR.")),
    ("one code only", "de_DE", ["DEM"], None, usage("Zwei Waehrungen erwartet: VON und NACH, etwa DEM EUR.")),
    ("an unknown code", "de_DE", ["XYZ", "EUR", "1"], None,
     usage("Unbekannte Waehrung 'XYZ' (bekannt sind EUR, DEM, BEF, LUF, FRF, ESP, IEP, ITL, NLG, ATS, PTE, "
           "FIM, GRD).")),
    ("an unknown code beside EUR on the right", "de_DE", ["EUR", "USD"], "1\n",
     usage("Unbekannte Waehrung 'USD' (bekannt sind EUR, DEM, BEF, LUF, FRF, ESP, IEP, ITL, NLG, ATS, PTE, "
           "FIM, GRD).")),
    ("neither code is EUR", "de_DE", ["DEM", "FRF", "1"], None, usage("Eine der beiden Waehrungen muss EUR sein.")),
    ("both codes are EUR", "de_DE", ["EUR", "eur", "1"], None,
     usage("Nur eine der beiden Waehrungen darf EUR sein.")),
    ("an unknown option", "de_DE", ["--units", "DEM", "EUR", "1"], None, usage("Unbekannte Option '--units'.")),
    ("an unknown short option", "de_DE", ["DEM", "EUR", "-x"], None, usage("Unbekannte Option '-x'.")),
    ("--unit takes no value", "de_DE", ["--unit=ja", "DEM", "EUR", "1"], None,
     usage("Unbekannte Option '--unit=ja'.")),
    ("--separator without its value", "de_DE", ["DEM", "EUR", "--separator"], None,
     usage("Der Option --separator fehlt das Dezimaltrennzeichen.")),
]
# Every separator the library cannot tell from an amount's own characters, or that would
# carry a control character or a byte that is not UTF-8 into the results, as its message
# shows it.
for separator, shown, label in [("", "", "empty"), ("0", "0", "a digit"), ("1,", "1,", "holding a digit"),
                                ("-", "-", "a sign"), ("+", "+", "a plus sign"), (" ", " ", "a blank"),
                                ("\t", "\\x09", "a tab"), ("\n", "\\x0a", "a line break"),
                                ("\u00a0", "\u00a0", "a no-break space"), ("\x1b[8m", "\\x1b[8m", "an escape sequence"),
                                ("\u0085", "\\u0085", "a C1 control"), (b"\xff", "\\xff", "a byte that is not UTF-8"),
                                (b"\xc3", "\\xc3", "a lone lead byte"), (b"\xed\xa0\x80", "\\xed\\xa0\\x80", "an encoded surrogate")]:
    CASES.append(("an unusable separator: " + label, "de_DE", [b"--separator=" + separator if isinstance(separator, bytes) else "--separator=" + separator, "DEM", "EUR", "1"],
                  "1\n", usage("Das Dezimaltrennzeichen '" + shown + "' ist nicht verwendbar.")))


def generate_locales(directory):
    processes = [subprocess.Popen(["localedef", "-i", name, "-f", "UTF-8", os.path.join(directory, name + ".UTF-8")])
                 for name in LOCALES]
    for name, process in zip(LOCALES, processes):
        if process.wait() != 0:
            sys.exit("localedef could not generate " + name)


def environment(locales, locale):
    """LC_ALL set to the locale, or, given as a dict, just those locale variables."""
    env = {key: value for key, value in os.environ.items() if not key.startswith("LC_") and key != "LANG"}
    env["LOCPATH"] = locales
    if isinstance(locale, dict):
        env.update(locale)
    else:
        env["LC_ALL"] = "C" if locale == "C" else locale + ".UTF-8"
    return env


def run_case(locales, case):
    name, locale, arguments, stdin, (out, err, status) = case
    result = subprocess.run([program] + arguments, input=(stdin or "").encode(), capture_output=True,
                            env=environment(locales, locale), timeout=60)
    problems = []
    actual_out = result.stdout.decode(errors="replace")
    if callable(out):
        if not out(actual_out):
            problems.append("standard output:\n" + actual_out)
    elif actual_out != out:
        problems.append("standard output %r, expected %r" % (actual_out[:300], out[:300]))
    actual_err = result.stderr.decode(errors="replace")
    if actual_err != err:
        problems.append("standard error %r, expected %r" % (actual_err[:400], err[:400]))
    if result.returncode != status:
        problems.append("exit status %d, expected %d" % (result.returncode, status))
    return problems


def read_line(stream, seconds):
    """One line from a pipe, or None when none arrives in time."""
    deadline = time.monotonic() + seconds
    line = b""
    while not line.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([stream], [], [], remaining)[0]:
            return None
        byte = os.read(stream.fileno(), 1)
        if not byte:
            return None
        line += byte
    return line.decode()


def interactive(locales):
    """Each result comes out while the input stays open, as through `tail -f`."""
    process = subprocess.Popen([program, "DEM", "EUR"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=environment(locales, "de_DE"))
    problems = []
    for amount, expected in [("99,99", "51,1241\n"), ("abc", "\n"), ("1", "0,5113\n")]:
        process.stdin.write((amount + "\n").encode())
        process.stdin.flush()
        line = read_line(process.stdout, 20)
        if line != expected:
            problems.append("after %r the program wrote %r, expected %r" % (amount, line, expected))
            break
    process.stdin.close()
    process.wait(timeout=20)
    if process.stderr.read() != b"Zeile 2: 'abc' ist kein gueltiger Betrag.\n":
        problems.append("standard error differs")
    return problems


def write_error(locales):
    """A full disk is a failure, reported, not a success."""
    with open("/dev/full", "wb") as full:
        result = subprocess.run([program, "DEM", "EUR", "1"], stdout=full, stderr=subprocess.PIPE,
                                env=environment(locales, "C"), timeout=60)
    expected = b"kurswandler-cli: Die Standardausgabe laesst sich nicht schreiben: No space left on device\n"
    if result.returncode != 1 or result.stderr != expected:
        return ["exit status %d, standard error %r" % (result.returncode, result.stderr)]
    return []


def main():
    # localedef is glibc's own; the locales' sources come with Debian's package locales.
    if not shutil.which("localedef") or not os.path.exists("/usr/share/i18n/locales/ps_AF"):
        print("SKIPPED: the glibc locale sources are not installed (Debian package locales)")
        return 77
    failed = 0
    with tempfile.TemporaryDirectory() as locales:
        generate_locales(locales)
        checks = [(case[0], lambda case=case: run_case(locales, case)) for case in CASES]
        checks.append(("one line at a time through a pipe", lambda: interactive(locales)))
        checks.append(("standard output on a full disk", lambda: write_error(locales)))
        for name, check in checks:
            problems = check()
            if problems:
                failed += 1
                print("FAIL: " + name)
                for problem in problems:
                    print("  " + problem)
        print("%d passed, %d failed" % (len(checks) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
