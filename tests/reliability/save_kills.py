#!/usr/bin/env python3
"""Kills the game at every rename and fsync of a save, and fills its disk at every write of one,
then starts it again on the same data folder and checks that nothing was lost.

The faults come from the save layer's own hook (LOGHAUL_FAULT, platform/storage/SaveFault.h): it
counts the saves' steps exactly, needs neither root nor ptrace, and kills with SIGKILL, so nothing
after the kill point runs. See docs/reliability.md.

For each case (a way to play, on a prepared data folder) the script first kills at rename 1, 2, ...
until a run ends by itself: that gives the number of saves R and, from the temporary file each kill
leaves behind, every save's new content in order. The runs are deterministic (fixed step, --seed 1),
so the folder after k completed saves is known: the prepared one with the first k contents put in.
Then every point (rename 1..R, fsync 1..2R, disk full from write 1..R) is checked:

  whole      every save file on disk parses (loghaul-save dump; settings.json as JSON)
  kept       each file holds the content of its last completed save, byte for byte
  paid       gold equals the prepared gold plus the bonus of each level newly won: stored as
             cleared in GameData.dat, or named by the win marker in settings.json ("winNotSaved":
             paid, its clear finished at the next start); only levels the whole run wins
             (more: the payout was kept without the clear, so a replay pays the level twice;
             less: the payout was lost)
  pose       the stored freeride pose with its fuel and condition is whole: the one before the
             run or the one it saved
  ran        a full disk does not end the run differently from the reference run
  restart    a second start on the folder reads it back (no file set aside as damaged, no save
             "not loaded"), shows the stored level states with a marked win cleared and the
             gold paid once, sweeps the temporary files
  finished   ...and leaves that saved: the marked win's clear in GameData.dat, the marker gone,
             the gold unchanged
  spawn      ...and puts the freeride truck on the ground, where it stays (scenario `expect height`)
"""

import argparse
import concurrent.futures as futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SAVES = ("GameData.dat", "playerDatav0_2.dat", "settings.json")
# The recorded runs (docs/replays.md) are written the same crash-safe way, in a folder of their own.
REPLAYS = "replays"


def saved_files(folder):
    """The saves and the recorded runs in a data folder, by their names inside it."""
    names = [name for name in SAVES if (folder / name).exists()]
    if (folder / REPLAYS).is_dir():
        names += sorted(f"{REPLAYS}/{p.name}" for p in (folder / REPLAYS).iterdir() if ".tmp-" not in p.name)
    return names


def temporary_files(folder):
    found = [p for p in folder.iterdir() if ".tmp-" in p.name]
    if (folder / REPLAYS).is_dir():
        found += [p for p in (folder / REPLAYS).iterdir() if ".tmp-" in p.name]
    return found
POSE_KEYS = ("HasFreeRidePos", "playerPosX", "playerPosY", "playerPosZ", "playerRotX", "playerRotY",
             "playerRotZ", "fuel", "durability")
WIN_MARKER = "winNotSaved"
LEVEL_STATES = {0: "Close", 1: "Open", 2: "Clear"}
KILLED = -9
RUN_TIMEOUT = 600

# The first run of a freeride case: into freeride, to another place, and quit (which stores the pose).
FREERIDE_PLAY = """frames 2
press OpenLevelsMenu
press StartFreeride
press CloseTutorial until state Play
wait 1
teleport {place}
wait 3
quit
"""


class Game:
    def __init__(self, binary, save_tool, work):
        self.binary = binary
        self.save_tool = save_tool
        self.work = work

    def run(self, folder, args, fault=None):
        env = dict(os.environ)
        env.pop("LOGHAUL_FAULT", None)
        if fault:
            env["LOGHAUL_FAULT"] = fault
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        p = subprocess.run([self.binary, "--headless", "--seed", "1", "--data-dir", str(folder)] + args,
                           env=env, capture_output=True, text=True, timeout=RUN_TIMEOUT)
        return p.returncode, p.stdout, p.stderr

    def dump(self, path):
        p = subprocess.run([self.save_tool, "dump", str(path)], capture_output=True, text=True)
        if p.returncode != 0:
            return None, p.stderr.strip()
        return json.loads(p.stdout), ""


