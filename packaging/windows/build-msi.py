#!/usr/bin/env python3
"""Builds Frametick's .msi with wixl from the description cmake/WindowsInstaller.cmake
configured (packaging/windows/frametick.wxs.in), for one release version and one
architecture.

    build-msi.py WXS OUTPUT.msi VERSION x64|x86 UPGRADE_CODE

VERSION is the project's (1.0.0.2). Windows Installer compares only the first three
fields of a package's version, up to 255.255.65535, so the fourth would make two
releases the same version to an upgrade: the package's version is
MAJOR.MINOR.(PATCH * 1000 + TWEAK) (1.0.0.2 -> 1.0.2, 1.2.3.4 -> 1.2.3004), which keeps
their order. The product code is derived from the upgrade code, the version and the
architecture: one per release and architecture, the same at every build of it.
"""
import os
import subprocess
import sys
import uuid

TWEAKS_PER_PATCH = 1000
MAX_MAJOR_MINOR = 255
MAX_BUILD = 65535
WIXL_ARCH = {"x64": "x64", "x86": "x86"}
# wixl 0.101 writes HKMU (HKEY_CURRENT_USER for a per-user install, HKEY_LOCAL_MACHINE
# for ALLUSERS=1) as root 4, which Windows Installer does not know; its code is -1.
WIXL_HKMU_ROOT = 4
MSI_HKMU_ROOT = -1
# It also drops an UpgradeVersion's IncludeMaximum: the row that finds the releases
# to replace must take the same version too (the other architecture's package). The
# attributes are part of the row's key, so the row is written again.
UPGRADE_REPLACES = "FRAMETICK_OLDER_FOUND"
UPGRADE_OLDEST = "0.0.0"
MIN_INCLUSIVE, MAX_INCLUSIVE = 0x100, 0x200


def msi_version(version):
    fields = [int(f) for f in version.split(".")]
    fields += [0] * (4 - len(fields))
    major, minor, patch, tweak = fields[:4]
    build = patch * TWEAKS_PER_PATCH + tweak
    if major > MAX_MAJOR_MINOR or minor > MAX_MAJOR_MINOR or tweak >= TWEAKS_PER_PATCH or build > MAX_BUILD:
        sys.exit("build-msi.py: version %s does not fit a Windows Installer version (%d.%d.%d at most, "
                 "a fourth field below %d)" % (version, MAX_MAJOR_MINOR, MAX_MAJOR_MINOR, MAX_BUILD, TWEAKS_PER_PATCH))
    return "%d.%d.%d" % (major, minor, build)


def product_code(upgrade_code, version, arch):
    return str(uuid.uuid5(uuid.UUID(upgrade_code), "Frametick %s %s" % (version, arch))).upper()


def main():
    if len(sys.argv) != 6 or sys.argv[4] not in WIXL_ARCH:
        sys.exit("usage: build-msi.py WXS OUTPUT.msi VERSION x64|x86 UPGRADE_CODE")
    wxs, output, version, arch, upgrade_code = sys.argv[1:]
    defines = {
        "Version": version,
        "MsiVersion": msi_version(version),
        "ProductCode": product_code(upgrade_code, version, arch),
        "Win64": "yes" if arch == "x64" else "no",
    }
    # Made under another name first: a package half made is never taken for a built one.
    partial = output + ".partial"
    command = ["wixl", "-a", WIXL_ARCH[arch], "-o", partial]
    for name, value in defines.items():
        command += ["-D", "%s=%s" % (name, value)]
    subprocess.run(command + [wxs], check=True)
    upgrade_code = "{%s}" % upgrade_code.upper()
    for query in ("UPDATE `Registry` SET `Root` = %d WHERE `Root` = %d" % (MSI_HKMU_ROOT, WIXL_HKMU_ROOT),
                  "DELETE FROM `Upgrade` WHERE `ActionProperty` = '%s'" % UPGRADE_REPLACES,
                  "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMin`, `VersionMax`, `Attributes`, `ActionProperty`) "
                  "VALUES ('%s', '%s', '%s', %d, '%s')" % (upgrade_code, UPGRADE_OLDEST, defines["MsiVersion"],
                                                           MIN_INCLUSIVE | MAX_INCLUSIVE, UPGRADE_REPLACES)):
        subprocess.run(["msibuild", partial, "-q", query], check=True)
    os.replace(partial, output)


if __name__ == "__main__":
    main()
