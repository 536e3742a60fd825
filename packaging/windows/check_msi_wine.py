"""Installs, upgrades, downgrades and uninstalls the Windows installer with Wine's msiexec in
a prefix of its own, and compares the prefix's files and registry before and after.
Started by check_msi_wine.sh, which prepares the prefix and builds the newer version.
Usage: check_msi_wine.py KURSWANDLER.msi REBUILT.msi NEWER.msi ZIP_FOLDER ICON.ico SCREENSHOT WORKDIR
(REBUILT: another build of the same version)"""
import os
import re
import shutil
import struct
import subprocess
import sys

import e2e_checks
from e2e_checks import check, report, run

msi, rebuilt_msi, newer_msi, staging, icon, screenshot, work = sys.argv[1:8]
here = os.path.dirname(os.path.abspath(__file__))
prefix = os.environ["WINEPREFIX"]
drive_c = os.path.join(prefix, "drive_c")
headless = dict(os.environ)
for name in ("DISPLAY", "WAYLAND_DISPLAY"):
    headless.pop(name, None)


def wine(*command):
    """Runs a Wine program without a display; gives its exit code."""
    with open(os.path.join(work, "wine.log"), "a") as output:
        return subprocess.run(["wine", *command], env=headless, stdout=output, stderr=output).returncode


def capture(*command, check=True):
    """Wine's console output can come in the OEM code page rather than UTF-8: such bytes are
    replaced, as only ASCII is read from it."""
    return subprocess.run(command, env=headless, capture_output=True, text=True, errors="replace",
                          check=check).stdout


def start_server():
    """A Wine server that stays up from one step to the next, which saves starting it and
    Wine's own services for each. The services are started by a program whose output goes
    to a file: started by one whose output is read, they would hold that output open."""
    subprocess.run(["wineserver", "-p"], env=headless, check=True)
    wine("cmd", "/c", "exit")


def stop_server():
    subprocess.run(["wineserver", "-k"], env=headless, check=True)
    subprocess.run(["wineserver", "-w"], env=headless, check=True)


# The exit code through a batch file: Linux keeps only the low byte of a Windows exit code
# (1603 arrives as 67).
MSIEXEC = os.path.join(work, "msiexec.cmd")
with open(MSIEXEC, "w", newline="\r\n") as batch:
    batch.write("@start /wait msiexec %*\n@echo msiexec: %ERRORLEVEL%\n")


def msiexec(*arguments, log):
    """msiexec with a verbose log; gives its exit code and the log."""
    path = os.path.join(work, log)
    output = capture("wine", "cmd", "/c", windows_path(MSIEXEC), *arguments, "/l*v", windows_path(path), check=False)
    codes = re.findall(r"^msiexec: (\d+)", output, re.MULTILINE)
    with open(path, encoding="utf-8", errors="replace") as text:
        return (int(codes[-1]) if codes else None), text.read()


def windows_path(path):
    return capture("winepath", "-w", path).strip()


def unix_path(path):
    """A path on drive C as the Linux side sees it."""
    if not path[:3].upper() == "C:\\":
        raise SystemExit(f"FAIL: {path} is not on drive C")
    return os.path.join(drive_c, *path[3:].split("\\"))


def msiinfo_property(package, name):
    for line in run("msiinfo", "export", package, "Property").replace("\r", "").splitlines():
        key, _, value = line.partition("\t")
        if key == name:
            return value
    raise SystemExit(f"FAIL: {package} has no property {name}")


VALUE = re.compile(r'^(@|"(?:[^"\\]|\\.)*")=(.*)$')


# The registry as `regedit /E` writes it: key -> {value name -> value as written}.
def registry(session_of_its_own=False):
    """With session_of_its_own, read by a Wine server started for that alone: a running
    session adds keys of its own (the display's, the devices') as it first needs them, at
    no fixed moment, while a new one makes the same ones every time."""
    path = os.path.join(work, "registry.reg")
    if os.path.exists(path):
        os.remove(path)
    if session_of_its_own:
        stop_server()
    code = wine("regedit", "/E", windows_path(path))
    if session_of_its_own:
        subprocess.run(["wineserver", "-w"], env=headless, check=True)
        start_server()
    if code != 0 or not os.path.exists(path):
        raise SystemExit(f"FAIL: regedit /E ended with {code}")
    with open(path, encoding="utf-16") as export:
        lines = export.read().replace("\r", "").split("\n")
    keys, key, pending = {}, None, []
    for line in lines:
        if line.endswith("\\") and not line.startswith("["):  # a long value goes on in the next line
            pending.append(line[:-1].lstrip() if pending else line[:-1])
            continue
        if pending:
            line = "".join(pending) + line.lstrip()
            pending = []
        if line.startswith("["):
            key = line[1:-1]
            keys[key] = {}
        elif key and line:
            name, raw = VALUE.match(line).groups()
            keys[key][name] = raw
    return keys