class Case:
    """A way to play: the arguments of the first run and the folder it starts on."""

    def __init__(self, name, args, prepared=None):
        self.name = name
        self.args = args
        self.prepared = prepared  # a folder, or None for a first start
        self.reference_rc = None
        self.versions = []  # (file name, bytes) of save 1, 2, ...

    def files_after(self, completed):
        files = {}
        if self.prepared:
            for name in saved_files(self.prepared):
                files[name] = (self.prepared / name).read_bytes()
        for name, data in self.versions[:completed]:
            files[name] = data
        return files


def settings_values(data):
    root = json.loads(data)
    if not isinstance(root, dict) or root.get("format") != "loghaul-settings":
        raise ValueError("not a settings file")
    values = {}
    for key, entry in root["values"].items():
        (values[key],) = entry.values()
    return values


def game_state(files, game):
    """Level states, bonuses, gold, the win marker and the pose, as the files hold them (None for
    missing)."""
    state = {"levels": None, "gold": 0, "pose": None, "marker": None}
    if "GameData.dat" in files:
        with tempfile.NamedTemporaryFile(dir=game.work, suffix=".dat") as tmp:
            tmp.write(files["GameData.dat"])
            tmp.flush()
            dumped, _ = game.dump(tmp.name)
        if dumped:
            state["levels"] = [(l["state"]["value__"], l["bonus"]) for l in dumped["levelSettings"]]
    if "settings.json" in files:
        values = settings_values(files["settings.json"])
        state["gold"] = values.get("gold", 0)
        state["marker"] = values.get(WIN_MARKER)
        pose = tuple(values.get(k) for k in POSE_KEYS)
        state["pose"] = pose if any(v is not None for v in pose) else None
    return state


def show(pose):
    if pose is None:
        return "none"
    return "(" + " ".join("-" if v is None else f"{v:.1f}" for v in pose[1:]) + ")"


def cleared(levels):
    return {i for i, (s, _) in enumerate(levels or []) if s == 2}


def won(state):
    """The levels the folder holds as won: cleared, or paid with the clear owed (the win marker)."""
    marker = state["marker"]
    return cleared(state["levels"]) | ({marker} if marker is not None else set())


def after_restart(state):
    """The level states a start on the folder shows: the marked win cleared, the next level open."""
    levels = list(state["levels"] or [])
    marker = state["marker"]
    if levels and marker is not None and 0 <= marker < len(levels):
        levels[marker] = (2, levels[marker][1])
        if marker + 1 < len(levels) and levels[marker + 1][0] == 0:
            levels[marker + 1] = (1, levels[marker + 1][1])
    return levels


def restart_scenario(state):
    lines = ["frames 2"]
    for i, (s, _) in enumerate(after_restart(state)):
        lines.append(f"expect level {i + 1} {LEVEL_STATES[s]}")
    lines.append(f"expect gold {state['gold']}")
    # Tolerated when they fail: the steering choice shows only on an installation's first run.
    navigation_from = len(lines) + 1
    lines += ["press OpenLevelsMenu", "press StartFreeride", "press ControlsDriveWheel",
              "press CloseTutorial until state Play"]
    navigation_to = len(lines)
    lines += ["expect state Play", "expect mode FREERIDE"]
    pose = state["pose"]
    if pose and all(v is not None for v in pose[:7]):
        lines.append(f"expect distance {pose[1]} {pose[2]} {pose[3]} < 3")
    # On the ground, then still on it: a truck put under the terrain falls through it.
    lines += ["wait 1", "expect height >= -1", "expect height <= 2", "wait 3", "print position",
              "expect height >= -1", "expect height <= 2", "quit"]
    return "\n".join(lines) + "\n", range(navigation_from, navigation_to + 1)


