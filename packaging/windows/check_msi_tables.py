"""Reads the installer's tables with msiinfo and checks the rules of Windows Installer's
validation (its tool runs on Windows only) as they are documented: ICE38, ICE43, ICE57,
ICE64 and ICE91; and that the programs are versioned files, that every version upgrades
(the same one too), and that the program's folder goes onto the user's PATH and off again.
Usage: check_msi_tables.py KURSWANDLER.msi ZIP_FOLDER"""
import os
import re
import subprocess
import sys

import e2e_checks
from e2e_checks import report
from msi_tool import program_version

msi, staging = sys.argv[1:3]


def check(condition, what):
    """As e2e_checks.check, and a passed rule is shown too: the output is the record."""
    e2e_checks.check(condition, what)
    if condition:
        print("passed:", what, flush=True)

# The folders of the user's profile (ICE38, ICE64), and of those the ones that are the
# user's whatever ALLUSERS says (ICE91).
PROFILE = {"AppDataFolder", "DesktopFolder", "FavoritesFolder", "LocalAppDataFolder", "MyPicturesFolder",
           "NetHoodFolder", "PersonalFolder", "PrintHoodFolder", "ProgramMenuFolder", "RecentFolder",
           "SendToFolder", "StartMenuFolder", "StartupFolder", "TemplateFolder"}
USER_ONLY = {"AppDataFolder", "FavoritesFolder", "LocalAppDataFolder", "MyPicturesFolder", "NetHoodFolder",
             "PersonalFolder", "PrintHoodFolder", "RecentFolder", "SendToFolder"}
HKCU, HKMU = 1, -1  # the Registry table's roots; -1 is HKCU or HKLM by ALLUSERS
REGISTRY_KEY_PATH, UPGRADE_MAX_INCLUSIVE, UPGRADE_MIN_INCLUSIVE, UPGRADE_ONLY_DETECT = 4, 512, 256, 2


def table(name):
    tables = subprocess.run(["msiinfo", "tables", msi], check=True, capture_output=True, text=True).stdout.split()
    if name not in tables:
        return []
    lines = subprocess.run(["msiinfo", "export", msi, name], check=True, capture_output=True,
                           text=True).stdout.replace("\r", "").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


directories = {row["Directory"]: row["Directory_Parent"] for row in table("Directory")}
components = {row["Component"]: row for row in table("Component")}
registry = {row["Registry"]: row for row in table("Registry")}
properties = {row["Property"]: row["Value"] for row in table("Property")}
files, shortcuts = table("File"), table("Shortcut")
features = {row["Feature"] for row in table("Feature")}


def ancestors(directory):
    """The folder and the ones it lies in, inner first."""
    chain = []
    while directory and directory not in chain:
        chain.append(directory)
        directory = directories.get(directory)
    return chain


def in_profile(directory):
    return bool(PROFILE & set(ancestors(directory)))


def keyed_by_hkcu(name):
    """Whether a component's key path is a value of its own under HKCU (HKMU counts, as the
    rules say)."""
    component = components[name]
    key = registry.get(component["KeyPath"])
    return (int(component["Attributes"]) & REGISTRY_KEY_PATH and key is not None
            and key["Component_"] == name and int(key["Root"]) in (HKCU, HKMU))


# ICE38: every component in the profile has a value under HKCU as its key path.
profiled = sorted(name for name, row in components.items() if in_profile(row["Directory_"]))
wrong = [name for name in profiled if not keyed_by_hkcu(name)]
check(profiled and not wrong, f"ICE38: the {len(profiled)} components in the user's profile each have a value "
                              f"of their own under HKCU as key path (not so: {wrong})")

# ICE43: so has every component with a shortcut that is not advertised (whose target is
# no feature).
plain = sorted({row["Component_"] for row in shortcuts if row["Target"] not in features})
wrong = [name for name in plain if not keyed_by_hkcu(name)]
check(plain and not wrong, f"ICE43: the components with plain shortcuts ({plain}) have a value under HKCU as key path "
                           f"(not so: {wrong})")


# ICE57: no component mixes what is the user's with what is the machine's. Without
# ALLUSERS, the folders that follow it are the user's.
def scope_of_folder(directory):
    chain = set(ancestors(directory))
    if chain & USER_ONLY or (chain & PROFILE and "ALLUSERS" not in properties):
        return "user"
    return "either" if chain & PROFILE else "machine"


def scope_of_root(root):
    return {HKCU: "user", HKMU: "either"}.get(int(root), "machine")


scopes = {name: set() for name in components}
for row in registry.values():
    scopes[row["Component_"]].add(scope_of_root(row["Root"]))
