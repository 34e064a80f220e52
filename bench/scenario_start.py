"""What the timed scenarios of bench/ share at start-up: the demo service of a build (the
fake service serving demo/ on a free loopback port, with the times of its picture requests
noted as they come) and a fresh HOME for each launch of a program."""
import os
import subprocess
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class DemoService:
    """The build's fake service on the demo answers, started in `work` (its port file goes
    there as NAME.port); each `flood` prefix is answered without end. `base` is its URL."""

    def __init__(self, build, work, name="service", flood=()):
        port_file = os.path.join(work, name + ".port")
        args = [os.path.join(build, "tests", "support", "vyro_fakeservice"), "--root",
                os.path.join(ROOT, "demo"), "--port-file", port_file]
        for prefix in flood:
            args += ["--flood", prefix]
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, text=True, bufsize=1)
        self._lock = threading.Lock()
        self._pictures = []
        threading.Thread(target=self._read_log, daemon=True).start()
        deadline = time.monotonic() + 10
        while not os.path.exists(port_file) and time.monotonic() < deadline:
            time.sleep(0.02)
        try:
            self.base = "http://127.0.0.1:" + open(port_file).read().strip()
        except OSError:
            self.stop()
            raise

    def _read_log(self):
        for line in self.process.stdout:
            if "/poster/" in line:
                with self._lock:
                    self._pictures.append(time.monotonic())

    def picture_times(self):
        """The monotonic times of the picture requests so far."""
        with self._lock:
            return list(self._pictures)

    def forget_pictures(self):
        with self._lock:
            self._pictures.clear()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def fresh_home_environment(home, **extra):
    """os.environ with HOME, XDG_RUNTIME_DIR (private) and the other XDG folders in `home`,
    which is made; `extra` is added."""
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    return dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home + "/runtime",
                XDG_CACHE_HOME=home + "/.cache", XDG_CONFIG_HOME=home + "/.config",
                XDG_STATE_HOME=home + "/.local/state", XDG_DATA_HOME=home + "/.local/share",
                **extra)
