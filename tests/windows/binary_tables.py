#!/usr/bin/env python3
"""Reads the export and import tables of the built DLLs with objdump -p and checks them against
the binary interface: varnsgen.dll exports exactly the three generators (ordinal base 1,
ordinals 1 to 3 in byte order) and imports from Common.dll exactly the fifteen rules operations
under their decorated names, besides the C and GCC runtimes and the system; Common.dll exports
exactly those fifteen names and its own two take_tables functions and labels, eighteen. Usage:
binary_tables.py OBJDUMP varnsgen.dll Common.dll"""

import re
import subprocess
import sys

GENERATORS = [
    "@MakeHumanRCC$qr6Record",
    "@MakeIntelligentMonster$qr6Record",
    "@MakePredator$qr6Record",
]

RULES = {
    "@FindDamage$qr8SpecDatari",
    "@FindAbilities$qr8SpecDatari",
    "@FindMagic$qr8SpecData",
    "@FindFood$qr8SpecData",
    "@FindOrientation$qr8SpecData",
    "@FindWeakness$qr8SpecData",
    "@FindBionicLimb$qr8SpecData",
    "@FindCyberneticAccessory$qr8SpecData",
    "@FindBionicAccessory$qr8SpecData12bionic_limbs",
    "@FindSpells$qiir8SpecData",
    "@FindPsionic$q11psionic_catr8SpecData",
    "@Speed$qv",
    "@AttributeBonuses$qpipipiii",
    "@Compare$qpcpcpcpcpc",
    "@Compare$qpcpcpcpcpcpc",
}

# The stand-in's own exports beside the rules operations (common/take_tables.h,
# common/number_labels.h, common/dealt.h); the plug-in never imports them.
COMMON_OWN = {"varnsgen_common_take_tables", "varnsgen_common_take_tables_weighted",
              "varnsgen_common_labels", "varnsgen_common_log_draws"}

# What else the plug-in may import from: the system, the C runtime and the shared GCC runtime.
RUNTIME_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "libgcc_s_dw2-1.dll",
                "libstdc++-6.dll", "libwinpthread-1.dll"}
SHARED_GCC_RUNTIME = {"libgcc_s_dw2-1.dll", "libstdc++-6.dll"}


def dump(objdump, path):
    return subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                          text=True).stdout


def exports(text):
    """Returns (ordinal base, number of address table entries, [(ordinal, name)] in name
    pointer table order)."""
    base = int(re.search(r"^Ordinal Base\s+(\d+)", text, re.M).group(1))
    addresses = int(re.search(r"Export Address Table\s+([0-9a-fA-F]+)\n", text).group(1), 16)
    table = text.split("[Ordinal/Name Pointer] Table", 1)[1]
    names = []
    for line in table.splitlines()[1:]:
        m = re.match(r"\s+\[\s*(\d+)\]\s+(\S+)$", line)
        if not m:
            break
        names.append((int(m.group(1)) + base, m.group(2)))
    return base, addresses, names


def imports(text):
    """Returns {DLL name: [imported names]}."""
    table = text.split("The Import Tables", 1)[1]
    table = table.split("The Export Tables", 1)[0].split("PE File Base Relocations", 1)[0]
    result = {}
    current = None
    for line in table.splitlines():
        m = re.match(r"\s+DLL Name: (\S+)", line)
        if m:
            current = result.setdefault(m.group(1), [])
            continue
        m = re.match(r"\s+[0-9a-fA-F]+\s+\d+\s+(\S+)$", line)
        if m and current is not None:
            current.append(m.group(1))
        elif not line.strip() and current:
            current = None
    return result


def main():
    objdump, plugin, common = sys.argv[1:4]
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    plugin_text = dump(objdump, plugin)
    base, addresses, names = exports(plugin_text)
    check(base == 1, f"varnsgen.dll: ordinal base {base}, not 1")
    check(addresses == 3, f"varnsgen.dll: {addresses} export address entries, not 3")
    expected = list(enumerate(sorted(GENERATORS, key=lambda n: n.encode()), start=1))
    check(names == expected, f"varnsgen.dll exports {names}, not {expected}")

    table = imports(plugin_text)
    from_common = table.pop("Common.dll", [])
    check(len(from_common) == len(set(from_common)),
          f"varnsgen.dll imports names from Common.dll twice: {sorted(from_common)}")
    check(set(from_common) == RULES,
          "varnsgen.dll imports from Common.dll: missing "
          f"{sorted(RULES - set(from_common))}, extra {sorted(set(from_common) - RULES)}")
    others = {dll.lower() for dll in table}
    check(others <= RUNTIME_DLLS, f"varnsgen.dll imports from {sorted(others - RUNTIME_DLLS)}")
    check(SHARED_GCC_RUNTIME <= others,
          f"varnsgen.dll does not use the shared GCC runtime: imports from {sorted(others)}")
    for dll, names_from in table.items():
        stray = [n for n in names_from if n in RULES]
        check(not stray, f"varnsgen.dll imports rules operations from {dll}: {stray}")

    base, addresses, names = exports(dump(objdump, common))
    expected_common = RULES | COMMON_OWN
    check(addresses == len(expected_common),
          f"Common.dll: {addresses} export address entries, not {len(expected_common)}")
    check(sorted(n for _, n in names) == sorted(expected_common),
          f"Common.dll exports {[n for _, n in names]}")
    check([n for _, n in names] == sorted((n for _, n in names), key=str.encode),
          "Common.dll's name pointer table is not in byte order")

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("export and import tables as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