def value(raw):
    """A value of the export as text or number."""
    if raw.startswith('"'):
        return re.sub(r"\\(.)", r"\1", raw[1:-1])
    if raw.startswith("dword:"):
        return int(raw[6:], 16)
    if raw.startswith("hex(2):"):  # REG_EXPAND_SZ, UTF-16 with its NUL
        return bytes(int(byte, 16) for byte in raw[7:].split(",")).decode("utf-16-le").rstrip("\0")
    return raw


def files():
    """Every file and folder on drive C, with size and time of files."""
    found = {}
    for directory, folders, names in os.walk(drive_c):
        for name in folders:
            found[os.path.relpath(os.path.join(directory, name), drive_c) + "/"] = None
        for name in names:
            path = os.path.join(directory, name)
            status = os.lstat(path)
            found[os.path.relpath(path, drive_c)] = (status.st_size, status.st_mtime_ns)
    return found


def snapshot():
    return files(), registry(session_of_its_own=True)


# What Wine itself changes in a prefix whatever runs in it, and what Windows Installer keeps
# for itself whatever it installs.
# - Wine's display driver registers the display adapter and the monitor again whenever a
#   Wine session starts, under the device classes and the device list, with that moment's
#   date; with an X display it also records the display's devices and the video mode.
WINE_OWN_KEYS = re.compile(r"^HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\(Control\\Class|Enum)\\",
                           re.IGNORECASE)
# - Windows Installer creates its own registry keys and folders as it first needs them and
#   keeps them when they are empty again, as they are in a Windows that came with them.
INSTALLER_OWN_KEYS = re.compile(
    r"^HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\"
    r"(UpgradeCodes|UserData|UserData\\S-1-5-[0-9-]+|UserData\\S-1-5-[0-9-]+\\(Components|Products))$"
    r"|^HKEY_USERS\\S-1-5-[0-9-]+\\Software\\Microsoft\\Installer(\\(Features|Products|UpgradeCodes))?$", re.IGNORECASE)
INSTALLER_OWN_FOLDERS = re.compile(r"^(windows/Installer|users/[^/]+/AppData/Roaming/Microsoft/Installer)/$")


def changes(before, after):
    """What differs between two snapshots, less Wine's and Windows Installer's own, and
    what of that was left aside."""
    (files_before, keys_before), (files_after, keys_after) = before, after
    found, aside = [], []
    for path in sorted(set(files_before) | set(files_after)):
        if files_before.get(path, "gone") == files_after.get(path, "gone"):
            continue
        change = ("+ " if path not in files_before else "- " if path not in files_after else "~ ") + path
        own = path not in files_before and path.endswith("/") and INSTALLER_OWN_FOLDERS.match(path)
        (aside if own else found).append(change)
    for key in sorted(set(keys_before) | set(keys_after)):
        old, new = keys_before.get(key), keys_after.get(key)
        if old == new:
            continue
        if old is None or new is None:
            change = [("+ [" if old is None else "- [") + key + "]"]
        else:
            change = [f"~ [{key}] {name}: {old.get(name)} -> {new.get(name)}"
                      for name in sorted(set(old) | set(new)) if old.get(name) != new.get(name)]
        own = (WINE_OWN_KEYS.match(key) or (old is None and not new and INSTALLER_OWN_KEYS.match(key))
               or same_but_separators(key, old, new))
        (aside if own else found).extend(change)
    return found, aside


ENVIRONMENT = "HKCU\\Environment"
# The user's environment as regedit exports it: under the user's SID in HKEY_USERS.
USER_ENVIRONMENT = re.compile(r"^HKEY_USERS\\S-1-5-21-[0-9-]+\\Environment$", re.IGNORECASE)


def path_entries(keys):
    """The entries of the user's PATH, less empty ones: Wine 8's msi takes its part out of
    a PATH but leaves the ";" before it, an entry of nothing."""
    raw = next((values.get('"PATH"') for key, values in keys.items() if USER_ENVIRONMENT.match(key)), None)
    return [entry for entry in value(raw).split(";") if entry] if raw else []


