"""The tally every end-to-end driver keeps, and running a helper program: nothing here
needs the accessibility bus, so the Wine driver, which has none, shares it too."""
import subprocess

failures = []
passes = 0


def check(condition, what):
    global passes
    if condition:
        passes += 1
    else:
        failures.append(what)
        print("FAIL:", what, flush=True)


def report():
    """Prints the tally and gives the driver's exit code."""
    print(f"{passes} passed, {len(failures)} failed", flush=True)
    return 1 if failures else 0


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout
