#!/usr/bin/env python3
"""Fails when a library includes or links a layer above it.

The layers, lowest first (docs/architecture.md draws them):
  runtime (portable) <- runtime/win32 <- filesvc <- app <- backup, restore <- shell <- the executable
  zip stands alone; resources (window layouts) sit on the portable runtime; theming reaches the
  runtime only. Tests, tools, benchmarks and fuzz targets are above everything and are not checked.

Checked: every quoted #include of a C++ file of a library folder, and every vk_* name in the
target_link_libraries calls of that folder's CMakeLists.txt files.
Usage: tools/check_layers.py [source root]
"""
import pathlib
import re
import sys

# Each layer and the layers it may reach (itself included). A file belongs to the longest folder that
# names its path; platform subfolders (win32/, posix/) belong to their library, except runtime/win32,
# which is a layer of its own.
ALLOWED = {
    "base": {"base"},
    "runtime": {"base", "runtime"},
    "runtime/win32": {"base", "runtime", "runtime/win32"},
    "zip": {"base", "zip"},
    "resources": {"runtime", "resources"},
    "theming": {"runtime", "runtime/win32", "theming"},
    "filesvc": {"runtime", "runtime/win32", "filesvc"},
    "app": {"runtime", "runtime/win32", "filesvc", "app"},
    "backup": {"runtime", "runtime/win32", "filesvc", "app", "resources", "theming", "zip", "backup"},
    "restore": {"runtime", "runtime/win32", "filesvc", "app", "resources", "theming", "zip", "restore"},
    "shell": {"runtime", "runtime/win32", "filesvc", "app", "resources", "theming", "zip", "backup",
              "restore", "shell"},
}

# base is the lowest layer (header only, below the runtime and zip): every layer may reach it.
for reach in ALLOWED.values():
    reach.add("base")

# The library each layer builds.
TARGETS = {
    "vk_runtime": "runtime",
    "vk_runtime_win32": "runtime/win32",
    "vk_zip": "zip",
    "vk_layouts": "resources",
    "vk_theming": "theming",
    "vk_filesvc": "filesvc",
    "vk_app": "app",
    "vk_backup": "backup",
    "vk_restore": "restore",
    "vk_shell": "shell",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LINK = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc"}


def layer_of(relative):
    """The layer a path (relative to the root, '/' separated) belongs to, or None."""
    best = None
    for layer in ALLOWED:
        if relative == layer or relative.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def check_acyclic():
    """The table itself must be one-way: no two layers may reach each other."""
    problems = []
    for a, reach in ALLOWED.items():
        for b in reach:
            if b != a and a in ALLOWED.get(b, set()):
                problems.append(f"layers {a} and {b} reach each other")
    return problems


def check_includes(root):
    problems = []
    for layer in ALLOWED:
        folder = root / layer
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            if layer_of(relative) != layer:
                continue  # a deeper layer's file (runtime/win32 below runtime)
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m or "/" not in m.group(1):
                    continue  # a file beside this one, or a system header
                target = layer_of(m.group(1))
                if target is None:
                    problems.append(f"{relative}:{number}: includes {m.group(1)}, which is in no library")
                elif target not in ALLOWED[layer]:
                    problems.append(f"{relative}:{number}: includes {m.group(1)}: {layer} may not reach {target}")
    return problems


def check_links(root):
    problems = []
    for layer in ALLOWED:
        folder = root / layer
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("CMakeLists.txt")):
            relative = path.relative_to(root).as_posix()
            if layer_of(relative) != layer:
                continue
            text = re.sub(r"#[^\n]*", "", path.read_text())
            for call in LINK.finditer(text):
                number = text.count("\n", 0, call.start()) + 1
                for name in call.group(1).split()[1:]:
                    if not name.startswith("vk_"):
                        continue
                    target = TARGETS.get(name)
                    if target is None:
                        problems.append(f"{relative}:{number}: links {name}, which no library layer builds")
                    elif target not in ALLOWED[layer]:
                        problems.append(f"{relative}:{number}: links {name}: {layer} may not reach {target}")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check_acyclic() + check_includes(root) + check_links(root)
    for p in problems:
        print(f"check_layers: {p}", file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} upward include(s) or link(s); see docs/architecture.md",
              file=sys.stderr)
        return 1
    print("check_layers: every include and link points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
