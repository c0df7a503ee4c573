"""Small helpers for writing Quillmoor's SVG art: a document that collects
gradients and filters once, plus the shared icon drawings (coin, ticket, key,
chest, star ...) that several screens reuse so they all look alike."""
import math, os

PLUM = '#3a1d5c'
PLUM_TOP = '#6b3fa0'
FONT = 'font-family="DejaVu Sans" font-weight="bold"'

PAL = {
    'plum': ('#6b3fa0', '#3a1d5c'), 'gold': ('#ffe27a', '#f4a722'),
    'blue': ('#5fb8ff', '#1e6fd9'), 'red': ('#ff7a7a', '#d62839'),
    'green': ('#7be38a', '#23a447'), 'yellow': ('#ffe066', '#f2a900'),
    'purple': ('#d38cff', '#8a3ed6'), 'paper': ('#fffaf0', '#f3e6d0'),
    'go': ('#7be38a', '#1f9e4a'), 'warn': ('#ff8a65', '#d84315'),
    'ticket': ('#ff9ad5', '#e0449a'), 'key': ('#6ff0e0', '#13a39a'),
    'gray': ('#d9d4e0', '#8d86a0'),
}
OUT = {'gold': '#a8620b', 'blue': '#134a96', 'red': '#8e1424', 'green': '#146b2f',
       'yellow': '#a06a00', 'purple': '#56208f', 'go': '#146b2f', 'warn': '#8a2a0c',
       'ticket': '#9a1f62', 'key': '#0b6660', 'plum': '#2a1245', 'gray': '#5a5468',
       'paper': '#c9ad80'}


class Doc:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = {}
        self.body = []

    # --- definitions -------------------------------------------------
    def lg(self, gid, *stops, x1=0, y1=0, x2=0, y2=1):
        if gid not in self.defs:
            n = len(stops)
            ss = []
            for i, s in enumerate(stops):
                if isinstance(s, tuple):
                    off, col = float(s[0]), s[1]
                    op = s[2] if len(s) > 2 else 1
                else:
                    off, col, op = (i / (n - 1) if n > 1 else 0), s, 1
                ss.append(f'<stop offset="{off:g}" stop-color="{col}"' +
                          (f' stop-opacity="{op:g}"' if op != 1 else '') + '/>')
            self.defs[gid] = (f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">'
                              + ''.join(ss) + '</linearGradient>')
        return f'url(#{gid})'

    def pal(self, name):
        return self.lg('g_' + name, *PAL[name])

    def rg(self, gid, *stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
        if gid not in self.defs:
            n = len(stops)
            ss = []
            for i, s in enumerate(stops):
                if isinstance(s, tuple):
                    off, col = float(s[0]), s[1]
                    op = s[2] if len(s) > 2 else 1
                else:
                    off, col, op = (i / (n - 1) if n > 1 else 0), s, 1
                ss.append(f'<stop offset="{off:g}" stop-color="{col}"' +
                          (f' stop-opacity="{op:g}"' if op != 1 else '') + '/>')
            f = ''
            if fx is not None:
                f = f' fx="{fx}" fy="{fy}"'
            self.defs[gid] = (f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}"{f}>'
                              + ''.join(ss) + '</radialGradient>')
        return f'url(#{gid})'

    def shadow(self, fid='sh', dy=4, sd=4, op=0.35):
        if fid not in self.defs:
            self.defs[fid] = (
                f'<filter id="{fid}" x="-30%" y="-30%" width="160%" height="170%">'
                f'<feGaussianBlur in="SourceAlpha" stdDeviation="{sd}"/>'
                f'<feOffset dy="{dy}" result="b"/>'
                f'<feFlood flood-color="{PLUM}" flood-opacity="{op}"/>'
                f'<feComposite in2="b" operator="in"/>'
                f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')
        return f'url(#{fid})'

    def blur(self, fid, sd):
        if fid not in self.defs:
            self.defs[fid] = (f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%">'
                              f'<feGaussianBlur stdDeviation="{sd}"/></filter>')
        return f'url(#{fid})'

    def glow(self, fid='glow', sd=6, col='#fff3b0'):
        if fid not in self.defs:
            self.defs[fid] = (
                f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%">'
                f'<feGaussianBlur in="SourceAlpha" stdDeviation="{sd}"/>'
                f'<feFlood flood-color="{col}" flood-opacity="0.9"/>'
                f'<feComposite operator="in" result="g"/>'
                f'<feMerge><feMergeNode in="g"/><feMergeNode in="SourceGraphic"/></feMerge></filter>')
        return f'url(#{fid})'

    def clip(self, cid, inner):
        cid = 'c_' + cid  # own namespace: a gradient may share the short name
        if cid not in self.defs:
            self.defs[cid] = f'<clipPath id="{cid}">{inner}</clipPath>'
        return f'url(#{cid})'

    def raw_def(self, key, text):
        if key not in self.defs:
            self.defs[key] = text

    def add(self, *parts):
        self.body.extend(parts)
        return self

    def text(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}"><defs>' + ''.join(self.defs.values()) +
                '</defs>' + ''.join(self.body) + '</svg>\n')

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(self.text())


