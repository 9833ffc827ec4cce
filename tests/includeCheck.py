#!/usr/bin/python3
"""The include check itself: on a copy of src/ with one include of each kind
that goes the wrong way (quoted, angle-bracket, a form's generated header),
it names every one and fails; on the tree as it is it passes."""
import os
import shutil
import subprocess
import sys
import tempfile

root = sys.argv[1]
check = os.path.join(root, 'scripts', 'check-includes.py')
bad = [
    ('app/logging.cpp', '#include <window/tarvo.h>', 'app/logging.cpp includes window/tarvo.h'),
    ('image/stretch.cpp', '#include "ui_tarvo.h"', 'image/stretch.cpp includes ui_tarvo.h'),
    ('remote/msgClient.cpp', '#include "window/tarvo.h"', 'remote/msgClient.cpp includes window/tarvo.h'),
    ('camera/liveCapThread.cpp', '#include "tarvo.h"', 'camera/liveCapThread.cpp includes "tarvo.h" without its folder'),
]
if subprocess.run([sys.executable, check, os.path.join(root, 'src')]).returncode != 0:
    sys.exit('the tree itself fails the check')
with tempfile.TemporaryDirectory() as tmp:
    copy = os.path.join(tmp, 'src')
    shutil.copytree(os.path.join(root, 'src'), copy)
    for path, line, _ in bad:
        with open(os.path.join(copy, path), 'a') as f:
            f.write('\n' + line + '\n')
    run = subprocess.run([sys.executable, check, copy], capture_output=True, text=True)
    missed = [said for _, _, said in bad if said not in run.stdout]
    if run.returncode == 0 or missed:
        sys.exit('not caught: %s\n%s' % (missed, run.stdout))
print('ok')
