#!/usr/bin/python3
"""Fails when a program source includes a folder above its own.

app is at the bottom, image above it, camera above image, window above them,
and planner, accessories and remote beside or above window. Every include of
a program header names its folder ("camera/cameraSdk.h")."""
import os
import re
import sys

ALLOWED = {
    'app': {'app'},
    'image': {'app', 'image'},
    'camera': {'app', 'image', 'camera'},
    'window': {'app', 'image', 'camera', 'window', 'planner', 'accessories', 'remote'},
    'planner': {'app', 'image', 'camera', 'window', 'planner', 'accessories', 'remote'},
    'accessories': {'app', 'image', 'camera', 'window', 'planner', 'accessories', 'remote'},
    'remote': {'app', 'image', 'camera', 'window', 'planner', 'accessories', 'remote'},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

src = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
headers = {}
for folder in ALLOWED:
    d = os.path.join(src, folder)
    if os.path.isdir(d):
        for f in os.listdir(d):
            if f.endswith('.h'):
                headers[f] = folder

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
            if '/' in name:
                target = name.split('/', 1)[0]
                if target in ALLOWED and target not in ALLOWED[folder]:
                    faults.append('%s/%s includes %s (%s may not include %s)' % (folder, f, name, folder, target))
            elif name in headers:
                faults.append('%s/%s includes "%s" without its folder' % (folder, f, name))
for line in faults:
    print(line)
sys.exit(1 if faults else 0)
