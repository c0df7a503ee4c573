"""Drawing library for the collection pieces: each piece is a small themed
object drawn in a 96 x 96 box from shaded primitives (every fill gets a
vertical gradient from its base colour and a darker outline)."""
import math

PLUM = '#3a1d5c'


def _rgb(h):
    h = h.lstrip('#')
    if len(h) == 3:
        h = ''.join(ch * 2 for ch in h)
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def _hex(c):
    return '#%02x%02x%02x' % tuple(max(0, min(255, round(v))) for v in c)


def mix(h, other, t):
    a, b = _rgb(h), _rgb(other)
    return _hex(tuple(a[i] + (b[i] - a[i]) * t for i in range(3)))


def light(h, t=0.4):
    return mix(h, '#ffffff', t)


def dark(h, t=0.3):
    return mix(h, '#000000', t)


class Pc:
    """A piece canvas. Methods append shapes; ids of gradients derive from colours."""

    def __init__(self):
        self.defs = {}
        self.out = []
        self.sw = 3

    # paint
    def g(self, col):
        gid = 'p' + col.lstrip('#')
        if gid not in self.defs:
            self.defs[gid] = (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
                              f'<stop offset="0" stop-color="{light(col, 0.38)}"/><stop offset="0.55" stop-color="{col}"/>'
                              f'<stop offset="1" stop-color="{dark(col, 0.18)}"/></linearGradient>')
        return f'url(#{gid})'

    def rg(self, col):
        gid = 'r' + col.lstrip('#')
        if gid not in self.defs:
            self.defs[gid] = (f'<radialGradient id="{gid}" cx="0.38" cy="0.32" r="0.7">'
                              f'<stop offset="0" stop-color="{light(col, 0.55)}"/><stop offset="0.5" stop-color="{col}"/>'
                              f'<stop offset="1" stop-color="{dark(col, 0.25)}"/></radialGradient>')
        return f'url(#{gid})'

    def _st(self, col, w=None):
        return f'stroke="{dark(col, 0.5)}" stroke-width="{w if w is not None else self.sw}" stroke-linejoin="round" stroke-linecap="round"'

    def add(self, s):
        self.out.append(s)
        return self

    # primitives
    def C(self, cx, cy, r, col, rad=False, w=None):
        return self.add(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{self.rg(col) if rad else self.g(col)}" {self._st(col, w)}/>')

    def E(self, cx, cy, rx, ry, col, rot=0, w=None):
        t = f' transform="rotate({rot} {cx} {cy})"' if rot else ''
        return self.add(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{self.g(col)}" {self._st(col, w)}{t}/>')

    def R(self, x, y, w, h, col, rx=4, rot=0, sw=None):
        t = f' transform="rotate({rot} {x + w / 2} {y + h / 2})"' if rot else ''
        return self.add(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{self.g(col)}" {self._st(col, sw)}{t}/>')

    def P(self, d, col, w=None, tf=''):
        t = f' transform="{tf}"' if tf else ''
        return self.add(f'<path d="{d}" fill="{self.g(col)}" {self._st(col, w)}{t}/>')

    def F(self, d, col, op=1, tf=''):
        """flat fill, no outline (details)"""
        t = f' transform="{tf}"' if tf else ''
        o = f' opacity="{op}"' if op != 1 else ''
        return self.add(f'<path d="{d}" fill="{col}"{o}{t}/>')

    def Poly(self, pts, col, w=None):
        return self.add(f'<polygon points="{pts}" fill="{self.g(col)}" {self._st(col, w)}/>')

    def L(self, d, col, w=4, op=1):
        o = f' opacity="{op}"' if op != 1 else ''
        return self.add(f'<path d="{d}" fill="none" stroke="{col}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"{o}/>')

    def dot(self, cx, cy, r, col, op=1):
        o = f' opacity="{op}"' if op != 1 else ''
        return self.add(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{col}"{o}/>')

    def gl(self, cx, cy, rx, ry, rot=0, op=0.5):
        t = f' transform="rotate({rot} {cx} {cy})"' if rot else ''
        return self.add(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="#fff" opacity="{op}"{t}/>')

    def star(self, cx, cy, ro, ri, col, n=5, rot=-90, w=None):
        pts = []
        for i in range(2 * n):
            r = ro if i % 2 == 0 else ri
            a = math.radians(rot + i * 180 / n)
            pts.append(f'{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}')
        return self.Poly(' '.join(pts), col, w)

    def eyes(self, x1, x2, y, r=3.2):
        for x in (x1, x2):
            self.dot(x, y, r, PLUM)
            self.dot(x - r * 0.35, y - r * 0.4, r * 0.4, '#fff')
        return self

    def group(self, tf):
        self.out.append(f'<g transform="{tf}">')
        return self

    def end(self):
        self.out.append('</g>')
        return self


def heart_d(cx, cy, s):
    return (f'M{cx},{cy + 14 * s}C{cx - 26 * s},{cy - 2 * s} {cx - 20 * s},{cy - 22 * s} {cx - 9 * s},{cy - 20 * s}'
            f'C{cx - 3 * s},{cy - 19 * s} {cx},{cy - 14 * s} {cx},{cy - 10 * s}C{cx},{cy - 14 * s} {cx + 3 * s},{cy - 19 * s} {cx + 9 * s},{cy - 20 * s}'
            f'C{cx + 20 * s},{cy - 22 * s} {cx + 26 * s},{cy - 2 * s} {cx},{cy + 14 * s}Z')


def petals(p, cx, cy, n, r, pr, col, rot=0):
    for i in range(n):
        a = rot + i * 360 / n
        p.E(cx, cy - r, pr * 0.62, pr, col, 0, 2.5) if False else None
        p.add(f'<ellipse cx="{cx}" cy="{cy - r}" rx="{pr * 0.66:.1f}" ry="{pr}" fill="{p.g(col)}" {p._st(col, 2.5)} transform="rotate({a:.1f} {cx} {cy})"/>')
