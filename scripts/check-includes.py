#!/usr/bin/python3
"""Fails when a program source includes a folder it may not include.

app is at the bottom, image above it, camera above image, window above them;
planner and accessories above window; remote on its own. Each folder's README
says the same in its "May include" line. Every include of a program header
names its folder ("camera/cameraSdk.h"); a form's generated header
("ui_tarvo.h") belongs to the folder of its .ui file. Quoted and angle-bracket
includes are both checked.

Usage: check-includes.py [SRC_DIR]   (default: the src/ beside this script)"""
import os
import re
import sys

ALLOWED = {
    'app': {'app'},
    'image': {'app', 'image'},
    'camera': {'app', 'image', 'camera'},
    'window': {'app', 'image', 'camera', 'window', 'planner', 'accessories', 'remote'},
    'planner': {'app', 'image', 'camera', 'window', 'planner'},
    'accessories': {'app', 'image', 'camera', 'window', 'accessories'},
    'remote': {'remote'},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)

src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
headers = {}  # bare file name -> folder, for includes that leave the folder out
forms = {}  # ui_X.h -> folder of X.ui
for folder in ALLOWED:
    d = os.path.join(src, folder)
    if os.path.isdir(d):
        for f in os.listdir(d):
            if f.endswith('.h'):
                headers[f] = folder
            elif f.endswith('.ui'):
                forms['ui_' + f[:-3] + '.h'] = folder

faults = []
for entry in sorted(os.listdir(src)):
    path = os.path.join(src, entry)
    if os.path.isfile(path) and entry.endswith(('.cpp', '.h')):
        faults.append('%s: program source directly in src/' % entry)
for folder in sorted(ALLOWED):
    d = os.path.join(src, folder)
    if not os.path.isdir(d):
        continue
    for f in sorted(os.listdir(d)):
        if not f.endswith(('.cpp', '.h')):
            continue
        text = open(os.path.join(d, f), encoding='utf-8', errors='replace').read()
        for name in INCLUDE.findall(text):
            target = None
            if '/' in name and name.split('/', 1)[0] in ALLOWED:
                target = name.split('/', 1)[0]
            elif name in forms:
                target = forms[name]
            elif name in headers:
                faults.append('%s/%s includes "%s" without its folder' % (folder, f, name))
                continue
            if target and target not in ALLOWED[folder]:
                faults.append('%s/%s includes %s (%s may not include %s)' % (folder, f, name, folder, target))
for line in faults:
    print(line)
sys.exit(1 if faults else 0)
