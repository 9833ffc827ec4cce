#!/usr/bin/env bash
# Collects every translatable text of the sources and forms into the English
# catalogue, where each text translates to itself, and into the Chinese and
# Japanese catalogues, which keep their translations: a new text shows up
# there as unfinished until it is translated by hand (lrelease counts them).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
ts="$here/resources/language/lan_en_us.ts"
lupdate -silent -no-obsolete -locations none "$here/src" -ts "$ts"
/usr/bin/python3 - "$ts" <<'PY'
import sys, xml.etree.ElementTree as ET
path = sys.argv[1]
tree = ET.parse(path)
for message in tree.iter('message'):
    source = message.find('source')
    tr = message.find('translation')
    if tr is None:
        tr = ET.SubElement(message, 'translation')
    if message.get('numerus') == 'yes':
        continue
    tr.attrib.pop('type', None)
    tr.text = source.text
tree.getroot().set('language', 'en_US')
tree.write(path, encoding='utf-8', xml_declaration=True)
PY
lupdate -silent -no-obsolete -locations none "$here/src" \
  -ts "$here/resources/language/lan_zh_cn.ts" "$here/resources/language/lan_ja_jp.ts"
