#!/usr/bin/env python3
"""Checks that includes follow the project's layering: each folder includes only
the folders below it, and qelhost's stages only the stages before them
(common <- input <- recording <- run <- select <- output <- main); version/ (what --version
prints) comes first and includes no stage.

    scripts/check-structure.py        # exits 1 and names every include that runs back up
"""

import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# What each top folder may include besides itself.
ALLOWED = {
    "host": set(),
    "hashing": set(),
    "runtime": {"host", "hashing"},
    "listener": {"host"},
    "ptt": {"host", "listener", "hashing"},
    "neighbours": {"host", "listener"},
    "module": {"host", "listener", "ptt", "neighbours"},
    "decode": {"host", "runtime", "hashing"},
    "text": {"host", "runtime"},
    "report": {"host", "runtime", "decode", "text"},
    "extract": {"host", "runtime", "decode"},
    "partition": {"host", "runtime", "decode", "text", "report", "hashing"},
    "cli": {"host", "runtime", "decode", "text", "report", "extract", "partition", "hashing"},
}
CLI_STAGES = ["version", "common", "input", "recording", "run", "select", "output"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def tracked_sources():
    out = subprocess.run(["git", "ls-files", "*.h", "*.cpp"], cwd=ROOT, capture_output=True, text=True, check=True)
    return [pathlib.Path(line) for line in out.stdout.split()]


def main():
    sources = tracked_sources()
    headers = {}  # include text -> path, for every header by its name and by its path below its top folder
    for path in sources:
        if path.suffix != ".h" or path.parts[0] not in ALLOWED:
            continue
        headers.setdefault(path.name, []).append(path)
        if len(path.parts) > 2:
            headers.setdefault("/".join(path.parts[1:]), []).append(path)
    problems = []
    for path in sources:
        top = path.parts[0]
        if top not in ALLOWED:
            continue
        for included in INCLUDE.findall((ROOT / path).read_text(encoding="utf-8")):
            candidates = headers.get(included, [])
            same_folder = path.parent / included
            if same_folder in candidates or not candidates:
                continue
            target = candidates[0]
            where = target.parts[0]
            if where != top and where not in ALLOWED[top]:
                problems.append(f"{path}: includes {target} ({where}/ is not below {top}/)")
            if top == where == "cli" and len(path.parts) > 2 and len(target.parts) > 2:
                mine, theirs = path.parts[1], target.parts[1]
                if mine in CLI_STAGES and theirs in CLI_STAGES and CLI_STAGES.index(theirs) > CLI_STAGES.index(mine):
                    problems.append(f"{path}: includes {target} (stage {theirs} comes after {mine})")
            if top == where == "cli" and len(target.parts) == 2 and len(path.parts) > 2:
                problems.append(f"{path}: includes {target} (the command line sits above every stage)")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
