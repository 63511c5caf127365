"""The Linux benchmark host, run as scripts/bench --arch linux runs it but with a few reads of
each card kind: it must finish cleanly and report every figure, each one making sense. How fast
anything is, is not judged here.

    bench_smoke.py IDMOD_BENCH_LINUX WORK_FOLDER
"""

from __future__ import annotations

import shutil
import subprocess
import sys
import unittest
from pathlib import Path
from typing import Dict, List, Tuple

SUMMARY = Path(__file__).resolve().parents[3] / "bench" / "summary.py"
BENCH = Path(sys.argv[1]) if len(sys.argv) > 1 else Path()
WORK = Path(sys.argv[2]) if len(sys.argv) > 2 else Path()
KINDS = ["resident", "foreign-old", "permit-hk", "foreign-new"]
READS, ENDURANCE, RELOADS, COLD = 3, 8, 5, 2


def parse(text: str) -> List[Tuple[str, Dict[str, str]]]:
    lines = []
    for line in text.splitlines():
        words = line.split()
        if words:
            lines.append((words[0], dict(w.split("=", 1) for w in words[1:] if "=" in w)))
    return lines


class BenchSmoke(unittest.TestCase):
    bench: subprocess.CompletedProcess
    lines: List[Tuple[str, Dict[str, str]]]

    @classmethod
    def setUpClass(cls) -> None:
        shutil.rmtree(WORK, ignore_errors=True)
        WORK.mkdir(parents=True)
        results = WORK / "results.txt"
        for _ in range(2):
            cls.bench = subprocess.run(
                [str(BENCH), "--warmup", "1", "--reads", str(READS), "--text-calls", "2000",
                 "--block-calls", "50", "--endurance", str(ENDURANCE), "--reloads", str(RELOADS),
                 "--cold-starts", str(COLD), "--folder", str(WORK / "library"),
                 "--results", str(results)],
                capture_output=True, text=True, timeout=140)
            # LeakSanitizer's own tracer can crash at exit on a loaded machine: that run found
            # nothing either way, so it is run once more; a leak it reports still fails.
            if "Tracer caught signal" not in cls.bench.stderr:
                break
        cls.lines = parse(results.read_text()) if results.exists() else []
        cls.results = results

    def all(self, section: str) -> List[Dict[str, str]]:
        return [figures for name, figures in self.lines if name == section]

    def one(self, section: str) -> Dict[str, str]:
        rows = self.all(section)
        self.assertEqual(1, len(rows), section)
        return rows[0]

    def test_host_finishes_with_every_read_and_check_sound(self) -> None:
        self.assertEqual(0, self.bench.returncode, self.bench.stderr[-2000:])
        self.assertIn("RDK_Read_Content:", self.bench.stdout)

    def test_every_kind_and_mode_is_timed_against_its_floor(self) -> None:
        rows = {(row["kind"], int(row["mode"])): row for row in self.all("read")}
        self.assertEqual({(kind, mode) for kind in KINDS for mode in (1, 3, 4)}, set(rows))
        for (kind, mode), row in rows.items():
            with self.subTest(kind=kind, mode=mode):
                self.assertEqual(READS, int(row["reads"]))
                self.assertEqual(0, int(row["failed"]))
                self.assertGreater(float(row["median"]), 0)
                self.assertGreaterEqual(float(row["p95"]), float(row["median"]))
                self.assertGreater(float(row["module"]), 0)
                # Modes 1 and 3 have a floor; mode 4 has none.
                self.assertEqual(0 if mode == 4 else READS, int(row["floors"]))
                if mode != 4:
                    self.assertGreater(float(row["floor"]), 0)
                    self.assertGreater(float(row["ratio"]), 0)
                    self.assertGreater(float(row["net"]), 0)
                    self.assertLess(float(row["net"]), float(row["ratio"]))

    def test_the_floor_draws_the_faces_the_read_draws(self) -> None:
        # Its texts, fonts, places, photo and JPEGs are the read's: a floor that did less would
        # make the ratio flatter the library.
        faces = self.one("faces")
        self.assertEqual(2 * len(KINDS), int(faces["compared"]))
        self.assertEqual(faces["compared"], faces["matched"])
        self.assertEqual(faces["compared"], faces["jpegs_matched"])
        self.assertEqual(len(KINDS), int(faces["photo_jpegs_matched"]))

    def test_accessors_deliver_on_every_call_into_heap_and_stack_buffers(self) -> None:
        rows = {(row["name"], row["buffer"]): row for row in self.all("accessor")}
        expected = {("GetPeopleNameU", "heap"): 2000, ("GetPeopleNameU", "stack"): 2000,
                    ("GetPeopleName", "heap"): 2000, ("GetPeopleName", "stack"): 2000,
                    ("GetBMPData", "heap"): 50, ("Getbase64JpgData", "heap"): 50}
        self.assertEqual(set(expected), set(rows))
        for key, calls in expected.items():
            with self.subTest(accessor=key):
                self.assertEqual(calls, int(rows[key]["calls"]))
                self.assertEqual(calls, int(rows[key]["delivered"]))
                self.assertGreater(float(rows[key]["rate"]), 0)

    def test_endurance_reads_right_and_leaves_no_descriptor_open(self) -> None:
        run = self.one("endurance")
        self.assertEqual("1", run["ran"])
        self.assertEqual(ENDURANCE, int(run["reads"]))
        self.assertEqual(0, int(run["failed"]))
        self.assertEqual(run["fd_before"], run["fd_after"])
        self.assertGreater(int(run["memory_before"]), 0)
        self.assertGreaterEqual(int(run["checks"]), 1)
        self.assertEqual(0, int(run["checks_failed"]))
        self.assertEqual("1", run["last_fields"])
        self.assertEqual("1", run["last_files"])

    def test_reload_cycles_and_cold_starts_are_reported(self) -> None:
        reloads = self.one("reloads")
        self.assertEqual(RELOADS, int(reloads["cycles"]))
        self.assertEqual(0, int(reloads["failed"]))
        self.assertEqual(reloads["fd_before"], reloads["fd_after"])
        self.assertGreater(float(reloads["median"]), 0)
        cold = self.one("cold")
        self.assertEqual(COLD, int(cold["processes"]))
        self.assertEqual(0, int(cold["failed"]))
        for figure in ("load", "first", "warm"):
            self.assertGreater(float(cold[figure]), 0, figure)

    def test_the_side_by_side_summary_carries_this_run_s_figures(self) -> None:
        summary = subprocess.run([sys.executable, str(SUMMARY), f"linux={self.results}"],
                                 capture_output=True, text=True, timeout=60, check=True).stdout
        cells = {line.split(" | ")[0].lstrip("| "): line.split(" | ")[1].rstrip(" |")
                 for line in summary.splitlines() if line.count(" | ") >= 1}
        rows = {(row["kind"], int(row["mode"])): row for row in self.all("read")}
        for mode in (1, 3):
            with self.subTest(mode=mode):
                medians = [float(rows[(kind, mode)]["median"]) for kind in KINDS]
                title = next(t for t in cells if t.startswith(f"mode {mode} median"))
                self.assertEqual(" / ".join(f"{m:.2f}" for m in medians), cells[title])
                ratios = [float(rows[(kind, mode)]["ratio"]) for kind in KINDS]
                verdict = "met" if max(ratios) <= 1.25 else "MISSED"
                self.assertTrue(cells[f"mode {mode} at most 1.25 times its floor"]
                                .startswith(verdict))
        cold = self.one("cold")
        self.assertIn(f"{float(cold['first']):.2f}",
                      cells["new process: load and open; first mode-1 read, ms (target 8)"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
