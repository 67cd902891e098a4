#!/usr/bin/env python3
"""How closely the slide viewer draws real decks: LibreOffice's bundled presentation templates
written as .pptx by LibreOffice itself, and the demo's deck, each slide drawn by our page in the web engine offscreen
and by LibreOffice to PDF, compared by SSIM on greyscale. Prints SSIM per slide, then the median,
mean and minimum. Arguments: the build folder (build) and the templates' folder."""

import base64
import glob
import json
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
TEMPLATES = sys.argv[2] if len(sys.argv) > 2 else "/usr/lib/libreoffice/share/template/common/presnt"
WIDTH = 960
DEMO = os.path.join(ROOT, "testserver", "fixtures", "demo.json")


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def office(profile, kind, out, *files):
    run("soffice", "--headless", "-env:UserInstallation=file://" + profile, "--convert-to", kind,
        "--outdir", out, *files)


def demo_decks(folder):
    """The demo's presentations, from the test deployment's media."""
    with open(DEMO, encoding="utf-8") as fixture:
        media = json.load(fixture).get("media", [])
    for item in media:
        if item.get("filename", "").lower().endswith(".pptx") and "base64" in item:
            with open(os.path.join(folder, "demo-" + item["uri"].rsplit("/", 1)[1] + ".pptx"),
                      "wb") as deck:
                deck.write(base64.b64decode(item["base64"]))


def page_height(pdf):
    """The page's height in whole pixels at WIDTH, so that LibreOffice's page fills its rows as
    our slide does: pdftoppm left to itself rounds it up, and our slide, centred in that, stands
    half a row low."""
    info = subprocess.run(["pdfinfo", pdf], check=True, stdout=subprocess.PIPE, text=True).stdout
    size = next(line for line in info.splitlines() if line.startswith("Page size:")).split()
    return round(WIDTH * float(size[4]) / float(size[2]))


def netpbm(data):
    """A binary PGM or PPM as (width, height, pixels)."""
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    samples = 3 if fields[0] == b"P6" else 1
    return width, height, data[at + 1:at + 1 + width * height * samples]


def grey(path):
    """LibreOffice's page, a greyscale PGM, as (width, height, pixels)."""
    with open(path, "rb") as image:
        return netpbm(image.read())


def shot(path):
    """Our slide, a PNG, in grey as pdftoppm makes it (ITU-R 601 luma); `convert FILE ppm:-` is
    all it asks of ImageMagick."""
    width, height, rgb = netpbm(subprocess.run(["convert", path, "ppm:-"], check=True,
                                               stdout=subprocess.PIPE).stdout)
    return width, height, bytes((299 * rgb[i] + 587 * rgb[i + 1] + 114 * rgb[i + 2] + 500) // 1000
                                for i in range(0, len(rgb), 3))


def integral(width, height, values):
    table = [0.0] * ((width + 1) * (height + 1))
    for y in range(height):
        row = 0.0
        for x in range(width):
            row += values[y * width + x]
            table[(y + 1) * (width + 1) + x + 1] = table[y * (width + 1) + x + 1] + row
    return table


def ssim(first, second, window=8, step=4):
    """Mean SSIM over square windows of both images (the same size)."""
    width, height, a = first
    _, _, b = second
    sums = [integral(width, height, values) for values in (
        a, b, [p * p for p in a], [q * q for q in b], [p * q for p, q in zip(a, b)])]
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    n = window * window
    scores = []
    for y in range(0, height - window + 1, step):
        for x in range(0, width - window + 1, step):
            top, bottom = y * (width + 1), (y + window) * (width + 1)
            sa, sb, saa, sbb, sab = (s[bottom + x + window] - s[bottom + x] - s[top + x + window]
                                     + s[top + x] for s in sums)
            ma, mb = sa / n, sb / n
            va, vb, cov = saa / n - ma * ma, sbb / n - mb * mb, sab / n - ma * mb
            scores.append(((2 * ma * mb + c1) * (2 * cov + c2)) /
                          ((ma * ma + mb * mb + c1) * (va + vb + c2)))
    return sum(scores) / len(scores)


def main():
    templates = sorted(glob.glob(os.path.join(TEMPLATES, "*.otp")))
    if not templates:
        print("no LibreOffice presentation templates in " + TEMPLATES + ": the demo's deck only",
              file=sys.stderr)
    shots = os.path.join(BUILD, "bench", "ovslideshots")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software")
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # Chromium's sandbox does not start for root
    scores = []
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, "profile")
        decks = os.path.join(work, "decks")
        os.makedirs(decks)
        if templates:
            office(profile, "pptx", decks, *templates)
        demo_decks(decks)
        for deck in sorted(glob.glob(os.path.join(decks, "*.pptx"))):
            name = os.path.splitext(os.path.basename(deck))[0]
            theirs = os.path.join(work, "theirs", name)
            os.makedirs(theirs)
            office(profile, "pdf", theirs, deck)
            pdf = os.path.join(theirs, name + ".pdf")
            run("pdftoppm", "-gray", "-aaVector", "no", "-scale-to-x", str(WIDTH), "-scale-to-y",
                str(page_height(pdf)), pdf, os.path.join(theirs, "page"))
            pages = sorted(glob.glob(os.path.join(theirs, "page-*.pgm")),
                           key=lambda page: int(page.rsplit("-", 1)[1].split(".")[0]))
            if not pages:
                continue
            width, height, _ = grey(pages[0])
            ours = os.path.join(work, "ours", name)
            subprocess.run([shots, deck, ours, str(width), str(height)], env=env, check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for number, page in enumerate(pages, 1):
                drawn = os.path.join(ours, "slide-%d.png" % number)
                score = 0.0
                if os.path.exists(drawn):
                    ours_grey, theirs_grey = shot(drawn), grey(page)
                    # The shots are taken at the page's size; a page of another size is no match.
                    if ours_grey[:2] == theirs_grey[:2]:
                        score = ssim(theirs_grey, ours_grey)
                scores.append(score)
                print("%-24s %3d  %.3f" % (name, number, score), flush=True)
    if scores:
        print("slides %d  median %.3f  mean %.3f  minimum %.3f" % (
            len(scores), statistics.median(scores), statistics.mean(scores), min(scores)))


if __name__ == "__main__":
    main()
