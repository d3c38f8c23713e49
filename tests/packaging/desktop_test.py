#!/usr/bin/python3
"""Harmolin as a desktop user gets it: the Debian package the build makes (cpack), what is in
it, the programs run from a temporary root the package is unpacked into (dpkg-deb -x) or from
an install under an unusual prefix, and the desktop's own validators: desktop-file-validate,
appstreamcli, man and lintian.

    desktop_test.py CHECK --build DIR --source DIR --version X.Y.Z --app-id ID --icon-sizes 16,22,...

CHECK is one of: package (makes the .deb), contents, unpacked, install, desktop-entry, appstream,
manuals, lintian, completion, icons. Exits 0 when the check holds, 1 with the reasons."""
import argparse
import filecmp
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import xml.etree.ElementTree as ET

ARGS = None
PROBLEMS = []


def problem(text):
    PROBLEMS.append(text)
    print("PROBLEM:", text, flush=True)


def run(cmd, env=None, cwd=None, check_rc=None, user=None):
    """Runs cmd; returns (exit code, stdout, stderr), printing what ran and what it said."""
    preexec = None
    if user is not None:
        def preexec():
            os.setgroups([])
            os.setgid(user)
            os.setuid(user)
    p = subprocess.run(cmd, env=env, cwd=cwd, capture_output=True, text=True, preexec_fn=preexec)
    print("$", " ".join(cmd), f"-> {p.returncode}", flush=True)
    if p.stdout.strip():
        print(p.stdout.rstrip()[:6000])
    if p.stderr.strip():
        print("stderr:", p.stderr.rstrip()[:6000])
    if check_rc is not None and p.returncode != check_rc:
        problem(f"{' '.join(cmd)} exited {p.returncode}, not {check_rc}")
    return p.returncode, p.stdout, p.stderr


def deb_path():
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
    return os.path.join(ARGS.build, "package", f"harmolin_{ARGS.version}_{arch}.deb")


