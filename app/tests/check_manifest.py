"""Checks the application manifest read back from the executable: made for Windows 10
and 11, run with the user's own rights, per-monitor DPI awareness (v2, with the older
per-monitor setting for Windows before 1607), long paths, and nothing that changes how
text is read."""
import sys
import xml.etree.ElementTree as ElementTree

from e2e_checks import check, report

ASM1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SETTINGS_2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"

try:
    root = ElementTree.parse(sys.argv[1]).getroot()
except ElementTree.ParseError as error:
    sys.exit(f"FAIL: the manifest is no well-formed XML: {error}")
check(root.tag == f"{ASM1}assembly" and root.get("manifestVersion") == "1.0", "the manifest's root is an assembly, version 1.0")

levels = [(level.get("level"), level.get("uiAccess")) for level in root.iter(f"{ASM3}requestedExecutionLevel")]
check(levels == [("asInvoker", "false")], f"one execution level, asInvoker without uiAccess (it has {levels})")

systems = [system.get("Id") for system in root.iter(f"{COMPATIBILITY}supportedOS")]
check(systems == [WINDOWS_10_AND_11], f"supported systems: Windows 10 and 11 alone (it has {systems})")

aware = [element.text for element in root.iter(f"{SETTINGS_2005}dpiAware")]
awareness = [element.text for element in root.iter(f"{SETTINGS_2016}dpiAwareness")]
check(aware == ["true/pm"], f"dpiAware is true/pm (it is {aware})")
check(awareness == ["PerMonitorV2"], f"dpiAwareness is PerMonitorV2 (it is {awareness})")
check(not list(root.iter(f"{SETTINGS_2019}activeCodePage")), "no active code page that changes how text is read")
long_paths = [element.text for element in root.iter(f"{SETTINGS_2016}longPathAware")]
check(long_paths == ["true"], f"longPathAware is true: paths beyond 260 characters where Windows allows them (it is {long_paths})")

sys.exit(report())