def check_point(game, case, kind, n, keep):
    """Runs one fault point; returns the list of (check, detail) that failed, and whether the
    folder held a paid win whose clear the next start had to finish."""
    folder = game.work / f"{case.name}-{kind}-{n}"
    shutil.rmtree(folder, ignore_errors=True)
    if case.prepared:
        shutil.copytree(case.prepared, folder)
    else:
        folder.mkdir(parents=True)
    fault = {"rename": "kill-at-rename", "fsync": "kill-at-fsync", "full": "disk-full-at-write"}[kind]
    rc, out, err = game.run(folder, case.args, f"{fault}:{n}")
    faults = []
    if kind == "full":
        completed = n - 1
        if rc != case.reference_rc:
            faults.append(("ran", f"exit status {rc}, the reference run's {case.reference_rc}"))
    else:
        completed = n - 1 if kind == "rename" else n // 2
        if rc != KILLED:
            faults.append(("killed", f"not killed (exit status {rc})"))

    on_disk = {name: (folder / name).read_bytes() for name in saved_files(folder)}
    for name, data in on_disk.items():
        if name.startswith(REPLAYS + "/"):
            continue  # the game reads them only when asked to play one
        if name == "settings.json":
            try:
                settings_values(data)
            except (ValueError, KeyError, AttributeError) as e:
                faults.append(("whole", f"{name}: {e}"))
        else:
            _, why = game.dump(folder / name)
            if why:
                faults.append(("whole", why))
    expected = case.files_after(completed)
    for name in sorted(set(expected) | set(on_disk)):
        if expected.get(name) != on_disk.get(name):
            what = "missing" if name not in on_disk else "not the last completed save"
            faults.append(("kept", f"{name} {what} (after {completed} completed saves)"))

    unfinished = False
    if not any(f[0] == "whole" for f in faults):
        before = game_state(case.files_after(0), game)
        now = game_state(on_disk, game)
        final = game_state(case.files_after(len(case.versions)), game)
        new = won(now) - won(before)
        levels = now["levels"] or final["levels"] or []
        if now["marker"] is not None and not 0 <= now["marker"] < len(levels):
            faults.append(("paid", f"the win marker names level index {now['marker']}, not in the career"))
        new &= set(range(len(levels)))
        owed = before["gold"] + sum(levels[i][1] for i in new)
        marked = f" (level {now['marker'] + 1} marked won)" if now["marker"] is not None else ""
        if now["gold"] > owed:
            faults.append(("paid", f"gold {now['gold']} with levels {sorted(i + 1 for i in new)} newly "
                                   f"won{marked}, {owed} owed: the payout is kept without the clear"))
        elif now["gold"] < owed:
            faults.append(("paid", f"gold {now['gold']} with levels {sorted(i + 1 for i in new)} newly "
                                   f"won{marked}, {owed} owed: a payout is lost"))
        if new - won(final):
            faults.append(("paid", f"levels {sorted(i + 1 for i in new - won(final))} stored as won, "
                                   f"which the run does not win"))
        if now["pose"] not in (before["pose"], final["pose"]):
            faults.append(("pose", f"stored pose {show(now['pose'])} is neither the earlier "
                                   f"{show(before['pose'])} nor the saved {show(final['pose'])}"))
        unfinished = now["marker"] is not None and now["marker"] not in cleared(now["levels"])
        faults += check_restart(game, folder, now)

    if not faults and not keep:
        shutil.rmtree(folder, ignore_errors=True)
        folder.with_suffix(".scn").unlink(missing_ok=True)
    return faults, unfinished