def clean_env(home):
    """No HARMOLIN_* variable, no display, no sound card, the user's folders (and temporary
    ones) in home."""
    os.makedirs(os.path.join(home, "tmp"), exist_ok=True)
    return {"PATH": "/usr/bin:/bin", "HOME": home, "TMPDIR": os.path.join(home, "tmp"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"), "LANG": "C.UTF-8",
            "SDL_VIDEODRIVER": "offscreen", "SDL_AUDIODRIVER": "dummy"}


def unpack(root):
    """The package's files under root, and the fonts of the font packages it depends on where
    installing those would put them (the package links to them)."""
    run(["dpkg-deb", "-x", deb_path(), root], check_rc=0)
    fonts = os.path.join(root, "usr/share/fonts/truetype")
    os.makedirs(fonts, exist_ok=True)
    for family in ("dejavu", "dseg"):
        os.symlink("/usr/share/fonts/truetype/" + family, os.path.join(fonts, family))


def snapshot(top):
    """Every path under top with its kind, size and modification time."""
    seen = {}
    for dirpath, dirnames, filenames in os.walk(top):
        for name in dirnames + filenames:
            p = os.path.join(dirpath, name)
            st = os.lstat(p)
            seen[os.path.relpath(p, top)] = (st.st_mode, st.st_size, st.st_mtime_ns)
    return seen


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(26)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    w, h = struct.unpack(">II", head[16:24])
    return w, h, head[25]


def wav_peak(path):
    with wave.open(path, "rb") as w:
        frames = w.readframes(w.getnframes())
        width = w.getsampwidth()
    if width != 2:
        return 1.0  # float or wider: any content counts; the comparison with the build's run decides
    samples = struct.unpack(f"<{len(frames) // 2}h", frames)
    return max((abs(s) for s in samples), default=0) / 32768.0


def coach_run(program, work, env, user=None):
    """Plays the Coach's chord script headless with program; returns the screenshot and the WAV."""
    os.makedirs(work, exist_ok=True)
    shutil.copy(os.path.join(ARGS.source, "tools/scripts/coach_chord.txt"), os.path.join(work, "chord.txt"))
    if user is not None:
        os.chmod(work, 0o777)
    rc, _, _ = run([program, "--headless", "--scene", "vibe", "--script", "chord.txt", "--audio-out", "chord.wav"],
                   env=env, cwd=work, user=user)
    if rc != 0:
        problem(f"the Coach script run by {program} exited {rc}")
    return os.path.join(work, "coach_chord.png"), os.path.join(work, "chord.wav")


def same_as_the_build(png, wav, tmp):
    """The run shows and plays exactly what the build tree's own program does."""
    ref_png, ref_wav = coach_run(ARGS.harmolin, os.path.join(tmp, "reference"), clean_env(os.path.join(tmp, "refhome")))
    for mine, ref, what in ((png, ref_png, "screenshot"), (wav, ref_wav, "recording")):
        if not os.path.exists(mine):
            problem(f"no {what} was written")
        elif not filecmp.cmp(mine, ref, shallow=False):
            problem(f"the {what} differs from the build tree's ({mine} vs {ref})")
    if os.path.exists(wav) and wav_peak(wav) < 0.01:
        problem("the recording of the chord is silent: no samples were played")


def missing_resources_told(program, resources, tmp, env):
    """With its resource folder gone, the program says on the screen where it looked."""
    told = (f"The app's sounds and pictures were not found in {resources}: "
            "the screens show no instrument and play no sound.")
    work = os.path.join(tmp, "missing")
    os.makedirs(work)
    with open(os.path.join(work, "told.txt"), "w") as f:
        f.write("wait 300\nexpect \"" + told.replace("\\", "\\\\").replace("\"", "\\\"") + "\"\n")
    run([program, "--headless", "--scene", "vibe", "--script", "told.txt"], env=env, cwd=work, check_rc=0)


# ---- the checks


def check_package():
    for old in glob.glob(os.path.join(ARGS.build, "package", "*.deb")):
        os.remove(old)
    run(["cpack", "-G", "DEB", "--config", os.path.join(ARGS.build, "CPackConfig.cmake")], cwd=ARGS.build, check_rc=0)
    if not os.path.exists(deb_path()):
        problem(f"cpack made no {deb_path()}")


def check_contents():
    _, listing, _ = run(["dpkg-deb", "-c", deb_path()], check_rc=0)
    paths = set()
    for line in listing.splitlines():
        name = line.split(None, 5)[-1].split(" -> ")[0]
        paths.add(os.path.normpath(name))
    app = ARGS.app_id
    wanted = ["usr/bin/harmolin", "usr/bin/harmolin-cli", "usr/libexec/harmolin/harmolin-midi-ports",
              "usr/libexec/harmolin/harmolin-audio-devices",
              "usr/share/harmolin/settings.json",
              "usr/share/harmolin/audio/notes/vibe/1.wav", "usr/share/harmolin/midi/HL_DEMO_Blues.mid",
              "usr/share/harmolin/fonts/DejaVuSans.ttf", "usr/share/harmolin/video/cycleV.mp4",
              f"usr/share/applications/{app}.desktop", f"usr/share/metainfo/{app}.metainfo.xml",
              f"usr/share/icons/hicolor/scalable/apps/{app}.svg",
              "usr/share/man/man1/harmolin.1.gz", "usr/share/man/man1/harmolin-cli.1.gz",
              "usr/share/bash-completion/completions/harmolin-cli",
              "usr/share/doc/harmolin/copyright", "usr/share/doc/harmolin/changelog.gz"]
    wanted += [f"usr/share/icons/hicolor/{s}x{s}/apps/{app}.png" for s in ARGS.icon_sizes.split(",")]
    for w in wanted:
        if w not in paths:
            problem(f"the package has no {w}")
    for p in paths:
        if p != "." and not p.startswith("usr"):
            problem(f"{p} is outside /usr")
    # The resource folder, file for file as the build made it.
    build_res = set()
    for dirpath, _, filenames in os.walk(os.path.join(ARGS.build, "resources")):
        for n in filenames:
            build_res.add(os.path.relpath(os.path.join(dirpath, n), os.path.join(ARGS.build, "resources")))
    build_res = {r for r in build_res if not r.startswith("fonts/LICENSE-")}  # the font packages carry theirs
    packaged = {os.path.relpath(p, "usr/share/harmolin") for p in paths if p.startswith("usr/share/harmolin/")}
    for r in sorted(build_res - packaged):
        problem(f"the build's resource {r} is not in the package")

    # The dependencies: the package of every library the programs link is named.
    _, control, _ = run(["dpkg-deb", "-f", deb_path(), "Depends", "Section", "Priority", "Maintainer"], check_rc=0)
    depends = re.search(r"^Depends: (.*)$", control, re.M)
    depends = depends.group(1) if depends else ""
    named = {re.split(r"[ (]", d.strip())[0] for alt in depends.split(",") for d in alt.split("|")}
    with tempfile.TemporaryDirectory() as root:
        run(["dpkg-deb", "-x", deb_path(), root], check_rc=0)
        for program in ("bin/harmolin", "bin/harmolin-cli", "libexec/harmolin/harmolin-midi-ports",
                        "libexec/harmolin/harmolin-audio-devices"):
            _, dyn, _ = run(["readelf", "-d", os.path.join(root, "usr", program)], check_rc=0)
            if "RPATH" in dyn or "RUNPATH" in dyn:
                problem(f"{program} carries a library search path")
            # Where the dynamic loader finds each library the program needs.
            _, loaded, _ = run(["ldd", os.path.join(root, "usr", program)], check_rc=0)
            libraries = dict(re.findall(r"^\s*(\S+) => (/\S+)", loaded, re.M))
            for lib in re.findall(r"\(NEEDED\).*\[(.*)\]", dyn):
                path = libraries.get(lib)
                if not path:
                    problem(f"{program} links {lib}, which the system does not have")
                    continue
                _, owner, _ = run(["dpkg", "-S", path])
                if not owner:
                    _, owner, _ = run(["dpkg", "-S", os.path.realpath(path)])
                pkg = owner.split(":")[0].strip()
                if pkg not in named:
                    problem(f"{program} links {lib} of {pkg}, which Depends does not name ({depends})")
    for font_package in ("fonts-dejavu-core", "fonts-dseg"):
        if font_package not in named:
            problem(f"the package links to the fonts of {font_package} but does not depend on it")
    for field, value in (("Section", "sound"), ("Priority", "optional")):
        if f"{field}: {value}" not in control:
            problem(f"{field} is not {value}")


def check_unpacked():
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "root")
        unpack(root)
        home = os.path.join(tmp, "home")
        env = clean_env(home)
        harmolin, cli = os.path.join(root, "usr/bin/harmolin"), os.path.join(root, "usr/bin/harmolin-cli")
        resources = os.path.join(root, "usr/share/harmolin")
        before = snapshot(os.path.join(root, "usr"))

        _, out, _ = run([harmolin, "--version"], env=env, check_rc=0)
        if out.strip() != f"Harmolin {ARGS.version}":
            problem(f"--version says {out.strip()!r}, not 'Harmolin {ARGS.version}'")
        _, chords, _ = run([cli, "chords"], env=env, check_rc=0)
        _, ref_chords, _ = run([ARGS.harmolin_cli, "chords"], env=clean_env(home), check_rc=0)
        if chords != ref_chords or len(chords.splitlines()) < 46:
            problem("harmolin-cli chords lists other chords than the build tree's")
        # midi ports is answered by the package's helper (with MIDI turned off it says so).
        rc, _, err = run([cli, "midi", "ports"], env=dict(env, HARMOLIN_MIDI_API="none"))
        if rc != 1 or "MIDI is turned off" not in err:
            problem(f"harmolin-cli midi ports did not reach its helper: exit {rc}, {err.strip()!r}")
        # So is audio devices (SDL's dummy driver has one capture device).
        rc, out, err = run([cli, "audio", "devices"], env=env)
        if rc != 0 or not out.startswith("in "):
            problem(f"harmolin-cli audio devices did not reach its helper: exit {rc}, {out.strip()!r} {err.strip()!r}")
        for link in glob.glob(os.path.join(resources, "fonts", "*")):
            target = os.path.normpath(os.path.join(os.path.dirname(link), os.readlink(link)))
            if not target.startswith(os.path.join(root, "usr/share/fonts/")) or not os.path.isfile(target):
                problem(f"the font link {link} leads to {os.readlink(link)}, not to a font package's file")
        png, wav = coach_run(harmolin, os.path.join(tmp, "coach"), env)
        same_as_the_build(png, wav, tmp)
        if snapshot(os.path.join(root, "usr")) != before:
            problem("running the programs changed files under the root's /usr")

        # Where they read from: with the unpacked resource folder gone, both say it is missing
        # there, so they found nothing elsewhere (the build tree, say).
        os.rename(resources, resources + ".away")
        missing_resources_told(harmolin, resources, tmp, env)
        rc, _, err = run([cli, "midi", "render", os.path.join(resources + ".away", "midi/HL_DEMO_Blues.mid"),
                          os.path.join(tmp, "blues.wav")], env=env)
        if rc != 1 or resources not in err:
            problem(f"harmolin-cli without its resources exited {rc} and said {err.strip()!r}")