for row in files:
    scopes[row["Component_"]].add(scope_of_folder(components[row["Component_"]]["Directory_"]))
for row in shortcuts:
    if row["Target"] not in features:
        scopes[row["Component_"]].add(scope_of_folder(row["Directory_"]))
for name, row in components.items():
    if not row["KeyPath"]:  # the folder itself is the key path
        scopes[name].add(scope_of_folder(row["Directory_"]))
mixed = {name: sorted(found) for name, found in scopes.items() if {"user", "machine"} <= found or
         ("either" in found and len(found) > 1)}
check(not mixed, f"ICE57: no component holds both the user's and the machine's data (mixed: {mixed})")

# ICE64: every folder of the package in the profile is removed on uninstall.
removed = {row["DirProperty"] for row in table("RemoveFile") if not row["FileName"] and int(row["InstallMode"]) & 2}
made = sorted(name for name in directories if name not in PROFILE and in_profile(name))
wrong = [name for name in made if name not in removed]
check(made and not wrong, f"ICE64: the {len(made)} folders the package makes in the profile are removed on uninstall "
                          f"(not so: {wrong})")

# ICE91: a file in a folder that is the user's whatever ALLUSERS says stays that user's even
# in an install for all users; its warning does not apply to a package that cannot be
# installed for all users: no ALLUSERS, and a launch condition that refuses it.
user_only = [row["File"] for row in files if set(ancestors(components[row["Component_"]]["Directory_"])) & USER_ONLY]
user_only += [row["Shortcut"] for row in shortcuts if set(ancestors(row["Directory_"])) & USER_ONLY]
conditions = [row["Condition"] for row in table("LaunchCondition")]
per_user_only = "ALLUSERS" not in properties and "NOT ALLUSERS" in conditions
check(not user_only or per_user_only,
      f"ICE91: the {len(user_only)} files in folders that are the user's alone belong to a package that installs for "
      f"one user only (no ALLUSERS property, launch condition NOT ALLUSERS: {per_user_only})")

# Versioned files: Windows replaces a file with a version by a newer one, an unversioned
# one only when nobody changed it since; the File table gives each program's own version.
programs = {row["FileName"].split("|")[-1]: row for row in files if row["FileName"].lower().endswith(".exe")}
expected = sorted(name for name in os.listdir(staging) if name.endswith(".exe"))
check(sorted(programs) == expected, f"the File table holds the programs {expected} (it holds {sorted(programs)})")
for name, row in sorted(programs.items()):
    version, language = program_version(os.path.join(staging, name))
    check((row["Version"], row["Language"]) == (version, language),
          f"{name} is a versioned file: version {version}, language {language} "
          f"(the File table has {row['Version']!r}, {row['Language']!r})")

# Versions: Windows Installer compares three parts, so the fourth is 0; the upgrade takes
# in the installed version itself (a rebuild of it has another product code); only a newer
# one counts as a downgrade.
version = properties.get("ProductVersion", "")
check(re.fullmatch(r"\d+\.\d+\.\d+\.0", version) is not None, f"the product version {version} ends in .0")
upgrades = {row["ActionProperty"]: row for row in table("Upgrade")}
up, down = upgrades.get("WIX_UPGRADE_DETECTED", {}), upgrades.get("WIX_DOWNGRADE_DETECTED", {})
check(up.get("VersionMax") == version and int(up.get("Attributes", 0)) & UPGRADE_MAX_INCLUSIVE
      and not int(up.get("Attributes", 0)) & UPGRADE_ONLY_DETECT,
      f"the upgrade removes every installed version up to {version}, itself included ({up})")
check(down.get("VersionMin") == version and int(down.get("Attributes", 0)) & UPGRADE_ONLY_DETECT
      and not int(down.get("Attributes", 0)) & UPGRADE_MIN_INCLUSIVE,
      f"only a version above {version} stops the install as a downgrade ({down})")

# PATH: the program's folder at the end of the user's (no "*": not the system's), and that
# part taken away on uninstall ("-").
environment = [(row["Name"], row["Value"], row["Component_"]) for row in table("Environment")]
check(environment == [("=-PATH", "[~];[INSTALLDIR]", "Program")],
      f"the program's folder goes at the end of the user's PATH and off again on uninstall ({environment})")
actions = {row["Action"] for row in table("InstallExecuteSequence")}
check({"WriteEnvironmentStrings", "RemoveEnvironmentStrings"} <= actions,
      "the install writes the environment and the uninstall removes it")

print(f"  {len(components)} components, {len(files)} files, {len(shortcuts)} shortcut(s), "
      f"{len(made)} folders in the profile; {len(user_only)} files in folders that are the user's alone", flush=True)
sys.exit(report())
