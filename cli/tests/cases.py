#!/usr/bin/env python3
"""kurswandler-cli's command lines against their exact standard output, standard error
and exit status, under glibc locales generated for the run into a private directory
(LOCPATH), and one line at a time through a pipe as `tail -f | kurswandler-cli` feeds it.
Exit code 77 (skipped) without the locales' sources. Usage: cases.py PROGRAM VERSION"""
import os
import select
import subprocess
import sys
import tempfile
import time

import locales as generated_locales

program, version = sys.argv[1], sys.argv[2]
HINT = "Hilfe: kurswandler-cli --help\n"
UNREADABLE = "'{}' ist kein gueltiger Betrag.\n"
LOCALES = ["de_DE", "en_US", "ps_AF", "ar_EG", "de_CH", "fr_FR"]
WARNING = ("kurswandler-cli: Warnung: Die Locale '{}' ({}) laesst sich nicht laden; es gilt das "
           "Dezimaltrennzeichen '.' (--separator=SEP waehlt ein anderes).\n")


def usage(message):
    return "", "kurswandler-cli: " + message + "\n" + HINT, 2


MEGABYTE = 1 << 20
# name, locale (C for none, or the locale variables as a dict), arguments, standard input
# (None: an empty one; bytes as they are), and what is expected: standard output, standard
# error, exit status.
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
    ("-V is --version", "de_DE", ["DEM", "EUR", "-V"], "1\n",
     ("kurswandler-cli {0} (Umrechnungskern {0})\n".format(version), "", 0)),
    ("-h is --help", "de_DE", ["-h"], None,
     (lambda out: out.startswith("Aufruf: kurswandler-cli [OPTION...] VON NACH [BETRAG...]\n") and
      "  -h, --help        diese Hilfe zeigen\n" in out, "", 0)),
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
    ("an unknown option shows its controls escaped", "de_DE", ["--\x1b]0;PWNED\x07", "DEM", "EUR", "1"], None,
     usage("Unbekannte Option '--\\x1b]0;PWNED\\x07'.")),
    ("an unknown code shows its controls escaped", "de_DE", ["\u202eXYZ", "EUR", "1"], None,
     usage("Unbekannte Waehrung '\\u202eXYZ' (bekannt sind EUR, DEM, BEF, LUF, FRF, ESP, IEP, ITL, NLG, ATS, PTE, "
           "FIM, GRD).")),
    ("--unit takes no value", "de_DE", ["--unit=ja", "DEM", "EUR", "1"], None,
     usage("Unbekannte Option '--unit=ja'.")),
    ("--separator without its value", "de_DE", ["DEM", "EUR", "--separator"], None,
     usage("Der Option --separator fehlt das Dezimaltrennzeichen.")),
    # The input reaches the terminal only escaped: no fake line, no title, no colour, no
    # reordering, in a message about a line or an argument.
    ("a carriage return and a hiding sequence in a line", "de_DE", ["DEM", "EUR"],
     "x\rZeile 2: 51,1292\x1b[8m\n",
     ("\n", "Zeile 1: 'x\\x0dZeile 2: 51,1292\\x1b[8m' ist kein gueltiger Betrag.\n", 1)),
    ("a title and a colour sequence in a line", "de_DE", ["DEM", "EUR"], "\x1b]0;PWNED\x07\x1b[31mrot\n",
     ("\n", "Zeile 1: '\\x1b]0;PWNED\\x07\\x1b[31mrot' ist kein gueltiger Betrag.\n", 1)),
    ("C1 controls, bidi controls and separators in lines", "de_DE", ["DEM", "EUR"],
     "\u009b31m\n\u202e99,99\n\u2066x\u2069\n1\u20282\u2029\n",
     ("\n\n\n\n", "Zeile 1: '\\u009b31m' ist kein gueltiger Betrag.\n"
                  "Zeile 2: '\\u202e99,99' ist kein gueltiger Betrag.\n"
                  "Zeile 3: '\\u2066x\\u2069' ist kein gueltiger Betrag.\n"
                  "Zeile 4: '1\\u20282\\u2029' ist kein gueltiger Betrag.\n", 1)),
    ("bytes that are not UTF-8, a NUL and a backslash in a line", "de_DE", ["DEM", "EUR"],
     b"99\xff99\n\xc3\x00\\x1b\n",
     ("\n\n", "Zeile 1: '99\\xff99' ist kein gueltiger Betrag.\n"
              "Zeile 2: '\\xc3\\x00\\\\x1b' ist kein gueltiger Betrag.\n", 1)),
    ("controls in an argument", "de_DE", ["DEM", "EUR", "\x1b[2J\u202e5"], None,
     ("\n", "'\\x1b[2J\\u202e5' ist kein gueltiger Betrag.\n", 1)),
    # A locale the C library cannot load: said once, with the separator that holds instead.
    ("a missing locale is named once, and the C locale's point holds", {"LANG": "de_AT.UTF-8"},
     ["DEM", "EUR", "1.234", "1,5"], None,
     ("0.6309\n\n", WARNING.format("de_AT.UTF-8", "LANG") + "'1,5' ist kein gueltiger Betrag.\n", 1)),
    ("a missing locale in LC_ALL, for standard input", {"LC_ALL": "xx_XX.UTF-8", "LANG": "de_DE.UTF-8"},
     ["DEM", "EUR"], "1.5\n2\n", ("0.7669\n1.0226\n", WARNING.format("xx_XX.UTF-8", "LC_ALL"), 0)),
    ("a missing locale in LC_NUMERIC", {"LANG": "de_DE.UTF-8", "LC_NUMERIC": "de_AT.UTF-8"},
     ["DEM", "EUR", "1.5"], None, ("0.7669\n", WARNING.format("de_AT.UTF-8", "LC_NUMERIC"), 0)),
    ("a missing locale's name is escaped", {"LANG": "\x1b[31mde_AT"}, ["DEM", "EUR", "1"], None,
     ("0.5113\n", WARNING.format("\\x1b[31mde_AT", "LANG"), 0)),
    ("no warning for --version, which reads no amount", {"LANG": "de_AT.UTF-8"}, ["-V"], None,
     ("kurswandler-cli {0} (Umrechnungskern {0})\n".format(version), "", 0)),
    ("no warning where --separator chooses", {"LANG": "de_AT.UTF-8"}, ["--separator=,", "DEM", "EUR", "1,5"],
     None, ("0,7669\n", "", 0)),
    # Spreadsheet columns: the locale's grouping in threes, quotes, blanks, the unit.
    ("de_DE groups with a point, in threes", "de_DE", ["DEM", "EUR"], "1.234,56\n12.345\n1.234.567,5\n-1.234\n",
     ("631,2205\n6311,8983\n631224,3395\n-630,9342\n", "", 0)),
    ("de_DE: no group of two, none in the fraction, none that starts with 0", "de_DE", ["DEM", "EUR"],
     "99.99\n1.23,4\n1.234,567.8\n0.123\n1234.567\n.123\n1.2345\n1.\n",
     ("\n" * 8, "".join("Zeile %d: '%s' ist kein gueltiger Betrag.\n" % (n, text) for n, text in enumerate(
         ["99.99", "1.23,4", "1.234,567.8", "0.123", "1234.567", ".123", "1.2345", "1."], 1)), 1)),
    ("de_CH groups with U+2019 and the apostrophe, one kind a number", "de_CH", ["DEM", "EUR"],
     "1\u2019234.56\n1'234.56\n1'234\u2019567\n", ("631.2205\n631.2205\n\n",
                                                   "Zeile 3: '1'234\u2019567' ist kein gueltiger Betrag.\n", 1)),
    ("fr_FR groups with U+202F and U+00A0, not with a space", "fr_FR", ["DEM", "EUR"],
     "1\u202f234,56\n1\u00a0234,56\n1 234,56\n",
     ("631,2205\n631,2205\n\n", "Zeile 3: '1 234,56' ist kein gueltiger Betrag.\n", 1)),
    ("en_US groups with a comma", "en_US", ["DEM", "EUR"], "1,234.56\n1,234,567\n99,99\n",
     ("631.2205\n631224.0839\n\n", "Zeile 3: '99,99' ist kein gueltiger Betrag.\n", 1)),
    ("no grouping where the group separator is the decimal one", "de_DE", ["--separator=.", "DEM", "EUR"],
     "1.234\n", ("0.6309\n", "", 0)),
    ("quoted cells, blanks and no-break spaces around", "de_DE", ["DEM", "EUR"],
     "\"99,99\"\n \" 1.234,56 \" \n99,99\u00a0\n\u202f99,99\t\n\"\"99,99\"\"\n\"99,99\n",
     ("51,1241\n631,2205\n51,1241\n51,1241\n\n\n",
      "Zeile 5: '\"99,99\"' ist kein gueltiger Betrag.\nZeile 6: '\"99,99' ist kein gueltiger Betrag.\n", 1)),
    ("a byte-order mark at the start of the input, not elsewhere", "de_DE", ["DEM", "EUR"],
     "\ufeff99,99\n\ufeff1\n", ("51,1241\n\n", "Zeile 2: '\\ufeff1' ist kein gueltiger Betrag.\n", 1)),
    ("a byte-order mark before an empty first line", "de_DE", ["DEM", "EUR"], "\ufeff\r\n1\r\n",
     ("\n0,5113\n", "", 0)),
    ("FROM's unit before or after, signs on either side", "de_DE", ["DEM", "EUR"],
     "99,99 DM\nDM 99,99\n99,99DM\n99,99 DEM\ndem 99,99\n-99,99 DM\n-DM 99,99\nDM -99,99\n\"1.234,56\u00a0DM\"\n",
     ("51,1241\n" * 5 + "-51,1241\n" * 3 + "631,2205\n", "", 0)),
    ("the euro's code and sign", "de_DE", ["EUR", "DEM"], "5 \u20ac\n\u20ac5\nEUR 5\n5 eur\n-\u20ac 5\n",
     ("9,7791\n" * 4 + "-9,7791\n", "", 0)),
    ("another currency's unit names both", "de_DE", ["DEM", "EUR"], "99,99 FRF\n\u20ac 5\n99,99 F\n\"5 \u00f6S\"\n",
     ("\n\n\n\n", "Zeile 1: '99,99 FRF': FRF passt nicht zu DEM.\n"
                  "Zeile 2: '\u20ac 5': \u20ac passt nicht zu DEM.\n"
                  "Zeile 3: '99,99 F': F passt nicht zu DEM.\n"
                  "Zeile 4: '5 \u00f6S': \u00f6S passt nicht zu DEM.\n", 1)),
    ("the franc's row takes both francs' signs, and names the code as given", "de_DE", ["luf", "EUR"],
     "1000 lfr\n1000 BEF\nbfr 1000\n5 DM\n",
     ("24,7894\n" * 3 + "\n", "Zeile 4: '5 DM': DM passt nicht zu LUF.\n", 1)),
    ("an unknown unit stays in the amount and is refused", "de_DE", ["DEM", "EUR"], "99,99 XY\nUSD 5\n",
     ("\n\n", "Zeile 1: '99,99 XY' ist kein gueltiger Betrag.\nZeile 2: 'USD 5' ist kein gueltiger Betrag.\n", 1)),
    ("a spreadsheet cell as an argument", "de_DE", ["DEM", "EUR", "1.234,56 DM"], None, ("631,2205\n", "", 0)),
    ("--streng keeps the window's plain syntax", "de_DE", ["--streng", "DEM", "EUR"],
     "1.234,56\n\"99,99\"\n99,99 DM\n99,99\u00a0\n99,99\n",
     ("\n\n\n\n51,1241\n", "Zeile 1: '1.234,56' ist kein gueltiger Betrag.\n"
                            "Zeile 2: '\"99,99\"' ist kein gueltiger Betrag.\n"
                            "Zeile 3: '99,99 DM' ist kein gueltiger Betrag.\n"
                            "Zeile 4: '99,99\u00a0' ist kein gueltiger Betrag.\n", 1)),
    ("--amtlich reads spreadsheet cells too, with FROM's unit", "de_DE", ["--amtlich", "dem", "FRF"],
     "\"1.000,00 DM\"\n5 FRF\n", ("3353,85\n\n", "Zeile 2: '5 FRF': FRF passt nicht zu DEM.\n", 1)),
    ("--streng reads past a byte-order mark all the same", "de_DE", ["DEM", "EUR", "--streng"], "\ufeff99,99\n",
     ("51,1241\n", "", 0)),
]
# Cells in each locale's grouping against their plain amounts under --streng: the same
# results, to the last digit, as the window gives for the plain text.
SAME_AS_PLAIN = [
    ("de_DE", ["DEM", "EUR"], ["1.234,56", "\"16.777.217\"", "12.345.678,9 DM", "-999.999,99"],
     ["1234,56", "16777217", "12345678,9", "-999999,99"]),
    ("de_DE", ["EUR", "ITL"], ["476.347.400.192", "1.000"], ["476347400192", "1000"]),
    ("de_CH", ["EUR", "DEM"], ["1\u2019234.5", "7'830.96 EUR"], ["1234.5", "7830.96"]),
    ("fr_FR", ["EUR", "FRF"], ["1\u202f234,5 \u20ac", "9\u00a0375"], ["1234,5", "9375"]),
    ("en_US", ["NLG", "EUR"], ["7,935", "\"1,234,567.89\""], ["7935", "1234567.89"]),
]
# The statutory conversion: any two of the 13 codes, the euro amount between two national
# currencies unrounded or rounded, the sub-unit on request; everything else as without it.
CASES += [
    ("--amtlich: 0,44 DM are 0,22 euros, not 0,225 rounded", "de_DE", ["--amtlich", "DEM", "EUR", "0,44"], None,
     ("0,22\n", "", 0)),
    ("--amtlich: a tie from the euro rounds up", "de_DE", ["--amtlich", "EUR", "DEM", "500"], None,
     ("977,92\n", "", 0)),
    ("--amtlich: DM to lire through the unrounded euro", "de_DE", ["--amtlich", "DEM", "ITL", "1"], None,
     ("990\n", "", 0)),
    ("--amtlich --zwischenstellen=3: DM to lire through 0,511 euros", "de_DE",
     ["--amtlich", "--zwischenstellen=3", "DEM", "ITL", "1"], None, ("989\n", "", 0)),
    ("--amtlich: DM to francs", "de_DE", ["--amtlich", "DEM", "FRF", "100"], None, ("335,39\n", "", 0)),
    ("--amtlich --zwischenstellen=3: DM to francs", "de_DE", ["DEM", "FRF", "100", "--zwischenstellen=3", "--amtlich"],
     None, ("335,38\n", "", 0)),
    ("--zwischenstellen as a separate argument", "de_DE", ["--amtlich", "--zwischenstellen", "4", "DEM", "ITL", "597"],
     None, ("591030\n", "", 0)),
    ("--amtlich from standard input: ties both ways, a failed line, an empty one", "de_DE",
     ["--amtlich", "eur", "itl"], "50\n-50\nabc\n\n21,85\n",
     ("96814\n-96814\n\n\n42307\n", "Zeile 3: 'abc' ist kein gueltiger Betrag.\n", 1)),
    ("--amtlich with --unit between two national currencies", "de_DE", ["--amtlich", "--unit", "DEM", "FRF", "100"],
     None, ("335,39\tFranzoesische Franken\n", "", 0)),
    ("--amtlich with --unit to LUF: the two francs' unit", "de_DE", ["--amtlich", "--unit", "BEF", "LUF", "100"], None,
     ("100\tBelgische Franken und Luxemburgische Franken\n", "", 0)),
    ("--amtlich with --unit to the euro", "de_DE", ["--unit", "--amtlich", "FRF", "EUR", "100"], None,
     ("15,24\tEuro\n", "", 0)),
    ("--amtlich: escudos to the unit", "de_DE", ["--amtlich", "EUR", "PTE", "1"], None, ("200\n", "", 0)),
    ("--amtlich --unterstellen: escudos to the centavo", "de_DE", ["--amtlich", "--unterstellen", "EUR", "PTE", "1"],
     None, ("200,48\n", "", 0)),
    ("--unterstellen leaves the lira without decimals", "de_DE", ["--amtlich", "--unterstellen", "EUR", "ITL", "1"],
     None, ("1936\n", "", 0)),
    ("--amtlich: the same code twice only rounds", "de_DE", ["--amtlich", "dem", "DEM", "1,005", "-0,001"], None,
     ("1,01\n0,00\n", "", 0)),
    ("--amtlich: negative amounts and the locale's point", "en_US", ["--amtlich", "EUR", "DEM", "-0.25", "-5"], None,
     ("-0.49\n-9.78\n", "", 0)),
    ("--amtlich with --separator", "de_DE", ["--amtlich", "--separator=.", "DEM", "EUR", "0.44"], None,
     ("0.22\n", "", 0)),
    ("--amtlich: a result past the count is refused", "de_DE", ["--amtlich", "EUR", "ITL", "4763478000000000", "1"],
     None, ("\n1936\n", "Das Ergebnis der Umrechnung von '4763478000000000' ist zu gross.\n", 1)),
    ("--amtlich: an unknown code", "de_DE", ["--amtlich", "DEM", "XEU", "1"], None,
     usage("Unbekannte Waehrung 'XEU' (bekannt sind EUR, DEM, BEF, LUF, FRF, ESP, IEP, ITL, NLG, ATS, PTE, "
           "FIM, GRD).")),
    ("--zwischenstellen=2 is too few", "de_DE", ["--amtlich", "--zwischenstellen=2", "DEM", "ITL", "1"], None,
     usage("Die Option --zwischenstellen erwartet eine ganze Zahl von 3 bis 100, nicht '2'.")),
    ("--zwischenstellen=101 is too many", "de_DE", ["--amtlich", "--zwischenstellen=101", "DEM", "ITL", "1"], None,
     usage("Die Option --zwischenstellen erwartet eine ganze Zahl von 3 bis 100, nicht '101'.")),
    ("--zwischenstellen takes a whole number", "de_DE", ["--amtlich", "--zwischenstellen=3,5", "DEM", "ITL"], "1\n",
     usage("Die Option --zwischenstellen erwartet eine ganze Zahl von 3 bis 100, nicht '3,5'.")),
    ("--zwischenstellen without its value", "de_DE", ["--amtlich", "DEM", "ITL", "--zwischenstellen"], None,
     usage("Der Option --zwischenstellen fehlt die Zahl der Nachkommastellen.")),
    ("--zwischenstellen with the euro on one side", "de_DE", ["--amtlich", "--zwischenstellen=3", "DEM", "EUR", "1"],
     None, usage("Die Option --zwischenstellen gilt nur zwischen zwei nationalen Waehrungen, nicht mit EUR.")),
    ("--zwischenstellen with the euro on both sides", "de_DE", ["--amtlich", "--zwischenstellen=3", "EUR", "EUR"],
     "1\n", usage("Die Option --zwischenstellen gilt nur zwischen zwei nationalen Waehrungen, nicht mit EUR.")),
    ("--zwischenstellen without --amtlich", "de_DE", ["--zwischenstellen=3", "DEM", "EUR", "1"], None,
     usage("Die Option --zwischenstellen gilt nur mit --amtlich.")),
    ("--unterstellen without --amtlich", "de_DE", ["--unterstellen", "EUR", "PTE", "1"], None,
     usage("Die Option --unterstellen gilt nur mit --amtlich.")),
    ("--amtlich takes no value", "de_DE", ["--amtlich=ja", "DEM", "EUR", "1"], None,
     usage("Unbekannte Option '--amtlich=ja'.")),
]
# Every separator the library cannot tell from an amount's own characters, or that would
# carry a control character or a byte that is not UTF-8 into the results, as its message
# shows it.
UNUSABLE_SEPARATORS = [
    ("", "", "empty"), ("0", "0", "a digit"), ("1,", "1,", "holding a digit"), ("-", "-", "a sign"),
    ("+", "+", "a plus sign"), (" ", " ", "a blank"), ("\t", "\\x09", "a tab"), ("\n", "\\x0a", "a line break"),
    ("\u00a0", "\u00a0", "a no-break space"), ("\x1b[8m", "\\x1b[8m", "an escape sequence"),
    ("\u0085", "\\u0085", "a C1 control"), (b"\xff", "\\xff", "a byte that is not UTF-8"),
    (b"\xc3", "\\xc3", "a lone lead byte"), (b"\xed\xa0\x80", "\\xed\\xa0\\x80", "an encoded surrogate"),
]
for separator, shown, label in UNUSABLE_SEPARATORS:
    option = (b"--separator=" if isinstance(separator, bytes) else "--separator=") + separator
    CASES.append(("an unusable separator: " + label, "de_DE", [option, "DEM", "EUR", "1"], "1\n",
                  usage("Das Dezimaltrennzeichen '" + shown + "' ist nicht verwendbar.")))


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
    data = stdin if isinstance(stdin, bytes) else (stdin or "").encode()
    result = subprocess.run([program] + arguments, input=data, capture_output=True,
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


def same_as_plain(locales, case):
    locale, pair, cells, plain = case
    env = environment(locales, locale)
    runs = [subprocess.run([program] + options + pair, input="".join(line + "\n" for line in lines).encode(),
                           capture_output=True, env=env, timeout=60) for options, lines in [([], cells),
                                                                                              (["--streng"], plain)]]
    if any(run.returncode != 0 or run.stderr for run in runs) or runs[0].stdout != runs[1].stdout:
        return ["cells %r, plain %r: %r" % (runs[0].stdout, runs[1].stdout, [run.stderr for run in runs])]
    return []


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


def one_destination(locales):
    """Standard output and standard error into one pipe (2>&1) and into one file: each
    message right after the empty line of its amount, in order."""
    expected = b"51,1241\n\nZeile 2: 'abc' ist kein gueltiger Betrag.\n0,5113\n\nZeile 4: 'x' ist kein gueltiger Betrag.\n"
    problems = []
    piped = subprocess.run([program, "DEM", "EUR"], input=b"99,99\nabc\n1\nx\n", stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, env=environment(locales, "de_DE"), timeout=60)
    if piped.stdout != expected:
        problems.append("one pipe: %r" % piped.stdout)
    with tempfile.TemporaryFile() as both:
        subprocess.run([program, "DEM", "EUR"], input=b"99,99\nabc\n1\nx\n", stdout=both, stderr=both,
                       env=environment(locales, "de_DE"), timeout=60)
        both.seek(0)
        written = both.read()
    if written != expected:
        problems.append("one file: %r" % written)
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
    missing = generated_locales.sources_missing("ps_AF")
    if missing:
        print("SKIPPED: " + missing)
        return 77
    failed = 0
    with tempfile.TemporaryDirectory() as locales:
        generated_locales.generate(locales, LOCALES)
        checks = [(case[0], lambda case=case: run_case(locales, case)) for case in CASES]
        checks += [("as the plain amounts: %s %s" % (case[0], case[2][0]), lambda case=case: same_as_plain(locales, case))
                   for case in SAME_AS_PLAIN]
        checks.append(("one line at a time through a pipe", lambda: interactive(locales)))
        checks.append(("standard output on a full disk", lambda: write_error(locales)))
        checks.append(("standard output and error in one place, in order", lambda: one_destination(locales)))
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