def same_but_separators(key, old, new):
    """A change of the user's PATH that only left empty entries behind (see path_entries)."""
    if not USER_ENVIRONMENT.match(key) or old is None or new is None:
        return False
    changed = {name for name in set(old) | set(new) if old.get(name) != new.get(name)}
    return changed == {'"PATH"'} and path_entries({key: old}) == path_entries({key: new})


def check_no_changes(before, after, what):
    found, aside = changes(before, after)
    check(not found, what + ("" if not found else " (it changed:\n    " + "\n    ".join(found[:40]) + ")"))
    print(f"  {len(before[0])} files and folders, {len(before[1])} registry keys before; "
          f"{len(after[0])} and {len(after[1])} after; left aside as Wine's or Windows Installer's own:",
          *aside, sep="\n    ", flush=True)


def uninstall_entries(keys):
    """The entries of the list of installed programs that are Kurswandler's, by key."""
    return {key: {name: value(raw) for name, raw in values.items()} for key, values in keys.items()
            if re.search(r"\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\[^\\]+$", key, re.IGNORECASE)
            and value(values.get('"DisplayName"', '""')) == "Kurswandler"}


def shortcut(path):
    """The fields of a shell link (.lnk) that the Start menu uses."""
    data = open(path, "rb").read()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise SystemExit(f"FAIL: {path} is no shell link")
    flags, = struct.unpack_from("<I", data, 20)
    fields = {"icon_index": struct.unpack_from("<i", data, 56)[0]}
    position = 0x4C
    if flags & 0x1:  # the target as a list of shell items; its path also comes as text below
        position += 2 + struct.unpack_from("<H", data, position)[0]
    if flags & 0x2:  # where the target lies, with its local path
        size, header, info_flags, _, local = struct.unpack_from("<IIIII", data, position)
        if info_flags & 0x1:
            end = data.index(b"\0", position + local)
            fields["target"] = data[position + local:end].decode("cp1252")
        position += size
    unicode = bool(flags & 0x80)
    for bit, name in [(0x4, "description"), (0x8, "relative_path"), (0x10, "working_directory"),
                      (0x20, "arguments"), (0x40, "icon")]:
        if flags & bit:
            count, = struct.unpack_from("<H", data, position)
            length = count * 2 if unicode else count
            # Wine counts the closing NUL too.
            text = data[position + 2:position + 2 + length].decode("utf-16-le" if unicode else "cp1252")
            fields[name] = text.rstrip("\0")
            position += 2 + length
    return fields


version, newer_version = (msiinfo_property(package, "ProductVersion") for package in (msi, newer_msi))
product, rebuilt_product, newer_product = (msiinfo_property(package, "ProductCode")
                                           for package in (msi, rebuilt_msi, newer_msi))
start_server()
# Another program's folder on the user's PATH, which the installer must leave as it is.
OTHERS_PATH = "C:\\Werkzeuge"
wine("reg", "add", ENVIRONMENT, "/v", "PATH", "/t", "REG_EXPAND_SZ", "/d", OTHERS_PATH, "/f")
local_app_data = capture("wine", "cmd", "/c", "echo %LOCALAPPDATA%").strip()
install_dir = local_app_data + "\\Programs\\Kurswandler"
start_menu = os.path.join(unix_path(capture("wine", "cmd", "/c", "echo %APPDATA%").strip()),
                          "Microsoft", "Windows", "Start Menu", "Programs")
link = os.path.join(start_menu, "Kurswandler.lnk")

print(f"== Installing {os.path.basename(msi)} for all users is refused", flush=True)
empty = snapshot()
# The files would go into the installing user's profile alone: the package installs per
# user only, and says so before it changes anything.
code, log = msiexec("/i", windows_path(msi), "ALLUSERS=1", "/qn", log="allusers.log")
# (Wine logs a failed launch condition as "Return value 0", and no action after it.)
check(code == 1603 and "LaunchConditions. Return value 0" in log
      and "Action start" not in log.partition("LaunchConditions. Return value 0")[2],
      f"msiexec /i ALLUSERS=1 stops at the launch condition with 1603 (it ended with {code})")
check_no_changes(empty, snapshot(), "the refused install for all users changes no file and no registry key")

print(f"== Installing {os.path.basename(msi)} (version {version})", flush=True)
code, _ = msiexec("/i", windows_path(msi), "/qn", log="install.log")
check(code == 0, f"msiexec /i ends with 0 (it ended with {code})")

