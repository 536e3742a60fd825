"""What every end-to-end session shares (x11_session, wayland_session, wine_session): the
processes it starts, each with its log, which all end when the session ends, however the
driver ends; waiting for a state while they still run; skipping without a tool; and a
locale generated for a test alone (`python3 e2e_session.py locale DIR [NAME]`, for shell
scripts: de_DE unless NAME says otherwise)."""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time

SKIPPED = 77  # ctest counts this exit code as skipped (cmake/SkippableTests.cmake)
_PR_SET_PDEATHSIG = 1


def require_tool(program, package):
    """Ends the driver as skipped, saying which Debian package has PROGRAM, without it."""
    if shutil.which(program) is None:
        print(f"SKIPPED: {program} is not installed (Debian package {package})", flush=True)
        sys.exit(SKIPPED)


def end_with_parent():
    """Has the kernel send this process SIGTERM when the one that started it ends."""
    # Should the driver itself be killed, its session's processes are sent SIGTERM by the
    # kernel rather than left running on a display of their own.
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def generate_locale(directory, name="de_DE"):
    """NAME.UTF-8 generated under DIRECTORY as glibc has it, for this test alone (LOCPATH=
    DIRECTORY), outside the system's locales; the path of its folder, None if not made."""
    os.makedirs(directory, exist_ok=True)
    target = os.path.join(directory, f"{name}.UTF-8")
    # localedef warns about some locales' sources (exit code 1) and still writes them.
    subprocess.run(["localedef", "-c", "-i", name, "-f", "UTF-8", target], capture_output=True)
    return target if os.path.exists(os.path.join(target, "LC_NUMERIC")) else None


def wait_for(find, what, timeout=20.0, running=()):
    """What `find` gives once it gives something; fails after `timeout` seconds, or as soon
    as one of the `running` processes ((process, name) pairs) has ended."""
    deadline = time.monotonic() + timeout
    while True:
        for process, name in running:
            if process.poll() is not None:
                raise SystemExit(f"FAIL: {name} ended with exit code {process.returncode} while waiting for {what}")
        found = find()
        if found:
            return found
        if time.monotonic() >= deadline:
            raise SystemExit(f"FAIL: timed out waiting for {what}")
        time.sleep(0.05)


class Session:
    """A context manager: `with SomeSession(work) as session:` starts it and makes it
    ready, its `start` starts processes in it, and leaving the block ends them all, the
    last started first, then whatever the session itself had started."""

    def __init__(self, work):
        self.work = work
        self._processes = []

    def start(self, command, log=None, env=None, **options):
        """Starts a process in the session; its output goes to WORK/LOG, or where `options`
        or the driver's own output say when no log is named."""
        if log:
            with open(os.path.join(self.work, log), "ab") as output:
                process = subprocess.Popen(command, env=env, stdout=output, stderr=subprocess.STDOUT,
                                           preexec_fn=end_with_parent, **options)
        else:
            process = subprocess.Popen(command, env=env, preexec_fn=end_with_parent, **options)
        self._processes.append(process)
        return process

    @staticmethod
    def alive(process, what):
        """True while the process runs; a failure once it has ended."""
        if process.poll() is not None:
            raise SystemExit(f"FAIL: {what} ended early with exit code {process.returncode}")
        return True

    @staticmethod
    def stop(process, timeout=5):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def __enter__(self):
        # A stop from outside (the test's time limit) still runs the teardown.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAIL: stopped from outside"))
        try:
            self.begin()
        except BaseException:
            self.end()
            raise
        return self

    def __exit__(self, *_):
        self.end()

    def begin(self):
        """The session's own start and readiness, in a subclass."""

    def end(self):
        while self._processes:
            self.stop(self._processes.pop())


if __name__ == "__main__":
    if len(sys.argv) in (3, 4) and sys.argv[1] == "locale":
        if not generate_locale(*sys.argv[2:]):
            sys.exit(f"FAIL: localedef made no {(sys.argv[3:] or ['de_DE'])[0]}.UTF-8")
    else:
        sys.exit("usage: e2e_session.py locale DIR [NAME]")