def check_install():
    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, "a prefix", "opt", "harmolin")
        run(["cmake", "--install", ARGS.build, "--prefix", prefix], check_rc=0)
        harmolin = os.path.join(prefix, "bin", "harmolin")
        for link in glob.glob(os.path.join(prefix, "share/harmolin/fonts/*")):
            if not os.path.isfile(os.path.realpath(link)):
                problem(f"the font link {link} leads nowhere")
        # The prefix is read-only to the one who runs the app: root runs it as nobody, with the
        # test's own folder (never one above it) open for reading.
        user = None
        if os.geteuid() == 0:
            user = 65534
            os.chmod(tmp, 0o755)
            for dirpath, dirnames, _ in os.walk(tmp):
                for d in dirnames:
                    os.chmod(os.path.join(dirpath, d), 0o755)
        else:
            run(["chmod", "-R", "a-w", prefix], check_rc=0)
        home = os.path.join(tmp, "home")
        os.makedirs(os.path.join(home, "tmp"))
        for d in (home, os.path.join(home, "tmp")):
            os.chmod(d, 0o777)
        before = snapshot(prefix)
        png, wav = coach_run(harmolin, os.path.join(tmp, "coach"), clean_env(home), user=user)
        same_as_the_build(png, wav, tmp)
        if snapshot(prefix) != before:
            problem("running the app changed files under its prefix")
        missing = os.path.join(prefix, "share/harmolin")
        if user is None:
            run(["chmod", "-R", "u+w", prefix], check_rc=0)
        os.rename(missing, missing + ".away")
        missing_resources_told(harmolin, missing, tmp, clean_env(home))
        run(["chmod", "-R", "u+w", tmp])
        os.chmod(tmp, 0o700)