# The zip's files, every one and no other, with the same bytes.
installed = unix_path(install_dir)
expected = sorted(os.path.relpath(os.path.join(d, n), staging) for d, _, ns in os.walk(staging) for n in ns)
present = sorted(os.path.relpath(os.path.join(d, n), installed) for d, _, ns in os.walk(installed) for n in ns)
check(present == expected, f"{install_dir} holds the zip's files {expected} (it holds {present})")
same = [name for name in expected if name in present and
        open(os.path.join(staging, name), "rb").read() == open(os.path.join(installed, name), "rb").read()]
check(same == expected, f"the installed files have the zip's bytes (the same: {same})")

fields = shortcut(link) if os.path.exists(link) else {}
check(bool(fields), f"the Start menu has Kurswandler.lnk ({link})")
program = install_dir + "\\kurswandler.exe"
check(fields.get("target", "").lower() == program.lower(), f"the shortcut starts {program} (it starts {fields.get('target')})")
check(fields.get("working_directory", "").rstrip("\\").lower() == install_dir.lower(),
      f"the shortcut starts it in {install_dir} (it starts it in {fields.get('working_directory')})")
check(fields.get("description") == "Euro-Umrechner", f'the shortcut\'s description is "Euro-Umrechner" ({fields.get("description")})')
icon_file = unix_path(fields["icon"]) if fields.get("icon") else ""
check(os.path.isfile(icon_file) and open(icon_file, "rb").read() == open(icon, "rb").read() and fields["icon_index"] == 0,
      f"the shortcut's icon is the coin icon (it is {fields.get('icon')}, index {fields.get('icon_index')})")

keys = registry()
entries = uninstall_entries(keys)
check(len(entries) == 1 and next(iter(entries)).endswith("\\" + product),
      f"one entry in the list of installed programs, under {product} (found {list(entries)})")
entry = next(iter(entries.values()), {})
for name, wanted in [('"DisplayName"', "Kurswandler"), ('"DisplayVersion"', version),
                     ('"Publisher"', "Die Autoren von Kurswandler"), ('"NoModify"', 1), ('"NoRepair"', 1),
                     ('"UninstallString"', f"MsiExec.exe /X{product}")]:
    check(entry.get(name) == wanted, f"its {name} is {wanted!r} (it is {entry.get(name)!r})")
# The list's icon: Wine writes no DisplayIcon but keeps the product's icon as Windows does.
packed = "".join(part[::-1] for part in product[1:-1].split("-")[:3]) + "".join(
    pair[1] + pair[0] for pair in re.findall("..", "".join(product[1:-1].split("-")[3:])))
icons = [value(values['"ProductIcon"']) for key, values in keys.items()
         if key.lower().endswith("\\installer\\products\\" + packed.lower()) and '"ProductIcon"' in values]
check(len(icons) == 1 and os.path.isfile(unix_path(icons[0])) and open(unix_path(icons[0]), "rb").read() == open(icon, "rb").read(),
      f"the product's icon is the coin icon (it is {icons})")

check(path_entries(keys) == [OTHERS_PATH, install_dir + "\\"],
      f"the user's PATH is {OTHERS_PATH} and then {install_dir}\\ (it is {path_entries(keys)})")
# A new console, started in another folder, finds kurswandler-cli on the PATH.
cli = subprocess.run(["wine", "cmd", "/c", "kurswandler-cli", "--version"], env=headless, cwd=work,
                     capture_output=True, text=True, errors="replace")
check(cli.stdout.startswith(f"kurswandler-cli {version}"),
      f"a new console runs \"kurswandler-cli --version\" (it printed {cli.stdout.strip()!r}, {cli.stderr.strip()[-200:]!r})")

print("== Installing the same package again repairs it", flush=True)
broken = ["kurswandler-cli.exe", "HINWEIS.txt"]
for name in broken:
    os.remove(os.path.join(installed, name))
code, _ = msiexec("/i", windows_path(msi), "/qn", log="repair.log")
check(code == 0, f"msiexec /i of the installed package ends with 0 (it ended with {code})")
check(all(os.path.isfile(os.path.join(installed, name)) and open(os.path.join(installed, name), "rb").read()
          == open(os.path.join(staging, name), "rb").read() for name in broken),
      f"the removed {broken} are back with the zip's bytes")
check(list(uninstall_entries(registry())) == list(entries), "still one entry in the list of installed programs")