def check_restart(game, folder, state):
    """Starts the game again on the folder: what it shows, and what it leaves saved."""
    faults = []
    script, navigation = restart_scenario(state)
    scn = folder.with_suffix(".scn")
    scn.write_text(script)
    rc, out, err = game.run(folder, ["--scenario", str(scn)])
    for line in out.splitlines():
        m = re.match(r".*\.scn:(\d+): (expected .*)", line)
        if m and int(m.group(1)) not in navigation:
            faults.append(("spawn" if "height" in m.group(2) else "restart", m.group(2)))
    if rc not in (0, 1) or not re.search(r"\d+ passed, \d+ failed", out):
        faults.append(("restart", f"the second start ended with exit status {rc}"))
    for pattern in ("not loaded", "unreadable", "damaged"):
        for line in err.splitlines():
            if pattern in line and "No such file" not in line:
                faults.append(("restart", line.strip()))
    left = sorted(p.name for p in temporary_files(folder))
    if left:
        faults.append(("restart", f"temporary files not swept: {left}"))
    for name in SAVES:
        if name != "settings.json" and (folder / name).exists():
            _, why = game.dump(folder / name)
            if why:
                faults.append(("restart", f"after the second start: {why}"))
    if any(f[0] == "restart" and f[1].startswith("after the second start") for f in faults):
        return faults
    # The start finishes a marked win: its clear is written, the marker removed, nothing paid again.
    saved = game_state({n: (folder / n).read_bytes() for n in SAVES if (folder / n).exists()}, game)
    if saved["marker"] is not None:
        faults.append(("finished", f"after the second start the win marker of level {saved['marker'] + 1} "
                                   f"is still stored"))
    if saved["gold"] != state["gold"]:
        faults.append(("finished", f"after the second start the stored gold is {saved['gold']}, "
                                   f"{state['gold']} before it"))
    expected = [s for s, _ in after_restart(state)]
    stored = [s for s, _ in saved["levels"] or []]
    if expected and stored != expected:
        faults.append(("finished", "after the second start GameData.dat holds levels " +
                       " ".join(LEVEL_STATES[s] for s in stored) + ", not " +
                       " ".join(LEVEL_STATES[s] for s in expected)))
    return faults


def learn_saves(game, case, jobs, pool):
    """Kills at rename 1, 2, ... until a run ends by itself; keeps each save's content."""
    folder = game.work / f"{case.name}-reference"
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(case.prepared, folder) if case.prepared else folder.mkdir(parents=True)
    case.reference_rc, _, _ = game.run(folder, case.args)
    shutil.rmtree(folder)

    def kill_at(n):
        f = game.work / f"{case.name}-learn-{n}"
        shutil.rmtree(f, ignore_errors=True)
        shutil.copytree(case.prepared, f) if case.prepared else f.mkdir(parents=True)
        rc, _, _ = game.run(f, case.args, f"kill-at-rename:{n}")
        temps = temporary_files(f)
        result = None
        if rc == KILLED and len(temps) == 1:
            inside = temps[0].parent.relative_to(f)
            name = temps[0].name.split(".tmp-")[0]
            result = (name if inside == Path(".") else f"{inside}/{name}", temps[0].read_bytes())
        shutil.rmtree(f)
        return rc, result

    n = 1
    while True:
        wave = list(pool.map(kill_at, range(n, n + jobs)))
        for rc, version in wave:
            if rc != KILLED:
                return
            if version is None:
                raise SystemExit(f"{case.name}: a kill at rename {n} left no single temporary file")
            case.versions.append(version)
            n += 1


def prepare(game, name, base, args):
    folder = game.work / f"prepared-{name}"
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(base, folder) if base else folder.mkdir(parents=True)
    rc, out, err = game.run(folder, args)
    if rc != 0:
        raise SystemExit(f"preparing {name}: exit status {rc}\n{out[-2000:]}\n{err[-2000:]}")
    return folder


def freeride_args(game, place, name):
    scn = game.work / f"{name}.scn"
    scn.write_text(FREERIDE_PLAY.format(place=place))
    return ["--scenario", str(scn)]