def validator_fails_on(cmd_for, bad_text, suffix):
    """The validator refuses a broken file, so a clean answer means something."""
    with tempfile.TemporaryDirectory() as tmp:
        bad = os.path.join(tmp, ARGS.app_id + suffix)
        with open(bad, "w") as f:
            f.write(bad_text)
        rc, out, err = run(cmd_for(bad))
        return rc != 0 or bool(err.strip())


def check_desktop_entry():
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "root")
        unpack(root)
        entry = os.path.join(root, "usr/share/applications", ARGS.app_id + ".desktop")
        rc, out, err = run(["desktop-file-validate", entry])
        said = [l for l in (out + err).splitlines() if l.strip()]
        if rc != 0 or any(": hint: " not in l for l in said):
            problem(f"desktop-file-validate: exit {rc}: {said}")
        with open(entry) as f:
            text = f.read()
        fields = dict(l.split("=", 1) for l in text.splitlines() if "=" in l and not l.startswith("#"))
        if fields.get("Exec", "").split()[:2] != ["harmolin", "%f"]:
            problem(f"Exec is {fields.get('Exec')!r}, not 'harmolin %f'")
        for mime in ("audio/midi", "audio/x-midi"):
            if mime not in fields.get("MimeType", "").split(";"):
                problem(f"MimeType does not declare {mime}")
        for cat in ("Audio", "Music", "Education"):
            if cat not in fields.get("Categories", "").split(";"):
                problem(f"Categories lacks {cat}")
        if fields.get("Icon") != ARGS.app_id:
            problem(f"Icon is {fields.get('Icon')!r}")
        if not glob.glob(os.path.join(root, "usr/share/icons/hicolor/*/apps", ARGS.app_id + ".*")):
            problem("no icon of the entry's name is in the icon theme")
        broken = text.replace("Categories=AudioVideo;", "Categories=").replace("Type=Application", "Type=Program")
        if not validator_fails_on(lambda p: ["desktop-file-validate", p], broken, ".desktop"):
            problem("desktop-file-validate accepts a broken entry: it checks nothing here")


