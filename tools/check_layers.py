#!/usr/bin/env python3
"""Fails when a source file includes a folder above its own.

The order of the folders is the list in ARCHITECTURE.md (the lines of the form
"N. `folder/`", or "N. `one/`, `other/`" for folders side by side); a file in
src/X/ may include src/Y/ only when Y comes no later than X in that list.
Folders side by side (the platform layers, of which a build takes one) include
nothing of each other. src/main.cc stands above every folder. Tests beside the
code follow the same rule; test support under tests/ is outside it.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
levels = re.findall(r"^\d+\. ((?:`[a-z_]+/`(?:, )?)+)", (root / "ARCHITECTURE.md").read_text(), re.M)
if not levels:
    sys.exit("check_layers: no folder list found in ARCHITECTURE.md")
rank = {name: i for i, level in enumerate(levels) for name in re.findall(r"`([a-z_]+)/`", level)}
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)

faults = []
for path in sorted((root / "src").rglob("*")):
    if path.suffix not in (".h", ".cc"):
        continue
    rel = path.relative_to(root / "src")
    own = rel.parts[0] if len(rel.parts) > 1 else None
    if own is not None and own not in rank:
        faults.append(f"src/{rel}: folder {own}/ is not listed in ARCHITECTURE.md")
        continue
    for folder in include.findall(path.read_text(errors="replace")):
        if folder not in rank:
            faults.append(f"src/{rel}: includes {folder}/, which ARCHITECTURE.md does not list")
        elif own is not None and rank[folder] > rank[own]:
            faults.append(f"src/{rel}: {own}/ includes {folder}/, which stands above it")
        elif own is not None and folder != own and rank[folder] == rank[own]:
            faults.append(f"src/{rel}: {own}/ includes {folder}/, which stands beside it")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
