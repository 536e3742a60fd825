"""glibc locales generated for a test run into a private directory, for LOCPATH: the tests
need no locale installed on the machine and change none."""
import os
import shutil
import subprocess
import sys


def sources_missing(name):
    """Why the locale cannot be generated here, or None. localedef is glibc's own; the
    locales' sources come with Debian's package locales."""
    if not shutil.which("localedef") or not os.path.exists("/usr/share/i18n/locales/" + name):
        return "the glibc locale sources are not installed (Debian package locales)"
    return None


def generate(directory, names):
    """Each NAME as NAME.UTF-8 in `directory`, all at once."""
    processes = [subprocess.Popen(["localedef", "-i", name, "-f", "UTF-8", os.path.join(directory, name + ".UTF-8")])
                 for name in names]
    for name, process in zip(names, processes):
        if process.wait() != 0:
            sys.exit("localedef could not generate " + name)