def appstream_issues(out):
    return [l for l in out.splitlines() if re.match(r"\s*[EW]: ", l)]


def check_appstream():
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "root")
        unpack(root)
        meta = os.path.join(root, "usr/share/metainfo", ARGS.app_id + ".metainfo.xml")
        rc, out, err = run(["appstreamcli", "validate", "--no-net", "--explain", meta])
        if rc != 0 or appstream_issues(out + err):
            problem(f"appstreamcli validate: exit {rc}: {appstream_issues(out + err)}")
        rc, out, err = run(["appstreamcli", "validate-tree", "--no-net", root])
        if rc != 0 or appstream_issues(out + err):
            problem(f"appstreamcli validate-tree: exit {rc}: {appstream_issues(out + err)}")
        with open(meta) as f:
            text = f.read()
        broken = re.sub(r"<summary>.*?</summary>", "", text).replace("<name>Harmolin</name>", "")
        if not validator_fails_on(lambda p: ["appstreamcli", "validate", "--no-net", p], broken, ".metainfo.xml"):
            problem("appstreamcli accepts metadata without name and summary: it checks nothing here")

        tree = ET.parse(meta).getroot()
        if tree.findtext("id") != ARGS.app_id:
            problem(f"the component id is {tree.findtext('id')}")
        launchable = tree.findtext("launchable")
        if not os.path.exists(os.path.join(root, "usr/share/applications", launchable or "-")):
            problem(f"the launchable {launchable} is not installed")
        releases = [r.get("version") for r in tree.iter("release")]
        if releases[:1] != [ARGS.version]:
            problem(f"the newest release is {releases[:1]}, not {ARGS.version}")
        shots = list(tree.iter("screenshot"))
        if not shots or shots[0].get("type") != "default":
            problem("no default screenshot comes first")
        for shot in shots:
            image = shot.find("image")
            name = image.text.rsplit("/", 1)[-1]
            made = os.path.join(ARGS.build, "desktop/screenshots", name)
            size = png_size(made) if os.path.exists(made) else None
            if not size:
                problem(f"the screenshot {name} was not made by the build")
            elif (size[0], size[1]) != (int(image.get("width")), int(image.get("height"))):
                problem(f"the screenshot {name} is {size[0]}x{size[1]}, the metadata says otherwise")
            if not shot.findtext("caption"):
                problem(f"the screenshot {name} has no caption")


def help_terms(help_text):
    """What --help says: its terms ("--documents DIR", "wait MS") each with its text, and its
    paragraphs, whitespace folded. A term stands two columns in with its text from column 24, or
    alone on its line with the text below; a paragraph's lines stand two columns in."""
    lines = help_text.splitlines()
    entries, paragraphs, current = [], [], []
    for i, line in enumerate(lines):
        nxt = lines[i + 1] if i + 1 < len(lines) else ""
        if re.match(r"^ {24}\S", line) and entries and not current:
            entries[-1][1].append(line.strip())
            continue
        if current and not re.match(r"^  \S", line):
            paragraphs.append(" ".join(current))
            current = []
        if not re.match(r"^  \S", line):
            continue
        inline = len(line) > 24 and line[22:24] == "  " and line[24] != " "
        alone = re.match(r"^ {24}\S", nxt) is not None
        if inline:
            entries.append((line[2:24].strip(), [line[24:].strip()]))
        elif alone:
            entries.append((line.strip(), []))
        else:
            current.append(line.strip())
    if current:
        paragraphs.append(" ".join(current))
    return [(term, " ".join(text)) for term, text in entries], paragraphs


