#!/usr/bin/env python3
"""The state at the step limit through the binary: `kviro test --json`, `kviro run --save` and a
traced `kviro run --trace /dev/null --save` (which runs every step) must leave the same A and
cells for every program and limit. Random small programs, random inputs and limits; prints
each disagreement and a count at the end.

    bench/limit_state_check.py build/default/kviro [PROGRAMS] [SEED]
"""
import json
import os
import random
import subprocess
import sys
import tempfile

CELLS = 100


def random_program(rng):
    """A, P and 100 cells: instructions on the first and last cells, small values."""
    def word():
        if rng.randrange(4) == 0:
            return rng.randint(-3, 3)
        at = rng.randint(94, 99) if rng.randrange(4) == 0 else rng.randint(0, 11)
        return rng.randrange(13) * 100 + at

    cells = [0] * CELLS
    for c in list(range(12)) + list(range(94, 100)):
        cells[c] = word()
    a = rng.randint(-3, 3)
    p = rng.randint(94, 99) if rng.randrange(4) == 0 else rng.randint(0, 11)
    return a, p, cells


def program_text(a, p, cells):
    lines = ["KVIRO DECIMAL", f"{a} {p}"] + [f"{i} {v}" for i, v in enumerate(cells)]
    return "\r\n".join(lines) + "\r\n"


def saved_state(path):
    with open(path, encoding="ascii", newline="") as f:
        lines = f.read().split("\r\n")
    a, p = (int(x) for x in lines[1].split())
    cells = [int(line.split()[1]) for line in lines[2:2 + CELLS]]
    return a, p, cells


def main():
    kviro = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 22)
    checks = ["@%d=0" % c for c in range(CELLS)]
    bad = 0
    compared = 0
    with tempfile.TemporaryDirectory() as d:
        for n in range(count):
            a, p, cells = random_program(rng)
            with open(os.path.join(d, "p.KVR"), "w", newline="") as f:
                f.write(program_text(a, p, cells))
            cases = []
            for _ in range(4):
                inputs = [rng.randint(-9, 9) for _ in range(rng.randint(0, 3))]
                limit = rng.choice([1, 2, 3, rng.randint(1, 300), rng.randint(300, 100000)])
                cases.append((inputs, limit))
            text = "".join(f"max-steps {limit}\n{' '.join(map(str, inputs))} -> A=0 "
                           f"{' '.join(checks)}\n" for inputs, limit in cases)
            with open(os.path.join(d, "c.cases"), "w") as f:
                f.write(text)
            tested = subprocess.run([kviro, "test", "--json", "c.cases", "p.KVR"], cwd=d,
                                    capture_output=True, text=True)
            report = json.loads(tested.stdout)["programs"][0]["cases"]
            for (inputs, limit), case in zip(cases, report):
                want = (case["check_a"]["actual"], [c["actual"] for c in case["check_cells"]])
                given = ",".join(map(str, inputs))
                states = {}
                for way, extra in (("run", []), ("traced", ["--trace", "/dev/null"])):
                    out = os.path.join(d, way + ".KVR")
                    ran = subprocess.run([kviro, "run", "p.KVR", "--max-steps", str(limit),
                                          "--input", given, "--save", out] + extra, cwd=d,
                                         capture_output=True, text=True)
                    try:
                        states[way] = saved_state(out)
                    except (OSError, IndexError, ValueError):
                        states[way] = None
                        print(f"program {n} limit {limit}: {way} saved no state: {ran.stderr}")
                compared += 1
                if states["run"] != states["traced"] or states["run"][::2] != want:
                    bad += 1
                    print(f"program {n} limit {limit} inputs {inputs}: test A={want[0]}, "
                          f"run {states['run'][:2]}, traced {states['traced'][:2]}, "
                          f"verdict {case['verdict']}")
    print(f"{compared} cases compared, {bad} disagreements")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
