#!/usr/bin/env bash
# Lays out a companion-application installation for trying VaultKit by hand:
#   build/demo/Wayledger/            vaultkit.exe beside the application's program files
#   build/demo/Wayledger/DATA/       data files: diary, customers, trucks, staff (a few MB)
# Usage: tools/make_demo.sh [VAULTKIT_EXE] [DEMO_ROOT]
#   VAULTKIT_EXE defaults to build/win32/vaultkit.exe, DEMO_ROOT to build/demo. An existing
#   installation there is replaced.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
exe="${1:-$VK_ROOT/build/win32/vaultkit.exe}"
root=$(realpath -m "${2:-$VK_ROOT/build/demo}")
[ -f "$exe" ] || { echo "make_demo: no $exe (build the win32 preset first)" >&2; exit 1; }

app="$root/Wayledger"
rm -rf "$app"
mkdir -p "$app/DATA"
cp "$exe" "$app/vaultkit.exe"
# The installed program carries no debug information.
i686-w64-mingw32-strip "$app/vaultkit.exe" 2>/dev/null || true

python3 - "$app" <<'PY'
import os
import random
import sys

app = sys.argv[1]
rng = random.Random(20221025)


def program_file(name, size, magic):
    data = bytearray(magic)
    while len(data) < size:
        data += bytes(rng.getrandbits(8) for _ in range(min(4096, size - len(data))))
    with open(os.path.join(app, name), "wb") as f:
        f.write(data)


program_file("Wayledger.exe", 180_000, b"MZ")
program_file("WLReports.exe", 60_000, b"MZ")
program_file("wlcore.dll", 120_000, b"MZ")
program_file("wlprint.dll", 40_000, b"MZ")
program_file("upg.tps", 8_000, b"upgrade")

FIRST = ["James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda", "David", "Susan",
         "Richard", "Karen", "Thomas", "Sarah", "Daniel", "Emma", "Paul", "Helen", "Mark", "Claire"]
LAST = ["Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson", "Johnson", "Davies", "Robinson", "Wright",
        "Thompson", "Evans", "Walker", "White", "Roberts", "Green", "Hall", "Wood", "Jackson", "Clarke"]
STREETS = ["High Street", "Station Road", "Church Lane", "Mill Road", "Park Avenue", "Victoria Road",
           "Green Lane", "Manor Road", "Kings Road", "Queens Road", "The Crescent", "London Road"]
TOWNS = ["Reading", "Oxford", "Swindon", "Newbury", "Basingstoke", "Guildford", "Woking", "Bracknell",
         "Slough", "High Wycombe", "Aylesbury", "Banbury"]
TYPES = ["Removal", "Storage", "Packing", "Box Run", "Survey", "Clearance"]
STATUS = ["Booked", "Provisional", "Confirmed", "Completed", "Invoiced", "Cancelled"]
TRUCKS = ["WL12 ABC", "WL15 DEF", "WL18 GHK", "WL19 MNP", "WL21 RST", "WL68 XYZ"]
DRIVERS = ["Dave P", "Steve M", "Gary T", "Ian W", "Kev R", "Lee H"]


def text(value, size):
    return value.encode("latin-1")[:size].ljust(size, b" ")


def long(value):
    return int(value).to_bytes(4, "little", signed=True)


def address():
    return f"{rng.randint(1, 220)} {rng.choice(STREETS)}, {rng.choice(TOWNS)}, RG{rng.randint(1, 42)} {rng.randint(1, 9)}{rng.choice('ABDEFGHJ')}{rng.choice('LNPQRSTUWXY')}"


def phone():
    return f"01{rng.randint(100, 999)} {rng.randint(100000, 999999)}"


def diary_record(n):
    name = f"{rng.choice(FIRST)} {rng.choice(LAST)}"
    day = 81300 + rng.randint(0, 1500)  # day numbers of 2023-2026
    depot = (rng.randint(6, 9) * 3600 + rng.choice([0, 1800])) * 100 + 1
    fields = [
        long(n), text(f"BLK{n // 4:05d}", 50), text(rng.choice(TYPES), 20), text(rng.choice(["", "Full", "Part"]), 20),
        long(day), text(name, 250), text(phone(), 50), text(phone(), 50), text("", 50),
        text(name.lower().replace(" ", ".") + "@example.co.uk", 100), text("", 100), text("", 100),
        text(address(), 400), text(address(), 400), long(rng.randint(200, 2400)), text(f"Q{n:06d}", 20),
        text(rng.choice(STATUS), 100),
        text(rng.choice(["", "Piano on first floor", "Parking permit needed", "Fragile: antiques",
                         "Customer to pack kitchen", "Access via rear lane"]), 1000),
        bytes([rng.randint(0, 1)]),
        bytes(rng.randint(0, 1) for _ in range(20)),
        long(depot), long(depot + 360000),
    ]
    fields += [text(rng.choice(TRUCKS) if i == 0 or rng.random() < 0.3 else "", 20) for i in range(4)]
    fields += [text(rng.choice(DRIVERS) if i == 0 or rng.random() < 0.3 else "", 20) for i in range(4)]
    fields += [bytes([rng.randint(1, 4)]), text(", ".join(rng.sample(DRIVERS, 2)), 250),
               bytes([rng.randint(0, 1)]), bytes([rng.randint(0, 1)]),
               long(day - rng.randint(5, 60)), long(rng.randint(1, 8_640_000)), text("OFFICE1", 20),
               long(day - rng.randint(0, 5)), long(rng.randint(1, 8_640_000)), text("OFFICE2", 20)]
    record = b"".join(fields)
    assert len(record) == 3220, len(record)
    return record


def write_table(name, records):
    with open(os.path.join(app, "DATA", name), "wb") as f:
        for r in records:
            f.write(r)


write_table("Diary.wld", (diary_record(n) for n in range(1, 1201)))
write_table("Customer.tps", (text(f"{rng.choice(FIRST)} {rng.choice(LAST)}", 60) + text(address(), 200) +
                             text(phone(), 30) for _ in range(2500)))
write_table("Trucks.tps", (text(t, 20) + text(rng.choice(["7.5t Luton", "18t Box", "Transit"]), 40) for t in TRUCKS))
write_table("Staff.tps", (text(d, 40) + text(rng.choice(["Driver", "Porter", "Surveyor"]), 20) for d in DRIVERS))
write_table("Settings.wld", [text("COMPANY=Wayledger Removals Ltd", 200), text("VAT=20", 200)])
write_table("upg_backup.tps", [text("upgrade backup copy", 4000)])
PY

echo "$app"
du -sh "$app/DATA" | sed 's/^/make_demo: data /' >&2