def check_manuals():
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "root")
        unpack(root)
        env = clean_env(os.path.join(tmp, "home"))
        env.update({"MANWIDTH": "1000", "LC_ALL": "C.UTF-8", "MAN_KEEP_FORMATTING": ""})
        for program in ("harmolin", "harmolin-cli"):
            page = os.path.join(root, "usr/share/man/man1", program + ".1.gz")
            rc, shown, err = run(["man", "--warnings", "-l", page], env=env)
            if rc != 0 or err.strip():
                problem(f"man -l {program}.1.gz: exit {rc}, warnings: {err.strip()!r}")
            # One text: every term and paragraph of --help is in the page.
            _, helped, _ = run([os.path.join(root, "usr/bin", program), "--help"], env=env, check_rc=0)
            folded = " ".join(re.sub("[\u2010\u2011\u2212]", "-", shown).split())
            entries, paragraphs = help_terms(helped)
            if len(entries) < 10:
                problem(f"{program} --help lists only {len(entries)} terms")
            for t in [term + " " + text for term, text in entries] + paragraphs:
                if " ".join(t.split()) not in folded:
                    problem(f"the man page of {program} lacks {t!r} of --help")
            for section in ("OPTIONS" if program == "harmolin" else "COMMANDS", "FILES", "ENVIRONMENT") + (
                    ("KEYS", "SCRIPTS") if program == "harmolin" else ()):
                if f" {section} " not in folded:
                    problem(f"the man page of {program} has no {section} section")
        # A page with a mistake makes man say so.
        bad = os.path.join(tmp, "bad.1")
        with open(bad, "w") as f:
            f.write(".TH BAD 1\n.SH NAME\nbad \\- a page\n.XX not a request\n")
        _, _, err = run(["man", "--warnings", "-l", bad], env=env)
        if not err.strip():
            problem("man --warnings says nothing about a broken page: the check sees nothing")


def check_lintian():
    rc, out, err = run(["lintian", "--fail-on", "error,warning", "--tag-display-limit", "0", "-I", "-E",
                        "--pedantic", deb_path()])
    tags = [l for l in (out + err).splitlines() if re.match(r"^[EW]: ", l)]
    if rc != 0 or tags:
        problem(f"lintian: exit {rc}: {tags}")


def completions(script, words, cwd):
    """What bash completes for the words (the last one being completed)."""
    quoted = " ".join("'" + w.replace("'", "'\\''") + "'" for w in words)
    code = (f"source '{script}'; COMP_WORDS=({quoted}); COMP_CWORD={len(words) - 1}; "
            "_harmolin_cli; printf '%s\\n' \"${COMPREPLY[@]}\"")
    p = subprocess.run(["bash", "--norc", "--noprofile", "-c", code], capture_output=True, text=True, cwd=cwd)
    if p.returncode != 0 or p.stderr.strip():
        problem(f"completing {words}: exit {p.returncode}: {p.stderr.strip()}")
    return [l for l in p.stdout.splitlines() if l]


def check_completion():
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "root")
        unpack(root)
        script = os.path.join(root, "usr/share/bash-completion/completions/harmolin-cli")
        _, helped, _ = run([os.path.join(root, "usr/bin/harmolin-cli"), "--help"],
                           env=clean_env(os.path.join(tmp, "home")), check_rc=0)
        commands = re.search(r"^Commands:\n(.*?)\n\n", helped, re.S | re.M).group(1)
        terms = [term for term, _ in help_terms("\n" + commands + "\n")[0]]
        top = sorted({t.split()[0] for t in terms})
        midi = sorted({t.split()[1] for t in terms if t.startswith("midi ")})
        options = re.search(r"^Render options:\n(.*?)\n\n", helped, re.S | re.M).group(1)
        render_options = sorted({term.split()[0] for term, _ in help_terms("\n" + options + "\n")[0]})
        work = os.path.join(tmp, "files")
        os.makedirs(os.path.join(work, "sub"))
        for n in ("a song.mid", "take.midi", "notes.txt", "out.wav", "chord.flac", "record.csv"):
            open(os.path.join(work, n), "w").close()
        cases = [
            (["harmolin-cli", ""], top + ["--debug"]),
            (["harmolin-cli", "--debug", ""], top + ["--debug"]),
            (["harmolin-cli", "mi"], ["midi"]),
            (["harmolin-cli", "midi", ""], midi),
            (["harmolin-cli", "midi", "render", "x.mid", "out.wav", "--"], render_options),
            (["harmolin-cli", "midi", "render", "x.mid", "--instrument", ""], ["1", "2", "3"]),
            (["harmolin-cli", "voicing", "8", "3", "1", "1", "--"], ["--flats", "--lang"]),
            (["harmolin-cli", "rotator", "8", "1", "4", "--lang", ""], ["en", "it"]),
            (["harmolin-cli", "midi", "dump", ""], ["a song.mid", "sub", "take.midi"]),
            (["harmolin-cli", "midi", "render", "a song.mid", ""], ["chord.flac", "out.wav", "sub"]),
            (["harmolin-cli", "midi", "render", "a song.mid", "--kit", "2", ""], ["chord.flac", "out.wav", "sub"]),
            (["harmolin-cli", "audio", ""], ["devices"]),
            (["harmolin-cli", "listen", ""], ["chord.flac", "out.wav", "sub"]),
            (["harmolin-cli", "listen", "--instrument", ""], ["1", "2", "3"]),
            (["harmolin-cli", "listen", "out.wav", "--"], ["--flats", "--instrument", "--lang"]),
            (["harmolin-cli", "listen", "out.wav", "--lang", ""], ["en", "it"]),
            (["harmolin-cli", "listen", "out.wav", ""], []),
            (["harmolin-cli", "practice", ""], ["export"]),
            (["harmolin-cli", "practice", "export", "--"], ["--documents"]),
            (["harmolin-cli", "practice", "export", "--documents", ""], ["sub"]),
            (["harmolin-cli", "practice", "export", ""], ["record.csv", "sub"]),
        ]
        for words, expected in cases:
            got = sorted(completions(script, words, work))
            if got != sorted(expected):
                problem(f"completing {words[1:]}: {got}, not {sorted(expected)}")