# --- geometry helpers ----------------------------------------------------
def star_pts(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append(f'{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}')
    return ' '.join(pts)


def burst_path(cx, cy, ro, n=16, width_deg=None):
    """Sun rays: n wedge triangles from the centre."""
    w = width_deg or (180 / n)
    d = []
    for i in range(n):
        a0 = math.radians(i * 360 / n - w / 2)
        a1 = math.radians(i * 360 / n + w / 2)
        d.append(f'M{cx},{cy}L{cx + ro * math.cos(a0):.1f},{cy + ro * math.sin(a0):.1f}'
                 f'L{cx + ro * math.cos(a1):.1f},{cy + ro * math.sin(a1):.1f}Z')
    return ''.join(d)


def heading(x, y, s, size, fill='#fff', stroke=PLUM, sw=6, anchor='middle', extra=''):
    return (f'<text x="{x}" y="{y}" text-anchor="{anchor}" {FONT} font-size="{size}" fill="{fill}" '
            f'stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round" paint-order="stroke" {extra}>{s}</text>')


def gloss_ellipse(cx, cy, rx, ry, op=0.38):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="#fff" opacity="{op}"/>'


# --- shared panels and buttons -------------------------------------------
def panel(d, x, y, w, h, rx=22, kind='plum', sw=4, shadow=True, gloss=True):
    f = d.pal(kind)
    s = f' filter="{d.shadow()}"' if shadow else ''
    out = [f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{f}" stroke="{OUT[kind]}" stroke-width="{sw}"{s}/>']
    if gloss:
        out.append(f'<rect x="{x + 8}" y="{y + 6}" width="{w - 16}" height="{min(h * 0.38, 60):.0f}" rx="{max(rx - 6, 4)}" fill="#fff" opacity="0.22"/>')
    return ''.join(out)


def pill_button(d, x, y, w, h, kind='go', label=None, size=None, icon=''):
    f = d.pal(kind)
    rx = h / 2
    out = [f'<g filter="{d.shadow()}">',
           f'<rect x="{x}" y="{y + 4}" width="{w}" height="{h}" rx="{rx}" fill="{OUT[kind]}"/>',
           f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{f}" stroke="{OUT[kind]}" stroke-width="4"/>',
           f'<rect x="{x + h * 0.3:.1f}" y="{y + 5}" width="{w - h * 0.6:.1f}" height="{h * 0.36:.1f}" rx="{h * 0.18:.1f}" fill="#fff" opacity="0.4"/>',
           icon]
    if label:
        sz = size or h * 0.45
        out.append(heading(x + w / 2, y + h / 2 + sz * 0.36, label, sz, stroke=OUT[kind], sw=5))
    out.append('</g>')
    return ''.join(out)


def round_button(d, cx, cy, r, kind='blue', icon=''):
    f = d.pal(kind)
    return (f'<g filter="{d.shadow()}"><circle cx="{cx}" cy="{cy + 3}" r="{r}" fill="{OUT[kind]}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{f}" stroke="{OUT[kind]}" stroke-width="4"/>'
            f'<ellipse cx="{cx}" cy="{cy - r * 0.45:.1f}" rx="{r * 0.66:.1f}" ry="{r * 0.36:.1f}" fill="#fff" opacity="0.38"/>'
            f'{icon}</g>')


# --- shared icons (drawn in a box of size s at x, y) -----------------------
def coin(d, cx, cy, r):
    g = d.pal('gold')
    d.lg('g_coin_in', '#f4a722', '#ffe27a')
    return (f'<g><circle cx="{cx}" cy="{cy + r * 0.1:.1f}" r="{r}" fill="#c27810" stroke="#a8620b" stroke-width="{max(r * 0.09, 1.5):.1f}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{g}" stroke="#a8620b" stroke-width="{max(r * 0.09, 1.5):.1f}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r * 0.72:.1f}" fill="url(#g_coin_in)" stroke="#d88a12" stroke-width="{max(r * 0.06, 1):.1f}"/>'
            f'<polygon points="{star_pts(cx, cy + r * 0.03, r * 0.46, r * 0.2)}" fill="#fff3b8" stroke="#c27810" stroke-width="{max(r * 0.05, 1):.1f}" stroke-linejoin="round"/>'
            f'<ellipse cx="{cx - r * 0.25:.1f}" cy="{cy - r * 0.5:.1f}" rx="{r * 0.45:.1f}" ry="{r * 0.22:.1f}" fill="#fff" opacity="0.45" transform="rotate(-25 {cx - r * 0.25:.1f} {cy - r * 0.5:.1f})"/></g>')


def coin_stack(d, cx, cy, r):
    out = []
    for i in range(3):
        yy = cy + r * 0.5 - i * r * 0.28
        out.append(f'<ellipse cx="{cx}" cy="{yy + r * 0.12:.1f}" rx="{r}" ry="{r * 0.42:.1f}" fill="#c27810" stroke="#a8620b" stroke-width="2"/>'
                   f'<ellipse cx="{cx}" cy="{yy:.1f}" rx="{r}" ry="{r * 0.42:.1f}" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="2"/>')
    return ''.join(out) + coin(d, cx + r * 0.35, cy - r * 0.45, r * 0.75)


def ticket(d, cx, cy, w, rot=-12):
    h = w * 0.6
    x, y = cx - w / 2, cy - h / 2
    n = h * 0.18
    f = d.pal('ticket')
    path = (f'M{x + 8},{y}H{x + w - 8}Q{x + w},{y} {x + w},{y + 8}V{cy - n}A{n},{n} 0 0 0 {x + w},{cy + n}'
            f'V{y + h - 8}Q{x + w},{y + h} {x + w - 8},{y + h}H{x + 8}Q{x},{y + h} {x},{y + h - 8}V{cy + n}'
            f'A{n},{n} 0 0 0 {x},{cy - n}V{y + 8}Q{x},{y} {x + 8},{y}Z')
    sw = max(w * 0.05, 1.5)
    return (f'<g transform="rotate({rot} {cx} {cy})"><path d="{path}" fill="{f}" stroke="#9a1f62" stroke-width="{sw:.1f}" stroke-linejoin="round"/>'
            f'<line x1="{x + w * 0.3:.1f}" y1="{y + 5}" x2="{x + w * 0.3:.1f}" y2="{y + h - 5}" stroke="#fff" stroke-width="{sw * 0.6:.1f}" stroke-dasharray="{w * 0.05:.1f},{w * 0.04:.1f}" opacity="0.8"/>'
            f'<polygon points="{star_pts(cx + w * 0.12, cy, h * 0.3, h * 0.13)}" fill="#fff6fb" stroke="#c2307f" stroke-width="{sw * 0.5:.1f}" stroke-linejoin="round"/>'
            f'<rect x="{x + 6}" y="{y + 4}" width="{w - 12}" height="{h * 0.28:.1f}" rx="{h * 0.12:.1f}" fill="#fff" opacity="0.35"/></g>')


def key_icon(d, cx, cy, s, rot=-40, kind='key'):
    """A chunky key about s long, centred."""
    f = d.pal(kind)
    o = OUT[kind]
    sw = max(s * 0.05, 1.5)
    r = s * 0.22
    bx = cx - s * 0.28
    return (f'<g transform="rotate({rot} {cx} {cy})">'
            f'<path d="M{bx + r * 0.6:.1f},{cy - s * 0.07:.1f}H{cx + s * 0.48:.1f}V{cy + s * 0.07:.1f}H{cx + s * 0.42:.1f}V{cy + s * 0.22:.1f}H{cx + s * 0.3:.1f}V{cy + s * 0.07:.1f}H{cx + s * 0.22:.1f}V{cy + s * 0.17:.1f}H{cx + s * 0.1:.1f}V{cy + s * 0.07:.1f}H{bx + r * 0.6:.1f}Z" fill="{f}" stroke="{o}" stroke-width="{sw:.1f}" stroke-linejoin="round"/>'
            f'<circle cx="{bx:.1f}" cy="{cy}" r="{r:.1f}" fill="{f}" stroke="{o}" stroke-width="{sw:.1f}"/>'
            f'<circle cx="{bx:.1f}" cy="{cy}" r="{r * 0.42:.1f}" fill="{o}" opacity="0.85"/>'
            f'<ellipse cx="{bx - r * 0.2:.1f}" cy="{cy - r * 0.55:.1f}" rx="{r * 0.55:.1f}" ry="{r * 0.25:.1f}" fill="#fff" opacity="0.5"/>'
            f'<rect x="{bx + r:.1f}" y="{cy - s * 0.06:.1f}" width="{s * 0.5:.1f}" height="{s * 0.035:.1f}" fill="#fff" opacity="0.45"/></g>')


def xp_star(d, cx, cy, r):
    f = d.lg('g_xp', '#9ff0ff', '#2f8cf0')
    return (f'<g><polygon points="{star_pts(cx, cy + r * 0.08, r, r * 0.5)}" fill="#134a96" stroke="#134a96" stroke-width="{r * 0.12:.1f}" stroke-linejoin="round"/>'
            f'<polygon points="{star_pts(cx, cy, r, r * 0.5)}" fill="{f}" stroke="#134a96" stroke-width="{r * 0.1:.1f}" stroke-linejoin="round"/>'
            f'<polygon points="{star_pts(cx, cy - r * 0.15, r * 0.55, r * 0.25)}" fill="#fff" opacity="0.35"/>'
            f'<text x="{cx}" y="{cy + r * 0.2:.1f}" text-anchor="middle" {FONT} font-size="{r * 0.55:.1f}" fill="#fff" stroke="#134a96" stroke-width="{r * 0.1:.1f}" paint-order="stroke">XP</text></g>')


def power_orb(d, cx, cy, r):
    f = d.rg('g_orb', '#f3c6ff', '#b35cf0', '#6a22b8', fx=0.4, fy=0.3)
    return (f'<g><circle cx="{cx}" cy="{cy}" r="{r}" fill="{f}" stroke="#56208f" stroke-width="{r * 0.09:.1f}"/>'
            f'<path d="M{cx + r * 0.12:.1f},{cy - r * 0.65:.1f}L{cx - r * 0.38:.1f},{cy + r * 0.1:.1f}H{cx - r * 0.02:.1f}L{cx - r * 0.14:.1f},{cy + r * 0.68:.1f}L{cx + r * 0.4:.1f},{cy - r * 0.12:.1f}H{cx + r * 0.04:.1f}Z" fill="#ffe066" stroke="#a06a00" stroke-width="{r * 0.07:.1f}" stroke-linejoin="round"/>'
            f'<ellipse cx="{cx - r * 0.3:.1f}" cy="{cy - r * 0.5:.1f}" rx="{r * 0.4:.1f}" ry="{r * 0.2:.1f}" fill="#fff" opacity="0.5" transform="rotate(-30 {cx - r * 0.3:.1f} {cy - r * 0.5:.1f})"/></g>')


CHEST_COLORS = {
    'wood': ('#c7813f', '#7a4418', '#4e2a0e', 'gold'),
    'red': ('#ff6b6b', '#b81d32', '#6e0d1c', 'gold'),
    'blue': ('#5fb8ff', '#1e5fc0', '#0f3675', 'gold'),
    'purple': ('#c57cff', '#7a2fc6', '#43146e', 'gold'),
    'gold': ('#ffe27a', '#e59a14', '#8a5306', 'plumtrim'),
    'green': ('#7be38a', '#1f9e4a', '#0e5a28', 'gold'),
}


def chest(d, cx, cy, w, color='wood', state='closed'):
    """Treasure chest about w wide, base centred at cx, bottom at cy.
    state: closed, open (lid up, glowing inside)."""
    top, bot, out, trim = CHEST_COLORS[color]
    body = d.lg(f'g_chest_{color}', top, bot)
    lidg = d.lg(f'g_chestlid_{color}', top, bot)
    tg = d.pal('gold') if trim == 'gold' else d.lg('g_chtrim_p', '#8b5fc8', '#3a1d5c')
    tout = '#a8620b' if trim == 'gold' else PLUM
    h = w * 0.5
    x = cx - w / 2
    y = cy - h
    sw = max(w * 0.025, 2)
    lh = w * 0.34
    parts = [f'<g>']
    parts.append(f'<ellipse cx="{cx}" cy="{cy + 2}" rx="{w * 0.55:.1f}" ry="{w * 0.07:.1f}" fill="{PLUM}" opacity="0.3"/>')
    if state == 'open':
        ig = d.rg('g_chest_inner', '#fffbe0', '#ffd54a', '#f49b12')
        # open lid tilted back
        parts.append(f'<path d="M{x + w * 0.04:.1f},{y}L{x + w * 0.1:.1f},{y - lh * 1.05:.1f}Q{cx},{y - lh * 1.6:.1f} {x + w * 0.9:.1f},{y - lh * 1.05:.1f}L{x + w * 0.96:.1f},{y}Z" fill="{out}" stroke="{tout}" stroke-width="{sw * 3.2:.1f}" stroke-linejoin="round"/>')
        parts.append(f'<path d="M{x + w * 0.04:.1f},{y}L{x + w * 0.1:.1f},{y - lh * 1.05:.1f}Q{cx},{y - lh * 1.6:.1f} {x + w * 0.9:.1f},{y - lh * 1.05:.1f}L{x + w * 0.96:.1f},{y}Z" fill="{out}" stroke="{tg}" stroke-width="{sw * 1.8:.1f}" stroke-linejoin="round"/>')
        parts.append(f'<path d="M{x + w * 0.1:.1f},{y - lh * 0.08:.1f}L{x + w * 0.14:.1f},{y - lh * 0.95:.1f}Q{cx},{y - lh * 1.42:.1f} {x + w * 0.86:.1f},{y - lh * 0.95:.1f}L{x + w * 0.9:.1f},{y - lh * 0.08:.1f}Z" fill="{lidg}" opacity="0.55"/>')
        parts.append(f'<ellipse cx="{cx}" cy="{y + 2:.1f}" rx="{w * 0.46:.1f}" ry="{h * 0.2:.1f}" fill="{ig}" stroke="{out}" stroke-width="{sw:.1f}"/>')
    # body
    parts.append(f'<rect x="{x:.1f}" y="{y:.1f}" width="{w}" height="{h:.1f}" rx="{w * 0.05:.1f}" fill="{body}" stroke="{out}" stroke-width="{sw:.1f}"/>')
    # planks
    for k in (0.33, 0.66):
        parts.append(f'<line x1="{x + w * 0.05:.1f}" y1="{y + h * k:.1f}" x2="{x + w * 0.95:.1f}" y2="{y + h * k:.1f}" stroke="{out}" stroke-width="{sw * 0.5:.1f}" opacity="0.45"/>')
    # bands
    for bx in (x + w * 0.14, x + w * 0.86):
        parts.append(f'<rect x="{bx - w * 0.05:.1f}" y="{y:.1f}" width="{w * 0.1:.1f}" height="{h:.1f}" fill="{tg}" stroke="{tout}" stroke-width="{sw * 0.7:.1f}"/>')
    parts.append(f'<rect x="{x:.1f}" y="{y:.1f}" width="{w}" height="{h * 0.16:.1f}" fill="{tg}" stroke="{tout}" stroke-width="{sw * 0.7:.1f}"/>')
    if state == 'closed':
        # domed lid
        parts.append(f'<path d="M{x:.1f},{y:.1f}V{y - lh * 0.35:.1f}Q{x:.1f},{y - lh:.1f} {cx},{y - lh:.1f}Q{x + w:.1f},{y - lh:.1f} {x + w:.1f},{y - lh * 0.35:.1f}V{y:.1f}Z" fill="{lidg}" stroke="{out}" stroke-width="{sw:.1f}" stroke-linejoin="round"/>')
        for bx in (x + w * 0.14, x + w * 0.86):
            parts.append(f'<path d="M{bx - w * 0.05:.1f},{y:.1f}V{y - lh * 0.62:.1f}Q{bx:.1f},{y - lh * 0.8:.1f} {bx + w * 0.05:.1f},{y - lh * 0.66:.1f}V{y:.1f}Z" fill="{tg}" stroke="{tout}" stroke-width="{sw * 0.7:.1f}"/>' if bx < cx else
                         f'<path d="M{bx - w * 0.05:.1f},{y:.1f}V{y - lh * 0.66:.1f}Q{bx:.1f},{y - lh * 0.8:.1f} {bx + w * 0.05:.1f},{y - lh * 0.62:.1f}V{y:.1f}Z" fill="{tg}" stroke="{tout}" stroke-width="{sw * 0.7:.1f}"/>')
        parts.append(f'<path d="M{x + w * 0.2:.1f},{y - lh * 0.6:.1f}Q{cx},{y - lh * 0.98:.1f} {x + w * 0.8:.1f},{y - lh * 0.6:.1f}" fill="none" stroke="#fff" stroke-width="{w * 0.05:.1f}" stroke-linecap="round" opacity="0.4"/>')
    # lock plate
    ly = y - (lh * 0.15 if state == 'closed' else -h * 0.05)
    parts.append(f'<rect x="{cx - w * 0.09:.1f}" y="{ly:.1f}" width="{w * 0.18:.1f}" height="{w * 0.2:.1f}" rx="{w * 0.03:.1f}" fill="{tg}" stroke="{tout}" stroke-width="{sw * 0.8:.1f}"/>')
    parts.append(f'<path d="M{cx:.1f},{ly + w * 0.05:.1f}m-{w * 0.025:.1f},0a{w * 0.025:.1f},{w * 0.025:.1f} 0 1 1 {w * 0.05:.1f},0l-{w * 0.01:.1f},{w * 0.07:.1f}h-{w * 0.03:.1f}z" fill="{tout}"/>')
    parts.append(f'<rect x="{x + w * 0.05:.1f}" y="{y + h * 0.2:.1f}" width="{w * 0.9:.1f}" height="{h * 0.1:.1f}" rx="{h * 0.05:.1f}" fill="#fff" opacity="0.22"/>')
    parts.append('</g>')
    return ''.join(parts)


def padlock(d, cx, cy, s, kind='gold'):
    f = d.pal(kind)
    o = OUT[kind]
    sw = max(s * 0.06, 2)
    bw, bh = s * 0.8, s * 0.6
    bx, by = cx - bw / 2, cy - bh * 0.3
    return (f'<g><path d="M{cx - s * 0.26:.1f},{by + 2:.1f}V{by - s * 0.12:.1f}A{s * 0.26:.1f},{s * 0.26:.1f} 0 0 1 {cx + s * 0.26:.1f},{by - s * 0.12:.1f}V{by + 2:.1f}" fill="none" stroke="{o}" stroke-width="{s * 0.17:.1f}" stroke-linecap="round"/>'
            f'<path d="M{cx - s * 0.26:.1f},{by + 2:.1f}V{by - s * 0.12:.1f}A{s * 0.26:.1f},{s * 0.26:.1f} 0 0 1 {cx + s * 0.26:.1f},{by - s * 0.12:.1f}V{by + 2:.1f}" fill="none" stroke="{d.lg("g_shackle", "#f4f4ff", "#9a9ab8")}" stroke-width="{s * 0.09:.1f}" stroke-linecap="round"/>'
            f'<rect x="{bx:.1f}" y="{by:.1f}" width="{bw:.1f}" height="{bh:.1f}" rx="{s * 0.12:.1f}" fill="{f}" stroke="{o}" stroke-width="{sw:.1f}"/>'
            f'<rect x="{bx + s * 0.06:.1f}" y="{by + s * 0.05:.1f}" width="{bw - s * 0.12:.1f}" height="{bh * 0.3:.1f}" rx="{s * 0.07:.1f}" fill="#fff" opacity="0.4"/>'
            f'<circle cx="{cx}" cy="{by + bh * 0.45:.1f}" r="{s * 0.08:.1f}" fill="{o}"/>'
            f'<path d="M{cx - s * 0.04:.1f},{by + bh * 0.48:.1f}L{cx - s * 0.06:.1f},{by + bh * 0.8:.1f}H{cx + s * 0.06:.1f}L{cx + s * 0.04:.1f},{by + bh * 0.48:.1f}Z" fill="{o}"/></g>')


def sparkle(cx, cy, r, col='#fff', op=1):
    return (f'<path d="M{cx},{cy - r}Q{cx + r * 0.15},{cy - r * 0.15} {cx + r},{cy}Q{cx + r * 0.15},{cy + r * 0.15} {cx},{cy + r}'
            f'Q{cx - r * 0.15},{cy + r * 0.15} {cx - r},{cy}Q{cx - r * 0.15},{cy - r * 0.15} {cx},{cy - r}Z" fill="{col}" opacity="{op}"/>')


def gem(d, cx, cy, s, kind='blue'):
    f = d.pal(kind)
    o = OUT[kind]
    return (f'<g><path d="M{cx - s * 0.5:.1f},{cy - s * 0.15:.1f}L{cx - s * 0.28:.1f},{cy - s * 0.42:.1f}H{cx + s * 0.28:.1f}L{cx + s * 0.5:.1f},{cy - s * 0.15:.1f}L{cx},{cy + s * 0.48:.1f}Z" fill="{f}" stroke="{o}" stroke-width="{s * 0.05:.1f}" stroke-linejoin="round"/>'
            f'<path d="M{cx - s * 0.5:.1f},{cy - s * 0.15:.1f}H{cx + s * 0.5:.1f}M{cx - s * 0.18:.1f},{cy - s * 0.15:.1f}L{cx},{cy + s * 0.48:.1f}L{cx + s * 0.18:.1f},{cy - s * 0.15:.1f}L{cx},{cy - s * 0.42:.1f}Z" fill="none" stroke="{o}" stroke-width="{s * 0.03:.1f}" opacity="0.6"/>'
            f'<path d="M{cx - s * 0.28:.1f},{cy - s * 0.42:.1f}L{cx - s * 0.18:.1f},{cy - s * 0.15:.1f}H{cx - s * 0.5:.1f}Z" fill="#fff" opacity="0.5"/></g>')


def square_button(d, x, y, s, kind='blue', icon='', rx=None):
    """Chunky rounded-square button with a 3-D lip, s x s at x, y."""
    f = d.pal(kind)
    o = OUT[kind]
    rx = rx if rx is not None else s * 0.26
    return (f'<g filter="{d.shadow()}"><rect x="{x}" y="{y + s * 0.06:.1f}" width="{s}" height="{s}" rx="{rx:.1f}" fill="{o}"/>'
            f'<rect x="{x}" y="{y}" width="{s}" height="{s}" rx="{rx:.1f}" fill="{f}" stroke="{o}" stroke-width="4"/>'
            f'<rect x="{x + s * 0.1:.1f}" y="{y + s * 0.06:.1f}" width="{s * 0.8:.1f}" height="{s * 0.34:.1f}" rx="{s * 0.16:.1f}" fill="#fff" opacity="0.35"/>'
            f'{icon}</g>')


def gear_icon(cx, cy, r, fill='#fff', hole='#3a1d5c', stroke=None):
    pts = []
    n = 8
    for i in range(n * 4):
        a = math.radians(i * 360 / (n * 4) - 360 / (n * 8))
        rr = r if (i % 4) in (1, 2) else r * 0.76
        pts.append(f'{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}')
    st = f' stroke="{stroke}" stroke-width="{r * 0.1:.1f}" stroke-linejoin="round"' if stroke else ''
    return (f'<polygon points="{" ".join(pts)}" fill="{fill}"{st}/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r * 0.32:.1f}" fill="{hole}"/>')


def envelope_icon(cx, cy, w, fill='#fff', line='#3a1d5c'):
    h = w * 0.68
    x, y = cx - w / 2, cy - h / 2
    return (f'<rect x="{x:.1f}" y="{y:.1f}" width="{w}" height="{h:.1f}" rx="{w * 0.08:.1f}" fill="{fill}" stroke="{line}" stroke-width="{w * 0.06:.1f}"/>'
            f'<path d="M{x + w * 0.06:.1f},{y + h * 0.12:.1f}L{cx},{cy + h * 0.1:.1f}L{x + w * 0.94:.1f},{y + h * 0.12:.1f}" fill="none" stroke="{line}" stroke-width="{w * 0.06:.1f}" stroke-linejoin="round"/>')


def person_icon(cx, cy, s, fill='#fff', line='#3a1d5c'):
    return (f'<circle cx="{cx}" cy="{cy - s * 0.22:.1f}" r="{s * 0.2:.1f}" fill="{fill}" stroke="{line}" stroke-width="{s * 0.06:.1f}"/>'
            f'<path d="M{cx - s * 0.36:.1f},{cy + s * 0.42:.1f}Q{cx - s * 0.36:.1f},{cy + s * 0.02:.1f} {cx},{cy + s * 0.02:.1f}Q{cx + s * 0.36:.1f},{cy + s * 0.02:.1f} {cx + s * 0.36:.1f},{cy + s * 0.42:.1f}Z" fill="{fill}" stroke="{line}" stroke-width="{s * 0.06:.1f}" stroke-linejoin="round"/>')


def trophy_icon(d, cx, cy, s):
    g = d.pal('gold')
    o = '#a8620b'
    sw = s * 0.045
    return (f'<path d="M{cx - s * 0.3:.1f},{cy - s * 0.32:.1f}H{cx - s * 0.46:.1f}Q{cx - s * 0.5:.1f},{cy:.1f} {cx - s * 0.22:.1f},{cy + s * 0.05:.1f}M{cx + s * 0.3:.1f},{cy - s * 0.32:.1f}H{cx + s * 0.46:.1f}Q{cx + s * 0.5:.1f},{cy:.1f} {cx + s * 0.22:.1f},{cy + s * 0.05:.1f}" fill="none" stroke="{o}" stroke-width="{s * 0.08:.1f}" stroke-linecap="round"/>'
            f'<path d="M{cx - s * 0.32:.1f},{cy - s * 0.4:.1f}H{cx + s * 0.32:.1f}V{cy - s * 0.18:.1f}Q{cx + s * 0.3:.1f},{cy + s * 0.12:.1f} {cx},{cy + s * 0.16:.1f}Q{cx - s * 0.3:.1f},{cy + s * 0.12:.1f} {cx - s * 0.32:.1f},{cy - s * 0.18:.1f}Z" fill="{g}" stroke="{o}" stroke-width="{sw:.1f}" stroke-linejoin="round"/>'
            f'<rect x="{cx - s * 0.07:.1f}" y="{cy + s * 0.14:.1f}" width="{s * 0.14:.1f}" height="{s * 0.14:.1f}" fill="{g}" stroke="{o}" stroke-width="{sw:.1f}"/>'
            f'<rect x="{cx - s * 0.24:.1f}" y="{cy + s * 0.27:.1f}" width="{s * 0.48:.1f}" height="{s * 0.14:.1f}" rx="{s * 0.03:.1f}" fill="{d.lg("g_trbase", "#8b5fc8", "#3a1d5c")}" stroke="{PLUM}" stroke-width="{sw:.1f}"/>'
            f'<polygon points="{star_pts(cx, cy - s * 0.14, s * 0.13, s * 0.06)}" fill="#fff8d0"/>'
            f'<path d="M{cx - s * 0.22:.1f},{cy - s * 0.34:.1f}Q{cx - s * 0.24:.1f},{cy - s * 0.05:.1f} {cx - s * 0.1:.1f},{cy + s * 0.06:.1f}" stroke="#fff" stroke-width="{s * 0.05:.1f}" fill="none" opacity="0.6" stroke-linecap="round"/>')


def clock_icon(cx, cy, r, face='#fff', line='#3a1d5c'):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{face}" stroke="{line}" stroke-width="{r * 0.18:.1f}"/>'
            f'<path d="M{cx},{cy - r * 0.6:.1f}V{cy}L{cx + r * 0.45:.1f},{cy + r * 0.25:.1f}" fill="none" stroke="{line}" stroke-width="{r * 0.16:.1f}" stroke-linecap="round" stroke-linejoin="round"/>')


def mini_wheel(d, cx, cy, r):
    cols = ['#ff5a5a', '#ffe066', '#5fb8ff', '#7be38a', '#d38cff', '#ffb347', '#5fb8ff', '#ff9ad5']
    out = [f'<circle cx="{cx}" cy="{cy}" r="{r + r * 0.12:.1f}" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="{r * 0.06:.1f}"/>']
    for i in range(8):
        a0, a1 = math.radians(i * 45 - 112.5), math.radians(i * 45 - 67.5)
        out.append(f'<path d="M{cx},{cy}L{cx + r * math.cos(a0):.1f},{cy + r * math.sin(a0):.1f}A{r},{r} 0 0 1 {cx + r * math.cos(a1):.1f},{cy + r * math.sin(a1):.1f}Z" fill="{cols[i]}" stroke="#fff" stroke-width="{r * 0.03:.1f}"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{r * 0.22:.1f}" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="{r * 0.05:.1f}"/>')
    out.append(f'<path d="M{cx - r * 0.16:.1f},{cy - r - r * 0.2:.1f}H{cx + r * 0.16:.1f}L{cx},{cy - r * 0.72:.1f}Z" fill="#d62839" stroke="#8e1424" stroke-width="{r * 0.05:.1f}" stroke-linejoin="round"/>')
    out.append(f'<ellipse cx="{cx}" cy="{cy - r * 0.45:.1f}" rx="{r * 0.7:.1f}" ry="{r * 0.35:.1f}" fill="#fff" opacity="0.25"/>')
    return ''.join(out)


def gift_icon(d, cx, cy, s, box='red', ribbon='gold'):
    bf, rf = d.pal(box), d.pal(ribbon)
    bo, ro = OUT[box], OUT[ribbon]
    sw = s * 0.045
    return (f'<rect x="{cx - s * 0.4:.1f}" y="{cy - s * 0.1:.1f}" width="{s * 0.8:.1f}" height="{s * 0.5:.1f}" rx="{s * 0.05:.1f}" fill="{bf}" stroke="{bo}" stroke-width="{sw:.1f}"/>'
            f'<rect x="{cx - s * 0.46:.1f}" y="{cy - s * 0.26:.1f}" width="{s * 0.92:.1f}" height="{s * 0.2:.1f}" rx="{s * 0.05:.1f}" fill="{bf}" stroke="{bo}" stroke-width="{sw:.1f}"/>'
            f'<rect x="{cx - s * 0.08:.1f}" y="{cy - s * 0.26:.1f}" width="{s * 0.16:.1f}" height="{s * 0.66:.1f}" fill="{rf}" stroke="{ro}" stroke-width="{sw * 0.7:.1f}"/>'
            f'<path d="M{cx},{cy - s * 0.26:.1f}C{cx - s * 0.1:.1f},{cy - s * 0.5:.1f} {cx - s * 0.38:.1f},{cy - s * 0.48:.1f} {cx - s * 0.28:.1f},{cy - s * 0.3:.1f}Z M{cx},{cy - s * 0.26:.1f}C{cx + s * 0.1:.1f},{cy - s * 0.5:.1f} {cx + s * 0.38:.1f},{cy - s * 0.48:.1f} {cx + s * 0.28:.1f},{cy - s * 0.3:.1f}Z" fill="{rf}" stroke="{ro}" stroke-width="{sw:.1f}" stroke-linejoin="round"/>'
            f'<rect x="{cx - s * 0.42:.1f}" y="{cy - s * 0.24:.1f}" width="{s * 0.84:.1f}" height="{s * 0.07:.1f}" rx="{s * 0.03:.1f}" fill="#fff" opacity="0.4"/>')


def badge(d, cx, cy, r):
    f = d.lg('g_badge', '#ff6b6b', '#d62839')
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{f}" stroke="#fff" stroke-width="{r * 0.16:.1f}"/>'
            f'<ellipse cx="{cx}" cy="{cy - r * 0.42:.1f}" rx="{r * 0.58:.1f}" ry="{r * 0.3:.1f}" fill="#fff" opacity="0.45"/>')
