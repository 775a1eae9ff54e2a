#!/usr/bin/env python3
"""prefix copyright id-prefix program...: each desktop program's AppStream metainfo is
installed under its id, passes appstreamcli (alone and with the tree's menu entries), has
its name and summary in English and Chinese, launches the program's own menu entry, names
as its latest release the version the program reports, and states the licences that the
copyright file gives."""
import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ET

LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def fail(message):
    sys.exit(f"metainfo: {message}")


def copyright_licences(path):
    """The licence of each Files paragraph, by its file pattern."""
    licences, files = {}, None
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if line.startswith("Files:"):
            files = line.split(":", 1)[1].strip()
        elif line.startswith("License:") and files is not None:
            licences[files] = line.split(":", 1)[1].strip()
            files = None
    return licences


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{' '.join(command)}: {result.stdout}{result.stderr}")
    return result.stdout


def texts(root, tag):
    return {element.get(LANG, "en"): element.text for element in root.findall(tag)}


def check(prefix, licences, component_id, program):
    path = prefix / "share/metainfo" / f"{component_id}.metainfo.xml"
    if not path.is_file():
        fail(f"no {path}")
    run("appstreamcli", "validate", "--no-net", str(path))
    root = ET.parse(path).getroot()
    if root.findtext("id") != component_id:
        fail(f"{path.name}: id {root.findtext('id')}")
    for tag in ("name", "summary"):
        found = texts(root, tag)
        if not found.get("en") or not found.get("zh_CN"):
            fail(f"{path.name}: {tag} needs English and zh_CN, has {sorted(found)}")
    launchable = root.findtext("launchable[@type='desktop-id']")
    if launchable != f"{program}.desktop":
        fail(f"{path.name}: launches {launchable}")
    if root.find("content_rating") is None:
        fail(f"{path.name}: no content_rating")
    release = root.find("releases/release")
    reported = run(str(prefix / "bin" / program), "--version").split()[-1]
    if release is None or release.get("version") != reported:
        fail(f"{path.name}: latest release is not {reported}, the program's version")
    if root.findtext("project_license") != licences.get("*"):
        fail(f"{path.name}: project_license is not the copyright file's {licences.get('*')}")
    if root.findtext("metadata_license") != licences.get("*/app/desktop/*.metainfo.xml"):
        fail(f"{path.name}: metadata_license differs from the copyright file")


def main():
    prefix, copyright_file, id_prefix, *programs = sys.argv[1:]
    prefix = pathlib.Path(prefix)
    licences = copyright_licences(copyright_file)
    for program in programs:
        check(prefix, licences, f"{id_prefix}.{program}", program)
    # The tree as a whole: every launchable menu entry is there.
    run("appstreamcli", "validate-tree", "--no-net", str(prefix))


main()
