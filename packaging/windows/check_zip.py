"""Checks the Windows zip as a Windows user unpacks it: one top folder; the program, its
notice, the licences of everything linked in and the complete source; every text file in
UTF-8 with a byte-order mark and CRLF line ends, which every Notepad reads; and the source
tarball holding exactly the commit's files, each with the commit's time; and the notice
naming every Debian source package in the programs with its version and its copyright
file, which the zip holds.
Usage: check_zip.py ZIP SOURCE_TARBALL_NAME COMMIT_TIME TRACKED_FILES_LIST SOURCES_LIST LANGUAGES_LIST
(SOURCES_LIST: one "source-package version" a line; LANGUAGES_LIST: one language of Qt's
catalogues a line)"""
import gzip
import io
import os
import re
import sys
import tarfile
import zipfile

from e2e_checks import check, report

path, source_name, commit_time, tracked_list, sources_list, languages_list = (sys.argv[1], sys.argv[2], int(sys.argv[3]),
                                                                             sys.argv[4], sys.argv[5], sys.argv[6])
top = os.path.basename(path)[: -len(".zip")] + "/"
version = top[len("kurswandler-"): -len("-win64/")]

with zipfile.ZipFile(path) as archive:
    names = [name for name in archive.namelist() if not name.endswith("/")]
    files = {name[len(top):]: archive.read(name) for name in names if name.startswith(top)}
check(len(files) == len(names), f"every file lies in the top folder {top} (outside: {sorted(set(names) - {top + n for n in files})})")

required = ["kurswandler.exe", "HINWEIS.txt", "LICENSE.txt", "Qt-LGPL-3.0.txt", "Qt-GPL-3.0.txt", "Qt-copyright.txt",
            "Qt-translations-copyright.txt", "mingw-w64-copyright.txt", "gcc-copyright.txt", source_name]
missing = [name for name in required if name not in files]
check(not missing, f"the zip holds the program, its notice, the licences and the source (missing: {missing})")

BOM = b"\xef\xbb\xbf"
for name, data in sorted(files.items()):
    if name.endswith(".txt"):
        try:
            data[len(BOM):].decode("utf-8")
            utf8 = data.startswith(BOM)
        except UnicodeDecodeError:
            utf8 = False
        check(utf8, f"{name} is UTF-8 with a byte-order mark")
        crlf, body = data.count(b"\r\n"), data.replace(b"\r\n", b"")
        lf, cr = body.count(b"\n"), body.count(b"\r")
        check(lf == 0 and cr == 0 and data.endswith(b"\r\n"),
              f"{name} has CRLF line ends only ({crlf} CRLF, {lf} LF alone, {cr} CR alone)")
    elif name.endswith(".exe"):
        check(data.startswith(b"MZ"), f"{name} is a Windows executable")
    elif name == source_name:
        pass
    else:
        check(False, f"{name} is a text file (.txt), a program (.exe) or the source")

notice = files.get("HINWEIS.txt", b"")[len(BOM):].decode("utf-8", "replace")
for name in required[2:]:
    check(name in notice, f"HINWEIS.txt names {name}")
for text in ["Windows 10", "1809", "64 Bit", "64-bit", "scripts/windows.sh", "scripts/windows-qt/", "LGPL"]:
    check(text in notice, f'HINWEIS.txt says "{text}"')
check(files.get("LICENSE.txt", b"")[len(BOM):].startswith(b"MIT License"), "LICENSE.txt is Kurswandler's MIT licence")

# Every source package whose bytes are in the programs, named with its version beside the
# copyright file that the zip holds for it.
with open(sources_list) as listing:
    expected = sorted(tuple(line.split()) for line in listing if line.strip())
named = {(package, version): file for package, version, file in
         re.findall(r"^ +([a-z0-9][a-z0-9.+-]+) +([0-9][A-Za-z0-9.+~:-]*) +(\S+-copyright\.txt)\r?$", notice, re.MULTILINE)}
check(sorted(named) == expected, f"HINWEIS.txt names the source packages {expected} with their versions (it names {sorted(named)})")
for (package, _), file in sorted(named.items()):
    check(file in files, f"the zip holds {file}, the copyright file of {package}")
# Qt's texts in every language Debian's translations have for qtbase, as the notice lists them.
with open(languages_list) as listing:
    languages = sorted(line.strip() for line in listing if line.strip())
listed = re.search(r"Qts Texte \(einkompiliert\) +(.*?)\r?\n[^ ]", notice, re.DOTALL)
listed = set(re.findall(r"[a-z]{2,3}(?:_[A-Z]{2})?", listed.group(1))) if listed else set()
check(set(languages) <= listed, f"HINWEIS.txt lists Qt's texts in all {len(languages)} languages of qt6-translations-l10n "
                                f"(missing: {sorted(set(languages) - listed)})")
translations = files.get("Qt-translations-copyright.txt", b"")
check(b"qttranslations" in translations and b"GPL-3 with Qt-1.0 exception" in translations,
      "Qt-translations-copyright.txt is the copyright file of Qt's translations (GPL-3 with Qt-1.0 exception)")

if source_name in files:
    with tarfile.open(fileobj=io.BytesIO(gzip.decompress(files[source_name]))) as source:
        members = [member for member in source.getmembers() if member.isfile() or member.issym()]
    prefix = f"kurswandler-{version}/"
    inside = sorted(member.name[len(prefix):] for member in members if member.name.startswith(prefix))
    with open(tracked_list) as listing:
        tracked = sorted(line.rstrip("\n") for line in listing if line.strip())
    check(inside == tracked, f"the source holds exactly the commit's {len(tracked)} files under {prefix} "
                             f"(missing: {sorted(set(tracked) - set(inside))[:5]}, extra: {sorted(set(inside) - set(tracked))[:5]})")
    times = {member.mtime for member in members}
    check(times == {commit_time}, f"every file of the source carries the commit's time {commit_time} (found {sorted(times)[:3]})")

sys.exit(report())