print(f"== Installing a rebuild of version {version} over it", flush=True)
code, _ = msiexec("/i", windows_path(rebuilt_msi), "/qn", log="rebuild.log")
check(code == 0, f"msiexec /i of the rebuilt package ends with 0 (it ended with {code})")
keys = registry()
entries = uninstall_entries(keys)
check(len(entries) == 1 and next(iter(entries)).endswith("\\" + rebuilt_product),
      f"one entry in the list, the rebuild's {rebuilt_product} (found {list(entries)})")
check(sorted(os.listdir(installed)) == sorted(os.listdir(staging)) and os.path.isfile(link),
      "the program's files and its shortcut are there after the rebuild's install")
check(path_entries(keys) == [OTHERS_PATH, install_dir + "\\"],
      f"the program's folder is on the user's PATH once (it is {path_entries(keys)})")

print("== The installed program, started as its shortcut starts it", flush=True)
# On the X server Wine starts afresh, as it does for the other end-to-end tests.
stop_server()
code = subprocess.run(["bash", os.path.join(here, "check_window_wine.sh"), fields.get("target", program), screenshot]).returncode
subprocess.run(["wineserver", "-w"], env=headless, check=True)
start_server()
check(code == 0, "the installed program converts 99,99 DM to 51,1241 Euro under Wine")

print(f"== Upgrading to {os.path.basename(newer_msi)} (version {newer_version})", flush=True)
code, _ = msiexec("/i", windows_path(newer_msi), "/qn", log="upgrade.log")
check(code == 0, f"msiexec /i of the newer version ends with 0 (it ended with {code})")
entries = uninstall_entries(registry())
check(len(entries) == 1 and next(iter(entries)).endswith("\\" + newer_product)
      and next(iter(entries.values())).get('"DisplayVersion"') == newer_version,
      f"one entry in the list, {newer_version} under {newer_product} (found {entries})")
check(os.path.isfile(os.path.join(installed, "kurswandler.exe")) and os.path.isfile(link),
      "the program and its shortcut are there after the upgrade")

print(f"== Installing the older {os.path.basename(msi)} over it", flush=True)
upgraded = snapshot()
code, log = msiexec("/i", windows_path(msi), "/qn", log="downgrade.log")
check(code == 1603, f"msiexec /i of the older version fails with 1603 (it ended with {code})")
# Without a user interface Wine logs the launch condition's failure but not its text: the
# text is the package's, and the log shows which condition stopped it, and where.
conditions = run("msiinfo", "export", msi, "LaunchCondition").replace("\r", "").splitlines()
check("NOT WIX_DOWNGRADE_DETECTED\tEine neuere Version von Kurswandler ist bereits installiert." in conditions,
      f"the older package refuses with \"Eine neuere Version von Kurswandler ist bereits installiert.\" ({conditions})")
check(f"Property(S): WIX_DOWNGRADE_DETECTED = {newer_product}" in log and "LaunchConditions. Return value 0" in log
      and "Action start" not in log.partition("LaunchConditions. Return value 0")[2],
      "the older package finds the newer one and stops at its launch condition, before any other action")
check_no_changes(upgraded, snapshot(), "the refused older version changes no file and no registry key")

print("== Uninstalling", flush=True)
code, _ = msiexec("/x", windows_path(newer_msi), "/qn", log="uninstall.log")
check(code == 0, f"msiexec /x ends with 0 (it ended with {code})")
after = snapshot()
check(path_entries(after[1]) == [OTHERS_PATH], f"after uninstalling, the user's PATH is {OTHERS_PATH} again "
                                               f"(it is {path_entries(after[1])})")
check_no_changes(empty, after, "after uninstalling, the prefix's files and registry are as before the install")

home = os.environ["HOME"]
menu_entries = [os.path.join(d, n) for d, _, ns in os.walk(home) for n in ns if n.endswith((".desktop", ".menu"))]
check(not menu_entries, f"nothing went into the Linux desktop's menu (found {menu_entries})")

if e2e_checks.failures and screenshot:
    for log in ("allusers.log", "install.log", "repair.log", "rebuild.log", "upgrade.log", "downgrade.log", "uninstall.log", "wine.log"):
        if os.path.exists(os.path.join(work, log)):
            shutil.copy(os.path.join(work, log), f"{screenshot}.{log}")
    print(f"  msiexec's logs: {screenshot}.*.log", flush=True)
sys.exit(report())
