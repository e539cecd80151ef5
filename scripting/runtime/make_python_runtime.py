"""Builds the script runtime folder beside an executable from the system's
CPython: the standard library as an archive, the path file, the extension
modules scripts need and the interpreter library (tested for by name)."""
import os
import shutil
import sys
import sysconfig
import zipfile

SKIPPED_DIRS = {"__pycache__", "test", "tests", "idlelib", "tkinter", "turtledemo",
                "ensurepip", "site-packages", "dist-packages", "lib-dynload", "venv"}
SKIPPED_EXTENSIONS = ("_test", "xx", "_ctypes_test", "_xxtestfuzz")


def write_archive(stdlib, target):
    partial = target + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
        for root, dirs, files in os.walk(stdlib):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("config-"))
            for name in sorted(files):
                if name.endswith(".py"):
                    path = os.path.join(root, name)
                    archive.write(path, os.path.relpath(path, stdlib))
    os.replace(partial, target)  # never leave a half archive under the real name


def copy_extensions(dynload, folder):
    for name in sorted(os.listdir(dynload)):
        if name.endswith(".so") and not name.startswith(SKIPPED_EXTENSIONS):
            shutil.copy2(os.path.join(dynload, name), os.path.join(folder, name))


def main():
    folder, version, library = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(folder, exist_ok=True)
    stdlib = sysconfig.get_path("stdlib")
    copy_extensions(os.path.join(stdlib, "lib-dynload"), folder)
    library_target = os.path.join(folder, os.path.basename(library))
    if not os.path.exists(library_target):
        shutil.copy2(library, library_target)
    with open(os.path.join(folder, f"python{version}._pth"), "w", encoding="utf-8") as path_file:
        path_file.write(f"python{version}.zip\n.\nimport site\n")
    archive = os.path.join(folder, f"python{version}.zip")
    if not os.path.exists(archive):
        write_archive(stdlib, archive)
    os.utime(archive)  # the build's stamp of a finished runtime


if __name__ == "__main__":
    main()
