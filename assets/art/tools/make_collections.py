"""Writes the 256 collection pieces and their silhouettes from
collections_recipe.txt and the object drawings in pieces_objs.py.

item_<i>.svg   — the piece in colour with a soft drop shadow (96 x 96)
shadow_<i>.svg — the same outline as a flat dark plum silhouette at 60 %
                 with a faint lighter inner edge (what a missing piece shows)
"""
import os, sys
sys.path.insert(0, os.path.dirname(__file__))
from pieces_lib import Pc
from pieces_objs import O

HERE = os.path.dirname(__file__)
OUT = os.path.join(HERE, '..', 'collections')

SHADOW = ('<filter id="ds" x="-20%" y="-20%" width="140%" height="150%"><feGaussianBlur in="SourceAlpha" stdDeviation="2.5"/>'
          '<feOffset dy="3" result="b"/><feFlood flood-color="#3a1d5c" flood-opacity="0.35"/><feComposite in2="b" operator="in"/>'
          '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')
# silhouette: the piece's alpha filled plum at 60 %, plus a 2 px lighter rim just inside the outline
SIL = ('<filter id="sil" x="-10%" y="-10%" width="120%" height="120%">'
       '<feComponentTransfer in="SourceAlpha" result="a"><feFuncA type="discrete" tableValues="0 1 1 1"/></feComponentTransfer>'
       '<feFlood flood-color="#3a1d5c" flood-opacity="0.6"/><feComposite in2="a" operator="in" result="fill"/>'
       '<feMorphology in="a" operator="erode" radius="2.2" result="e"/>'
       '<feComposite in="a" in2="e" operator="out" result="rim"/>'
       '<feFlood flood-color="#9a7ac8" flood-opacity="0.45"/><feComposite in2="rim" operator="in" result="rimc"/>'
       '<feMerge><feMergeNode in="fill"/><feMergeNode in="rimc"/></feMerge></filter>')


def parse():
    rooms = []
    with open(os.path.join(HERE, 'collections_recipe.txt')) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            head, items = line.split(':', 1)
            idx, name = head.split()
            toks = items.split()
            assert len(toks) == 16, (name, len(toks))
            rooms.append((int(idx), name, [t.split(':', 1) if ':' in t else (t, None) for t in toks]))
    return rooms


def draw(name, col):
    p = Pc()
    fn = O[name]
    fn(p, col) if col else fn(p)
    return ''.join(p.defs.values()), ''.join(p.out)


def write(path, defs, body):
    with open(path, 'w') as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">'
                f'<defs>{defs}</defs>{body}</svg>\n')


def main():
    os.makedirs(OUT, exist_ok=True)
    for r, rname, items in parse():
        for k, (name, col) in enumerate(items):
            i = r * 16 + k
            defs, body = draw(name, col)
            # scale slightly into the box so outlines and shadows never touch the edge
            g = f'<g transform="translate(48 48) scale(0.9) translate(-48 -48)">{body}</g>'
            write(os.path.join(OUT, f'item_{i}.svg'), defs + SHADOW, f'<g filter="url(#ds)">{g}</g>')
            write(os.path.join(OUT, f'shadow_{i}.svg'), defs + SIL, f'<g filter="url(#sil)">{g}</g>')


if __name__ == '__main__':
    main()