def cases_for(game, full, level_count):
    level1 = prepare(game, "level-1", None, ["--autopilot", "--level", "1"])
    first = Case("freeride-first", freeride_args(game, "spawn 2", "freeride-first"), level1)
    posed = prepare(game, "freeride", level1, first.args)
    cases = [Case("career-1", ["--autopilot", "--level", "1"]), first,
             Case("freeride-again", freeride_args(game, "checkpoint 6", "freeride-again"), posed)]
    if full:
        chain = level1
        for k in range(2, level_count + 1):
            cases.append(Case(f"career-{k}", ["--autopilot", "--level", str(k)], chain))
            if k < level_count:
                chain = prepare(game, f"level-{k}", chain, ["--autopilot", "--level", str(k)])
    return cases


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True, help="build/bin/loghaul")
    ap.add_argument("--save-tool", required=True, help="build/bin/loghaul-save")
    ap.add_argument("--work", required=True, help="a scratch folder (emptied first)")
    ap.add_argument("--full", action="store_true",
                    help="every level and every point (default: the short form run in CI)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--keep", action="store_true", help="keep the data folders of passing points too")
    ap.add_argument("--expect-fault", action="append", default=[], metavar="CHECK",
                    help="a check known to fail on this build: its failures do not fail the run, "
                         "and its passing everywhere does (so the mark is taken away once fixed)")
    a = ap.parse_args()

    work = Path(a.work).resolve()
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    game = Game(str(Path(a.game).resolve()), str(Path(a.save_tool).resolve()), work)
    root = Path(__file__).resolve().parents[2]
    level_count = len(json.loads((root / "content/data/levels.json").read_text())["levels"])
    started = time.monotonic()

    with futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        cases = cases_for(game, a.full, level_count)
        points = []
        for case in cases:
            learn_saves(game, case, a.jobs, pool)
            r = len(case.versions)
            kinds = [("rename", range(1, r + 1)), ("fsync", range(1, 2 * r + 1)), ("full", range(1, r + 1))]
            if not a.full and case.name != "career-1":
                kinds = kinds[:1]
            for kind, ns in kinds:
                points += [(case, kind, n) for n in ns]
            print(f"{case.name}: {r} saves per run ({' '.join(case.args)})", flush=True)
        jobs = {pool.submit(check_point, game, c, k, n, a.keep): (c, k, n) for c, k, n in points}
        results = {}
        unfinished = 0
        for job in futures.as_completed(jobs):
            results[jobs[job]], pending = job.result()
            unfinished += pending

    failed_checks = {}
    for (case, kind, n), faults in sorted(results.items(), key=lambda r: (r[0][0].name, r[0][1], r[0][2])):
        for check, detail in faults:
            failed_checks.setdefault(check, 0)
            failed_checks[check] += 1
        if faults:
            print(f"FAIL {case.name} {kind} {n}: " + "; ".join(f"[{c}] {d}" for c, d in faults))
    failing = [p for p, f in results.items() if f]
    lost = [p for p, f in results.items() if any(c in ("kept", "paid", "pose", "finished") for c, _ in f)]
    print(f"\n{len(results)} fault points ({sum(1 for p in results if p[1] != 'full')} kills, "
          f"{sum(1 for p in results if p[1] == 'full')} full disks), {len(failing)} failed, "
          f"{len(lost)} with progress lost or torn; {time.monotonic() - started:.0f} s")
    print(f"  {unfinished} point(s) left a paid win with its clear owed to the next start")
    for check, count in sorted(failed_checks.items()):
        print(f"  [{check}] failed at {count} point(s)")

    unexpected = set(failed_checks) - set(a.expect_fault)
    gone = set(a.expect_fault) - set(failed_checks)
    for check in sorted(gone):
        print(f"[{check}] was expected to fail and passed everywhere: take away --expect-fault {check}")
    if unexpected:
        print("FAILED: " + ", ".join(sorted(unexpected)))
    return 1 if unexpected or gone else 0


if __name__ == "__main__":
    sys.exit(main())
