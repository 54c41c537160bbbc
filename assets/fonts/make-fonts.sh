#!/usr/bin/env bash
# Rebuilds the committed font files from the OFL packages on npm (@fontsource/montserrat,
# @fontsource/roboto-mono, @fontsource/noto-sans-devanagari, @fontsource/noto-sans-symbols-2,
# @fontsource/noto-emoji). Those ship one WOFF file per script subset; Qt keeps only one file per
# family and style, so the subsets of each weight are merged into one TrueType file. Noto Sans
# Devanagari gives Hindi its letters (Montserrat has none), in Montserrat's weights; Noto Sans
# Symbols 2 the signs (ticks, the play sign) and Noto Emoji the emoji the texts use. Montserrat
# draws Latin text; the Devanagari face keeps its own Latin subset for the digits and signs
# inside Hindi text, which Qt sets in the same face as the letters around them.
# Needs npm and Debian's python3-fonttools.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
npm pack --silent @fontsource/montserrat@5.3.0 @fontsource/roboto-mono@5.3.0 \
  @fontsource/noto-sans-devanagari@5.3.0 @fontsource/noto-sans-symbols-2@5.3.0 @fontsource/noto-emoji@5.3.2 >/dev/null
mkdir montserrat roboto-mono noto-sans-devanagari noto-sans-symbols-2 noto-emoji
tar xzf fontsource-montserrat-5.3.0.tgz -C montserrat --strip-components=1
tar xzf fontsource-roboto-mono-5.3.0.tgz -C roboto-mono --strip-components=1
tar xzf fontsource-noto-sans-devanagari-5.3.0.tgz -C noto-sans-devanagari --strip-components=1
tar xzf fontsource-noto-sans-symbols-2-5.3.0.tgz -C noto-sans-symbols-2 --strip-components=1
tar xzf fontsource-noto-emoji-5.3.2.tgz -C noto-emoji --strip-components=1

merge() { # <package dir> <file prefix> <weight> <output> <family> [subsets]
  local files=()
  for subset in ${6:-latin latin-ext cyrillic cyrillic-ext vietnamese}; do
    local woff="$1/files/$2-$subset-$3-normal.woff"
    [ -f "$woff" ] || continue
    /usr/bin/python3 - "$woff" "$work/$2-$subset-$3.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
font.flavor = None
font.save(sys.argv[2])
PY
    files+=("$work/$2-$subset-$3.ttf")
  done
  if [ ${#files[@]} -eq 1 ]; then
    cp "${files[0]}" "$4"
  else
    /usr/bin/python3 -m fontTools.merge --output-file="$4" "${files[@]}" 2>/dev/null
  fi
  # One family name for every weight, so the weight alone picks the file.
  /usr/bin/python3 - "$4" "$5" <<'PY'
import sys
from fontTools.ttLib import TTFont
path, family = sys.argv[1], sys.argv[2]
font = TTFont(path)
names = {300: "Light", 400: "Regular", 500: "Medium", 600: "SemiBold", 700: "Bold"}
style = names[font["OS/2"].usWeightClass]
table = font["name"]
for record in list(table.names):
    if record.nameID in (1, 2, 4, 6, 16, 17):
        table.removeNames(nameID=record.nameID)
for nameID, text in ((1, family), (2, style), (4, f"{family} {style}"),
                     (6, f"{family}-{style}"), (16, family), (17, style)):
    table.setName(text, nameID, 3, 1, 0x409)
    table.setName(text, nameID, 1, 0, 0)
font.save(path)
PY
}

for w in 300 400 500 600 700; do
  merge montserrat montserrat "$w" "$here/Montserrat-$w.ttf" Montserrat
done
for w in 300 400 500 600 700; do
  merge noto-sans-devanagari noto-sans-devanagari "$w" "$here/NotoSansDevanagari-$w.ttf" "Noto Sans Devanagari" "devanagari latin"
done
merge noto-sans-symbols-2 noto-sans-symbols-2 400 "$here/NotoSansSymbols2-400.ttf" "Noto Sans Symbols 2" symbols
merge noto-emoji noto-emoji 400 "$here/NotoEmoji-400.ttf" "Noto Emoji" emoji
for w in 400 500; do
  merge roboto-mono roboto-mono "$w" "$here/RobotoMono-$w.ttf" RobotoMono
done
cp montserrat/LICENSE "$here/OFL-Montserrat.txt"
cp roboto-mono/LICENSE "$here/OFL-RobotoMono.txt"
cp noto-sans-devanagari/LICENSE "$here/OFL-NotoSansDevanagari.txt"
cp noto-sans-symbols-2/LICENSE "$here/OFL-NotoSansSymbols2.txt"
cp noto-emoji/LICENSE "$here/OFL-NotoEmoji.txt"
