#!/usr/bin/env python3
"""Fails when a source includes a header of a layer it may not see.

Dependencies point downward only (see the Layout section of the README).
Each folder below names the folders its files may include; a folder not
listed takes the rule of its nearest listed parent. A header that is a
written-down seam between two game subsystems is listed in SEAMS with the
subsystems that may include it.

  check_layers.py SOURCE_DIR [STAMP_FILE]
"""
import os
import re
import sys

GAME_BASE = ['game/net', 'game/ui', 'game/audio', 'game/shell', 'platform', 'engine', 'roundcore',
             'common']
FEATURES = ['game/round', 'game/lobby', 'game/shop', 'game/tournament', 'game/social']

RULES = {
    'common': ['common'],
    'engine': ['engine', 'common'],
    'platform': ['platform', 'engine', 'common'],
    'game/net': ['game/net', 'engine', 'roundcore', 'common'],
    # The round's rules without any engine: the game, the simulator and the
    # server's content checks share them.
    'roundcore': ['roundcore', 'common'],
    'sim': ['sim', 'roundcore', 'common'],
    'game/ui': ['game/ui', 'game/net', 'engine', 'common'],
    'game/audio': ['game/audio', 'game/ui', 'game/net', 'engine', 'common'],
    'game/shell': GAME_BASE,
    'game/app': ['game'] + GAME_BASE,
    'game/main.cpp': ['game/app'],
    'server/core': ['server/core', 'common'],
    'server/store': ['server/store', 'server/core', 'common'],
    'server/content': ['server/content', 'server/core', 'roundcore', 'common'],
    'server/auth': ['server/auth', 'server/core', 'common'],
    'server/rules': ['server/rules', 'server/store', 'server/content', 'server/auth',
                     'server/core', 'common'],
    'server/http': ['server/http', 'server/rules', 'server/core', 'common'],
    'server/app': ['server', 'roundcore', 'common'],
    'server/main.cpp': ['server/app'],
    # Tests and benchmarks reach whatever they measure.
    'tests': ['tests', 'game', 'server', 'sim', 'platform', 'engine', 'roundcore', 'common'],
    'bench': ['bench', 'tests', 'game', 'server', 'sim', 'platform', 'engine', 'roundcore',
              'common'],
}
for feature in FEATURES:
    RULES[feature] = [feature] + GAME_BASE

# Headers one subsystem offers another, each explained in its own header.
SEAMS = {
    'game/lobby/level/LevelUpPopup.h': ['game/round/reward'],
    'game/shop/BubbleField.h': ['game/tournament'],
}

SOURCE_ROOTS = ['common', 'roundcore', 'engine', 'platform', 'game', 'server', 'sim', 'tests',
                'bench']
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def rule_for(path):
    parts = path.split('/')
    for n in range(len(parts), 0, -1):
        key = '/'.join(parts[:n])
        if key in RULES:
            return RULES[key]
    return None


def allowed(header, roots):
    return any(header == r or header.startswith(r + '/') for r in roots)


def main():
    src = sys.argv[1]
    faults = []
    for root in SOURCE_ROOTS:
        top = os.path.join(src, root)
        if not os.path.isdir(top):
            continue
        for folder, _, files in os.walk(top):
            for name in files:
                if not name.endswith(('.h', '.cpp')):
                    continue
                full = os.path.join(folder, name)
                path = os.path.relpath(full, src)
                roots = rule_for(path)
                if roots is None:
                    continue
                with open(full, encoding='utf-8') as f:
                    text = f.read()
                for header in INCLUDE.findall(text):
                    if header.split('/')[0] not in SOURCE_ROOTS:
                        continue  # a file beside it, or a generated one
                    if allowed(header, roots):
                        continue
                    if allowed(path, SEAMS.get(header, [])):
                        continue
                    faults.append(f'{path}: includes {header}, '
                                  f'which its layer may not see ({", ".join(roots)})')
    if faults:
        print('Layer rules broken:', file=sys.stderr)
        for fault in faults:
            print('  ' + fault, file=sys.stderr)
        return 1
    if len(sys.argv) > 2:
        with open(sys.argv[2], 'w') as f:
            f.write('ok\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