def check_icons():
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "root")
        unpack(root)
        theme = os.path.join(root, "usr/share/icons/hicolor")
        for s in ARGS.icon_sizes.split(","):
            png = os.path.join(theme, f"{s}x{s}/apps/{ARGS.app_id}.png")
            size = png_size(png) if os.path.exists(png) else None
            if size != (int(s), int(s), 6):
                problem(f"{png}: {size}, not a {s}x{s} RGBA picture")
        # The window's own icon and the theme's 128 are one picture.
        if not filecmp.cmp(os.path.join(theme, f"128x128/apps/{ARGS.app_id}.png"),
                           os.path.join(root, "usr/share/harmolin/images/HLIcon.png"), shallow=False):
            problem("the 128 pixel icon differs from the app's window icon")
        # The scalable icon, drawn by librsvg, looks like the painted one.
        svg = os.path.join(theme, f"scalable/apps/{ARGS.app_id}.svg")
        ET.parse(svg)

        def pixels(path):
            p = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-vf", "scale=128:128", "-f", "rawvideo",
                                "-pix_fmt", "rgba", "-"], capture_output=True)
            return p.stdout
        drawn, painted = pixels(svg), pixels(os.path.join(theme, f"128x128/apps/{ARGS.app_id}.png"))
        if len(drawn) != 128 * 128 * 4 or len(painted) != len(drawn):
            problem(f"the icons could not be read back ({len(drawn)} and {len(painted)} bytes)")
            return
        diff = 0
        for i in range(0, len(drawn), 4):
            a_d, a_p = drawn[i + 3] / 255, painted[i + 3] / 255
            for c in range(3):
                diff += abs(drawn[i + c] * a_d - painted[i + c] * a_p)
        mean = diff / (128 * 128 * 3 * 255)
        print(f"scalable icon against the painted one: mean difference {mean:.4f}")
        if mean > 0.04:
            problem(f"the scalable icon differs from the painted one by {mean:.3f} on average")


CHECKS = {"package": check_package, "contents": check_contents, "unpacked": check_unpacked,
          "install": check_install, "desktop-entry": check_desktop_entry, "appstream": check_appstream,
          "manuals": check_manuals, "lintian": check_lintian, "completion": check_completion,
          "icons": check_icons}


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--icon-sizes", required=True)
    parser.add_argument("--harmolin", required=True, help="the build tree's program, for what it shows")
    parser.add_argument("--harmolin-cli", required=True)
    ARGS = parser.parse_args()
    CHECKS[ARGS.check]()
    if PROBLEMS:
        print(f"{len(PROBLEMS)} problem(s) in {ARGS.check}")
        sys.exit(1)
    print(f"{ARGS.check}: all holds")


if __name__ == "__main__":
    main()
