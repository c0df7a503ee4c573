"""Lobby room cards: one painted scene per classic room (400 x 270), the card
frame around it, and the lock overlay shown on rooms above the player's level."""
import sys, os, math, random
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

W, H = 400, 270
ART = os.path.join(os.path.dirname(__file__), '..')


def sky(d, gid, top, bot):
    return f'<rect width="{W}" height="{H}" fill="{d.lg(gid, top, bot)}"/>'


def sun(d, cx, cy, r, c1='#fff7c2', c2='#ffd54a'):
    g = d.rg('sun', c1, c2, (1, c2, 0))
    return f'<circle cx="{cx}" cy="{cy}" r="{r * 2.2}" fill="{g}" opacity="0.6"/><circle cx="{cx}" cy="{cy}" r="{r}" fill="{c1}"/>'


def cloud(x, y, s, op=0.9, col='#fff'):
    return (f'<g opacity="{op}" fill="{col}"><ellipse cx="{x}" cy="{y}" rx="{30 * s}" ry="{13 * s}"/>'
            f'<circle cx="{x - 12 * s}" cy="{y - 8 * s}" r="{12 * s}"/><circle cx="{x + 8 * s}" cy="{y - 12 * s}" r="{15 * s}"/></g>')


def stars(n, seed, ymax=150, col='#fff'):
    r = random.Random(seed)
    return ''.join(f'<circle cx="{r.uniform(5, W - 5):.0f}" cy="{r.uniform(5, ymax):.0f}" r="{r.uniform(0.7, 2.2):.1f}" fill="{col}" opacity="{r.uniform(0.5, 1):.2f}"/>' for _ in range(n))


def palm(x, y, s, flip=1):
    lv = ''
    for a in (-150, -115, -70, -30, 10):
        a2 = a if flip > 0 else 180 - a
        rr = math.radians(a2)
        ex, ey = x + 70 * s * math.cos(rr), y - 175 * s + 70 * s * math.sin(rr) + 20 * s
        mx, my = x + 35 * s * math.cos(rr) , y - 175 * s + 35 * s * math.sin(rr) - 18 * s
        lv += f'<path d="M{x},{y - 175 * s}Q{mx:.0f},{my:.0f} {ex:.0f},{ey:.0f}Q{(mx + x) / 2:.0f},{my + 12 * s:.0f} {x},{y - 170 * s}Z" fill="#2fb24c" stroke="#146b2f" stroke-width="2"/>'
    return (f'<path d="M{x - 6 * s},{y}Q{x + 4 * s},{y - 90 * s} {x},{y - 175 * s}" stroke="#7a4418" stroke-width="{11 * s}" fill="none" stroke-linecap="round"/>'
            f'<path d="M{x - 6 * s},{y}Q{x + 4 * s},{y - 90 * s} {x},{y - 175 * s}" stroke="#c7813f" stroke-width="{6 * s}" fill="none" stroke-dasharray="{5 * s},{4 * s}"/>'
            + lv + f'<circle cx="{x - 4 * s}" cy="{y - 168 * s}" r="{6 * s}" fill="#7a4418"/><circle cx="{x + 6 * s}" cy="{y - 166 * s}" r="{6 * s}" fill="#8e5322"/>')


def mountain(pts, fill, snow=None, stroke='none'):
    s = f'<polygon points="{pts}" fill="{fill}" stroke="{stroke}" stroke-width="2" stroke-linejoin="round"/>'
    return s + (snow or '')


def pine(x, y, s, c='#1f7a44', snow=False):
    out = f'<rect x="{x - 3 * s}" y="{y - 10 * s}" width="{6 * s}" height="{12 * s}" fill="#5a3414"/>'
    for i, (w, yy) in enumerate(((26, 0), (20, 14), (13, 27))):
        out += f'<polygon points="{x - w * s},{y - 8 * s - yy * s} {x},{y - 38 * s - yy * s} {x + w * s},{y - 8 * s - yy * s}" fill="{c}" stroke="#0e4a28" stroke-width="1.5"/>'
        if snow:
            out += f'<polygon points="{x - w * 0.45 * s},{y - 25 * s - yy * s} {x},{y - 38 * s - yy * s} {x + w * 0.45 * s},{y - 25 * s - yy * s}" fill="#fff"/>'
    return out


def heart(cx, cy, s, fill, stroke='#8e1424', rot=0):
    return (f'<path transform="rotate({rot} {cx} {cy})" d="M{cx},{cy + 14 * s}C{cx - 26 * s},{cy - 2 * s} {cx - 20 * s},{cy - 22 * s} {cx - 9 * s},{cy - 20 * s}'
            f'C{cx - 3 * s},{cy - 19 * s} {cx},{cy - 14 * s} {cx},{cy - 10 * s}C{cx},{cy - 14 * s} {cx + 3 * s},{cy - 19 * s} {cx + 9 * s},{cy - 20 * s}'
            f'C{cx + 20 * s},{cy - 22 * s} {cx + 26 * s},{cy - 2 * s} {cx},{cy + 14 * s}Z" fill="{fill}" stroke="{stroke}" stroke-width="2"/>'
            f'<ellipse transform="rotate({rot - 30} {cx - 9 * s} {cy - 12 * s})" cx="{cx - 9 * s}" cy="{cy - 12 * s}" rx="{5 * s}" ry="{3 * s}" fill="#fff" opacity="0.55"/>')


def scene0(d):  # Summer paradise
    b = [sky(d, 'sk0', '#3cc8ff', '#bff3ff'), sun(d, 300, 70, 30), cloud(90, 55, 1.1), cloud(220, 40, 0.7)]
    b.append(f'<rect y="150" width="{W}" height="60" fill="{d.lg("sea0", "#1fb6d9", "#0d7fb8")}"/>')
    b.append('<path d="M0,160 Q50,155 100,160 T200,160 T300,160 T400,160" stroke="#fff" stroke-width="3" fill="none" opacity="0.6"/>')
    b.append('<path d="M0,182 Q60,176 120,182 T240,182 T400,182" stroke="#bff3ff" stroke-width="2" fill="none" opacity="0.6"/>')
    b.append(f'<path d="M0,205 Q120,185 250,200 T400,195 V270 H0Z" fill="{d.lg("sand0", "#ffe7a8", "#f2c46b")}"/>')
    b.append('<path d="M0,205 Q120,185 250,200 T400,195" stroke="#fff" stroke-width="4" fill="none" opacity="0.7"/>')
    b.append(palm(60, 255, 1.0) + palm(350, 262, 0.8, -1))
    # umbrella and ball
    b.append('<line x1="230" y1="250" x2="240" y2="185" stroke="#fff" stroke-width="4"/>')
    b.append('<path d="M190,195 Q240,145 290,180 Q240,170 190,195Z" fill="#ff5a7a" stroke="#b81d32" stroke-width="2"/><path d="M215,182 Q240,150 260,174 Q238,166 215,182Z" fill="#fff"/>')
    b.append('<circle cx="170" cy="245" r="14" fill="#fff" stroke="#d62839" stroke-width="2"/><path d="M156,245 A14,14 0 0 1 184,245 Z" fill="#ffe066"/><path d="M170,231 V259" stroke="#1e6fd9" stroke-width="4"/>')
    b.append('<path d="M300,240 l10,-6 l10,6 l-4,10 h-12z" fill="#ff8a65" stroke="#d84315" stroke-width="2"/>')
    return b


def scene1(d):  # Ski
    b = [sky(d, 'sk1', '#7cc7ff', '#e6f6ff'), cloud(300, 50, 1), sun(d, 80, 60, 22)]
    b.append(mountain('0,200 90,70 170,190', '#b9d6f2') + '<polygon points="90,70 70,105 82,100 92,110 104,98 112,104" fill="#fff"/>')
    b.append(mountain('120,210 250,40 400,200', '#9cc2ea') + '<polygon points="250,40 220,85 238,78 252,92 268,78 284,88" fill="#fff"/>')
    b.append(f'<path d="M0,180 Q150,150 400,210 V270 H0Z" fill="{d.lg("snow1", "#ffffff", "#d6e9fb")}"/>')
    for x, y in ((40, 210), (70, 225), (340, 235), (370, 250), (20, 250)):
        b.append(pine(x, y, 0.9, snow=True))
    # skier
    b.append('<g transform="translate(210 205) rotate(18)"><rect x="-34" y="22" width="70" height="5" rx="2.5" fill="#d62839"/>'
             '<path d="M-6,-28 L8,-28 L12,4 L18,22 L8,22 L0,6 L-10,22 L-18,20 L-8,2Z" fill="#1e6fd9" stroke="#134a96" stroke-width="2"/>'
             '<circle cx="2" cy="-38" r="9" fill="#ffd6b0" stroke="#a8620b" stroke-width="1.5"/><path d="M-8,-40 Q2,-56 12,-40Z" fill="#ff5a7a"/><circle cx="2" cy="-52" r="4" fill="#fff"/>'
             '<line x1="-14" y1="-14" x2="-30" y2="20" stroke="#3a1d5c" stroke-width="2.5"/><line x1="14" y1="-16" x2="34" y2="16" stroke="#3a1d5c" stroke-width="2.5"/></g>')
    b.append('<path d="M120,250 Q170,235 200,232" stroke="#b9d6f2" stroke-width="3" fill="none"/>')
    return b


def scene2(d):  # Mountain
    b = [sky(d, 'sk2', '#ffb27a', '#ffe9b8'), sun(d, 200, 120, 30, '#fff3c2', '#ffb347')]
    b.append(mountain('-20,200 100,60 220,200', '#7a6bb8') + '<polygon points="100,60 84,86 96,82 104,92 114,80" fill="#f3ecff"/>')
    b.append(mountain('150,200 290,30 430,200', '#5b4a9e') + '<polygon points="290,30 266,68 282,62 292,74 306,60 316,66" fill="#f3ecff"/>')
    b.append(f'<path d="M0,190 Q100,160 200,185 T400,175 V270 H0Z" fill="{d.lg("hill2a", "#6fcf6a", "#2f8f3a")}"/>')
    b.append(f'<path d="M0,230 Q140,200 260,225 T400,220 V270 H0Z" fill="{d.lg("hill2b", "#4fb85a", "#1f7a34")}"/>')
    for x, y, s in ((30, 230, 1), (60, 240, 0.8), (330, 225, 1.1), (370, 235, 0.9), (300, 240, 0.7)):
        b.append(pine(x, y, s))
    # cabin
    b.append('<rect x="170" y="205" width="60" height="38" fill="#c7813f" stroke="#4e2a0e" stroke-width="2"/><polygon points="162,208 200,180 238,208" fill="#d62839" stroke="#6e0d1c" stroke-width="2"/>'
             '<rect x="193" y="220" width="14" height="23" fill="#4e2a0e"/><rect x="176" y="214" width="12" height="11" fill="#ffe066" stroke="#4e2a0e"/><rect x="212" y="214" width="12" height="11" fill="#ffe066" stroke="#4e2a0e"/>')
    b.append('<path d="M130,40 l8,4 l8,-4 M150,55 l6,3 l6,-3" stroke="#3a1d5c" stroke-width="2" fill="none"/>')
    return b


def scene3(d):  # Mars
    b = [sky(d, 'sk3', '#2a0f3f', '#a0407a'), stars(40, 3, 140)]
    b.append(f'<circle cx="310" cy="70" r="38" fill="{d.rg("pl3", "#ffd1a0", "#e8734a", "#8a2f22", fx=0.35, fy=0.3)}"/><ellipse cx="310" cy="70" rx="62" ry="12" fill="none" stroke="#ffd1a0" stroke-width="3" opacity="0.7"/>')
    b.append('<circle cx="80" cy="50" r="10" fill="#dcd6f0"/><circle cx="77" cy="47" r="3" fill="#b0a8cc"/>')
    b.append(f'<path d="M0,180 Q60,150 140,175 T280,160 T400,170 V270 H0Z" fill="{d.lg("gr3a", "#e8734a", "#a83a22")}"/>')
    b.append(f'<path d="M0,220 Q100,200 220,222 T400,215 V270 H0Z" fill="{d.lg("gr3b", "#c8512e", "#7a2414")}"/>')
    for cx, cy, rx in ((80, 240, 22), (300, 250, 16), (200, 230, 10)):
        b.append(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{rx * 0.3}" fill="#6e1e10"/><ellipse cx="{cx}" cy="{cy - 2}" rx="{rx * 0.8}" ry="{rx * 0.2}" fill="#4e1208" opacity="0.6"/>')
    # rover + rocket
    b.append('<g transform="translate(150 205)"><rect x="-30" y="-18" width="60" height="18" rx="4" fill="#dfe6f2" stroke="#3a1d5c" stroke-width="2"/><rect x="-20" y="-30" width="30" height="12" rx="3" fill="#5fb8ff" stroke="#3a1d5c" stroke-width="2"/>'
             '<line x1="18" y1="-18" x2="22" y2="-40" stroke="#3a1d5c" stroke-width="2"/><circle cx="22" cy="-42" r="4" fill="#ff3d7f"/>'
             '<circle cx="-20" cy="4" r="8" fill="#3a1d5c"/><circle cx="0" cy="4" r="8" fill="#3a1d5c"/><circle cx="20" cy="4" r="8" fill="#3a1d5c"/></g>')
    b.append('<g transform="translate(300 225)"><path d="M0,-90 Q16,-70 16,-30 V0 H-16 V-30 Q-16,-70 0,-90Z" fill="#f4f4ff" stroke="#3a1d5c" stroke-width="2"/><circle cy="-48" r="7" fill="#5fb8ff" stroke="#3a1d5c" stroke-width="2"/>'
             '<path d="M-16,-20 L-28,2 H-16Z M16,-20 L28,2 H16Z" fill="#d62839" stroke="#3a1d5c" stroke-width="2"/><path d="M0,-90 Q9,-80 11,-70 H-11 Q-9,-80 0,-90Z" fill="#d62839"/></g>')
    return b


def scene4(d):  # Valentine
    b = [sky(d, 'sk4', '#ff8fc4', '#ffe0ef')]
    b.append(f'<g fill="{d.rg("rays4", "#fff", ("1", "#fff", 0))}" opacity="0.5"><path d="{burst_path(200, 150, 320, 14)}"/></g>')
    b.append(cloud(70, 60, 1, 0.95) + cloud(330, 50, 1.2, 0.95))
    b.append(f'<path d="M0,215 Q200,185 400,215 V270 H0Z" fill="{d.lg("gr4", "#ff6fa8", "#d62d7a")}"/>')
    b.append(heart(200, 140, 3.6, d.lg('h4', '#ff6b8a', '#d62839')))
    b.append(heart(200, 137, 2.6, 'none', '#ffc2d4'))
    for cx, cy, s, r in ((70, 150, 1.3, -15), (330, 150, 1.5, 15), (120, 225, 0.9, 10), (290, 230, 1, -10), (40, 235, 0.7, 0), (360, 245, 0.8, 0)):
        b.append(heart(cx, cy, s, d.lg('h4b', '#ff9ab5', '#e0449a'), '#9a1f62', r))
    # arrow
    b.append('<g transform="rotate(-18 200 140)"><line x1="80" y1="140" x2="320" y2="140" stroke="#ffe27a" stroke-width="5" stroke-linecap="round"/>'
             '<polygon points="320,130 340,140 320,150" fill="#ffe27a" stroke="#a8620b" stroke-width="2"/><path d="M80,140 l-14,-10 h10 l10,10 l-10,10 h-10z" fill="#fff" stroke="#a8620b" stroke-width="2"/></g>')
    return b


def scene5(d):  # Frosty
    b = [sky(d, 'sk5', '#223a8a', '#7fb0ff'), stars(30, 5, 120)]
    for i, (x, y, s) in enumerate(((60, 60, 10), (340, 40, 12), (140, 30, 7), (260, 90, 8), (30, 140, 6), (380, 130, 7))):
        b.append(f'<g stroke="#fff" stroke-width="2" stroke-linecap="round" opacity="0.9" transform="translate({x} {y})">' +
                 ''.join(f'<line x1="0" y1="0" x2="{s * math.cos(math.radians(a)):.1f}" y2="{s * math.sin(math.radians(a)):.1f}"/>' for a in range(0, 360, 60)) + '</g>')
    b.append(f'<path d="M0,200 Q120,170 240,195 T400,185 V270 H0Z" fill="{d.lg("snow5", "#ffffff", "#c8dcf7")}"/>')
    b.append(pine(40, 215, 1.1, '#2a7a5a', True) + pine(360, 210, 1.2, '#2a7a5a', True))
    # snowman
    sg = d.lg('snowman', '#ffffff', '#cfe2f7')
    b.append(f'<circle cx="200" cy="215" r="42" fill="{sg}" stroke="#7f9cc8" stroke-width="2"/><circle cx="200" cy="150" r="30" fill="{sg}" stroke="#7f9cc8" stroke-width="2"/><circle cx="200" cy="100" r="22" fill="{sg}" stroke="#7f9cc8" stroke-width="2"/>')
    b.append('<rect x="180" y="62" width="40" height="22" rx="3" fill="#3a1d5c"/><rect x="172" y="82" width="56" height="6" rx="3" fill="#3a1d5c"/><rect x="180" y="74" width="40" height="5" fill="#d62839"/>')
    b.append('<circle cx="192" cy="96" r="3" fill="#3a1d5c"/><circle cx="208" cy="96" r="3" fill="#3a1d5c"/><path d="M200,103 L222,108 L200,110Z" fill="#ff8a3d"/>')
    b.append('<path d="M176,124 Q200,134 224,124 L226,134 Q200,144 174,134Z" fill="#1e6fd9"/><path d="M214,132 l6,22 l10,-2 l-6,-20z" fill="#1e6fd9"/>')
    b.append('<circle cx="200" cy="150" r="3" fill="#3a1d5c"/><circle cx="200" cy="164" r="3" fill="#3a1d5c"/>')
    b.append('<path d="M172,145 L130,120 M135,123 l-6,-10 M135,123 l-10,2" stroke="#7a4418" stroke-width="4" stroke-linecap="round" fill="none"/><path d="M228,145 L270,125 M265,127 l6,-10" stroke="#7a4418" stroke-width="4" stroke-linecap="round" fill="none"/>')
    return b


def scene6(d):  # Halloween
    b = [sky(d, 'sk6', '#1c0b3a', '#6a2fa0'), stars(25, 6, 120)]
    b.append(f'<circle cx="290" cy="70" r="44" fill="{d.rg("moon6", "#fffbe0", "#ffe27a", "#f4a722")}"/><circle cx="290" cy="70" r="70" fill="#ffe27a" opacity="0.15"/>')
    # bats
    for x, y, s in ((120, 50, 1), (180, 80, 0.7), (330, 130, 0.6)):
        b.append(f'<path transform="translate({x} {y}) scale({s})" d="M0,0 Q-8,-10 -20,-8 Q-16,-2 -22,4 Q-12,2 -6,8 Q-2,4 0,6 Q2,4 6,8 Q12,2 22,4 Q16,-2 20,-8 Q8,-10 0,0Z" fill="#140726"/>')
    # haunted house
    b.append('<g fill="#24103f" stroke="#140726" stroke-width="2"><rect x="40" y="120" width="90" height="100"/><polygon points="30,125 85,70 140,125"/><rect x="95" y="80" width="20" height="30"/><polygon points="90,82 105,55 120,82"/></g>')
    for x, y in ((55, 140), (100, 140), (55, 180)):
        b.append(f'<rect x="{x}" y="{y}" width="16" height="20" fill="#ffcf4a"/><line x1="{x + 8}" y1="{y}" x2="{x + 8}" y2="{y + 20}" stroke="#24103f" stroke-width="2"/>')
    b.append(f'<path d="M0,215 Q200,195 400,220 V270 H0Z" fill="{d.lg("gr6", "#3f2a5e", "#1c0b3a")}"/>')
    # pumpkins
    pg = d.lg('pump6', '#ffb347', '#e0620b')
    for cx, cy, s in ((220, 225, 1.2), (310, 235, 0.9), (160, 245, 0.6)):
        b.append(f'<g transform="translate({cx} {cy}) scale({s})"><rect x="-4" y="-44" width="8" height="14" rx="3" fill="#2f8f3a"/>'
                 f'<ellipse cx="-20" cy="-10" rx="24" ry="30" fill="{pg}" stroke="#8a3306" stroke-width="2"/><ellipse cx="20" cy="-10" rx="24" ry="30" fill="{pg}" stroke="#8a3306" stroke-width="2"/><ellipse cx="0" cy="-10" rx="22" ry="32" fill="{pg}" stroke="#8a3306" stroke-width="2"/>'
                 f'<polygon points="-18,-22 -8,-22 -13,-12" fill="#ffe066"/><polygon points="18,-22 8,-22 13,-12" fill="#ffe066"/><path d="M-20,2 L-12,-4 L-6,2 L0,-4 L6,2 L12,-4 L20,2 Q0,18 -20,2Z" fill="#ffe066"/></g>')
    b.append('<path d="M360,215 Q370,180 385,170 M372,190 l-10,-8 M378,182 l10,-6" stroke="#140726" stroke-width="4" fill="none" stroke-linecap="round"/>')
    return b


def scene7(d):  # Dancing / disco
    b = [sky(d, 'sk7', '#2a0f5a', '#7a2fc6')]
    cols = ['#ff3d7f', '#5fb8ff', '#ffe066', '#7be38a', '#d38cff']
    for i in range(7):
        a = -60 + i * 20
        b.append(f'<polygon points="200,40 {200 + 340 * math.sin(math.radians(a - 5)):.0f},300 {200 + 340 * math.sin(math.radians(a + 5)):.0f},300" fill="{cols[i % 5]}" opacity="0.28"/>')
    # dance floor
    for r in range(3):
        for c in range(10):
            x = c * 40 - (r * 10)
            col = cols[(r + c) % 5]
            b.append(f'<polygon points="{x + r * 14 - 20},{200 + r * 24} {x + 40 + r * 14 - 20},{200 + r * 24} {x + 40 + (r + 1) * 14 - 20},{224 + r * 24} {x + (r + 1) * 14 - 20},{224 + r * 24}" fill="{col}" stroke="#2a0f5a" stroke-width="2" opacity="0.9"/>')
    b.append('<rect width="400" height="200" y="0" fill="none"/>')
    # disco ball
    b.append('<line x1="200" y1="0" x2="200" y2="40" stroke="#ccc" stroke-width="2"/>')
    dg = d.rg('disco', '#ffffff', '#c8c8e8', '#6a6a9a', fx=0.35, fy=0.3)
    b.append(f'<circle cx="200" cy="90" r="50" fill="{dg}" stroke="#3a1d5c" stroke-width="3"/>')
    clipid = d.clip('dcl', '<circle cx="200" cy="90" r="48"/>')
    grid = ''.join(f'<line x1="{150 + i * 10}" y1="40" x2="{150 + i * 10}" y2="140"/>' for i in range(11)) + ''.join(f'<line x1="150" y1="{40 + i * 10}" x2="250" y2="{40 + i * 10}"/>' for i in range(11))
    b.append(f'<g clip-path="{clipid}" stroke="#6a6a9a" stroke-width="1" opacity="0.7">{grid}</g>')
    b.append(sparkle(178, 68, 12) + sparkle(225, 105, 8) + sparkle(60, 60, 9, '#ffe066') + sparkle(340, 70, 11, '#5fb8ff') + sparkle(320, 150, 7))
    # music notes
    b.append('<g fill="#ffe066" stroke="#a06a00" stroke-width="1.5"><ellipse cx="70" cy="150" rx="9" ry="7"/><rect x="76" y="110" width="4" height="40"/><path d="M80,110 q14,6 12,20 q-4,-10 -12,-10z"/>'
             '<ellipse cx="320" cy="120" rx="8" ry="6"/><ellipse cx="345" cy="112" rx="8" ry="6"/><rect x="325" y="88" width="4" height="32"/><rect x="350" y="80" width="4" height="32"/><rect x="325" y="80" width="29" height="6"/></g>')
    return b


def scene8(d):  # Thanksgiving
    b = [sky(d, 'sk8', '#ff9a4a', '#ffe3a8'), sun(d, 320, 80, 26, '#fff3c2', '#ff9a4a')]
    b.append(f'<path d="M0,170 Q100,140 200,165 T400,155 V270 H0Z" fill="{d.lg("f8", "#e8a23a", "#b8701a")}"/>')
    for i in range(12):
        b.append(f'<path d="M{i * 36},{175 + (i % 2) * 6} v-22" stroke="#a05a10" stroke-width="2"/>')
    b.append('<g transform="translate(300 110)"><rect x="0" y="20" width="70" height="50" fill="#c8322a" stroke="#6e1a10" stroke-width="2"/><polygon points="-6,24 35,-4 76,24" fill="#8e1e18" stroke="#6e1a10" stroke-width="2"/>'
             '<rect x="24" y="40" width="22" height="30" fill="#fff3e0"/><path d="M24,40 L46,70 M46,40 L24,70" stroke="#c8322a" stroke-width="3"/><rect x="28" y="14" width="14" height="10" fill="#fff3e0"/></g>')
    for x, y in ((40, 175), (85, 180), (250, 178)):
        b.append(f'<g><rect x="{x}" y="{y}" width="36" height="24" rx="6" fill="#f2c14a" stroke="#a0701a" stroke-width="2"/><path d="M{x + 4},{y + 8} h28 M{x + 4},{y + 16} h28" stroke="#c8901a" stroke-width="1.5"/></g>')
    b.append(f'<path d="M0,215 Q200,195 400,215 V270 H0Z" fill="{d.lg("gr8", "#8a5a2e", "#5a3414")}"/>')
    for k in range(8):
        b.append(f'<path d="M{10 + k * 50},{262 - (k % 3) * 4} q10,-14 20,0" stroke="#e8a23a" stroke-width="3" fill="none" opacity="0.7"/>')
    # turkey
    fan = ['#d62839', '#f4a722', '#ffe066', '#8a4a1a', '#d84315']
    for i in range(9):
        a = 180 + i * 22.5
        rr = math.radians(a)
        b.append(f'<ellipse cx="{200 + 55 * math.cos(rr):.0f}" cy="{170 + 55 * math.sin(rr):.0f}" rx="18" ry="40" transform="rotate({a + 90} {200 + 55 * math.cos(rr):.0f} {170 + 55 * math.sin(rr):.0f})" fill="{fan[i % 5]}" stroke="#6e2a0a" stroke-width="2"/>')
    b.append(f'<ellipse cx="200" cy="185" rx="38" ry="42" fill="{d.lg("tk8", "#a0612a", "#5a3414")}" stroke="#3e2008" stroke-width="2"/>')
    b.append(f'<circle cx="200" cy="135" r="20" fill="{d.lg("tkh", "#b8743a", "#7a4418")}" stroke="#3e2008" stroke-width="2"/><circle cx="193" cy="130" r="4" fill="#fff"/><circle cx="207" cy="130" r="4" fill="#fff"/><circle cx="193" cy="131" r="2" fill="#3a1d5c"/><circle cx="207" cy="131" r="2" fill="#3a1d5c"/>'
             '<polygon points="195,139 205,139 200,148" fill="#ffb020"/><path d="M202,142 q6,8 0,16 q-4,-8 0,-16z" fill="#d62839"/>')
    b.append('<path d="M188,224 v14 M212,224 v14 M182,238 h12 M206,238 h12" stroke="#f4a722" stroke-width="4" stroke-linecap="round"/>')
    # pumpkins & corn
    b.append(f'<ellipse cx="70" cy="235" rx="30" ry="20" fill="{d.lg("pk8", "#ffb347", "#e0620b")}" stroke="#8a3306" stroke-width="2"/><path d="M70,215 q2,-8 8,-10" stroke="#2f8f3a" stroke-width="4" fill="none"/><path d="M55,218 Q70,240 55,252 M85,218 Q70,240 85,252" stroke="#c2530a" stroke-width="2" fill="none"/>')
    b.append('<g transform="translate(330 240) rotate(-25)"><ellipse rx="12" ry="28" fill="#ffd24a" stroke="#a06a00" stroke-width="2"/><path d="M-12,10 Q-26,-20 -6,-30 M12,10 Q26,-20 6,-30" stroke="#8fbf4a" stroke-width="6" fill="none"/></g>')
    return b


def scene9(d):  # Christmas
    b = [sky(d, 'sk9', '#142a66', '#3d6ad6'), stars(35, 9, 150)]
    b.append(f'<path d="M0,210 Q200,185 400,210 V270 H0Z" fill="{d.lg("snow9", "#ffffff", "#cfe0f7")}"/>')
    # tree
    tg = d.lg('tree9', '#3fc46a', '#146b3a')
    for w, y, h in ((80, 230, 55), (65, 190, 50), (48, 150, 45), (30, 112, 38)):
        b.append(f'<polygon points="{200 - w},{y} 200,{y - h - 15} {200 + w},{y}" fill="{tg}" stroke="#0e4a28" stroke-width="2" stroke-linejoin="round"/>')
    b.append('<rect x="190" y="228" width="20" height="16" fill="#7a4418"/>')
    b.append('<path d="M140,205 Q200,190 262,200 M155,165 Q200,155 245,160 M170,130 Q200,122 228,126" stroke="#ffe27a" stroke-width="3" fill="none"/>')
    orn = [('#ff5a5a', 150, 215), ('#5fb8ff', 240, 218), ('#ffe066', 175, 180), ('#ff5a5a', 225, 175), ('#d38cff', 200, 145), ('#5fb8ff', 180, 140), ('#ffe066', 214, 110)]
    for c, x, y in orn:
        b.append(f'<circle cx="{x}" cy="{y}" r="7" fill="{c}" stroke="#3a1d5c" stroke-width="1.5"/><circle cx="{x - 2}" cy="{y - 2}" r="2.5" fill="#fff" opacity="0.7"/>')
    b.append(f'<polygon points="{star_pts(200, 58, 18, 8)}" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="2" stroke-linejoin="round"/>')
    # gifts
    for x, w, h, c1, c2 in ((90, 40, 32, '#ff5a5a', '#ffe066'), (290, 46, 38, '#5fb8ff', '#fff'), (335, 30, 24, '#7be38a', '#ff5a5a'), (50, 28, 22, '#d38cff', '#ffe066')):
        y = 250 - h
        b.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="3" fill="{c1}" stroke="#3a1d5c" stroke-width="2"/><rect x="{x + w / 2 - 4}" y="{y}" width="8" height="{h}" fill="{c2}"/><rect x="{x}" y="{y + h / 3}" width="{w}" height="6" fill="{c2}"/>'
                 f'<path d="M{x + w / 2},{y} q-12,-12 -14,-2 q4,6 14,2 q12,-12 14,-2 q-4,6 -14,2" fill="{c2}" stroke="#3a1d5c" stroke-width="1.5"/>')
    return b


def scene10(d):  # Cherry blossom
    b = [sky(d, 'sk10', '#ffd0e6', '#fff3f8')]
    b.append(sun(d, 290, 90, 30, '#ffffff', '#ff9ac0'))
    b.append(mountain('150,200 290,70 430,200', '#b8a4e8') + '<polygon points="290,70 270,100 282,96 292,106 304,94 312,100" fill="#fff"/>')
    b.append(f'<path d="M0,200 Q200,180 400,205 V270 H0Z" fill="{d.lg("gr10", "#a8e08a", "#5ab04a")}"/>')
    # pagoda
    b.append('<g transform="translate(320 205)"><rect x="-14" y="-10" width="28" height="20" fill="#d62839"/><path d="M-32,-10 Q0,-22 32,-10 L24,-18 H-24Z" fill="#3a1d5c"/><rect x="-10" y="-34" width="20" height="18" fill="#d62839"/><path d="M-26,-32 Q0,-42 26,-32 L20,-40 H-20Z" fill="#3a1d5c"/><line x1="0" y1="-40" x2="0" y2="-54" stroke="#3a1d5c" stroke-width="3"/></g>')
    # tree
    b.append('<path d="M90,270 Q96,200 80,150 Q70,120 40,100 M85,170 Q120,130 170,110 M82,150 Q100,110 110,70" stroke="#5a2e1a" stroke-width="12" fill="none" stroke-linecap="round"/>')
    bl = d.rg('blos', '#ffffff', '#ffb0d0', '#ff7aa8')
    r = random.Random(10)
    for cx, cy, rr in ((40, 90, 40), (110, 65, 45), (170, 105, 40), (70, 130, 30), (140, 140, 25)):
        b.append(f'<circle cx="{cx}" cy="{cy}" r="{rr}" fill="{bl}" opacity="0.95"/>')
    for _ in range(18):
        x, y = r.uniform(10, 390), r.uniform(20, 250)
        b.append(f'<g transform="translate({x:.0f} {y:.0f}) rotate({r.uniform(0, 90):.0f})">' + ''.join(f'<ellipse cx="0" cy="-4" rx="2.6" ry="4.5" fill="#ff9ac0" transform="rotate({a})"/>' for a in range(0, 360, 72)) + '<circle r="1.5" fill="#ffe066"/></g>')
    return b


def clover(cx, cy, s, fill='#3fc46a', stroke='#146b2f', leaves=4, rot=0):
    out = f'<g transform="translate({cx} {cy}) rotate({rot}) scale({s})"><path d="M0,6 Q4,22 12,30" stroke="{stroke}" stroke-width="3" fill="none"/>'
    for i in range(leaves):
        a = i * 360 / leaves
        out += f'<path transform="rotate({a})" d="M0,0 C-14,-6 -16,-22 -6,-24 C-2,-25 0,-21 0,-18 C0,-21 2,-25 6,-24 C16,-22 14,-6 0,0Z" fill="{fill}" stroke="{stroke}" stroke-width="1.5"/>'
    return out + '<circle r="2.5" fill="#fff" opacity="0.6"/></g>'


def scene11(d):  # Lucky
    b = [sky(d, 'sk11', '#6fe08a', '#d8ffd8')]
    b.append(f'<g fill="#fff" opacity="0.35"><path d="{burst_path(200, 230, 400, 16)}"/></g>')
    # rainbow
    for i, c in enumerate(('#ff5a5a', '#ffb347', '#ffe066', '#7be38a', '#5fb8ff', '#a070ff')):
        b.append(f'<path d="M{20 + i * 12},230 A{180 - i * 12},{170 - i * 12} 0 0 1 {380 - i * 12},230" stroke="{c}" stroke-width="12" fill="none"/>')
    b.append(cloud(40, 225, 1.4) + cloud(365, 225, 1.4))
    b.append(f'<path d="M0,230 Q200,210 400,232 V270 H0Z" fill="{d.lg("gr11", "#4fcf5a", "#1f8a34")}"/>')
    # pot of gold
    b.append(f'<ellipse cx="200" cy="192" rx="52" ry="14" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="2"/>')
    for x, y in ((175, 185), (200, 178), (225, 186), (188, 172), (212, 170), (200, 162)):
        b.append(f'<ellipse cx="{x}" cy="{y}" rx="12" ry="5" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="1.5"/>')
    b.append(f'<path d="M150,195 Q140,250 170,258 H230 Q260,250 250,195Z" fill="{d.lg("pot11", "#5a5470", "#1e1a2e")}" stroke="#100c1a" stroke-width="2"/><rect x="144" y="190" width="112" height="12" rx="6" fill="#3a3450" stroke="#100c1a" stroke-width="2"/><ellipse cx="180" cy="220" rx="10" ry="18" fill="#fff" opacity="0.15"/>')
    b.append(clover(90, 245, 1.2, leaves=4, rot=-15) + clover(320, 245, 1.0, leaves=4, rot=20) + clover(40, 255, 0.7, leaves=3) + clover(370, 258, 0.7, leaves=3))
    b.append(sparkle(200, 140, 10, '#fff') + sparkle(160, 160, 6, '#fffbe0') + sparkle(245, 150, 7, '#fffbe0'))
    return b


def scene12(d):  # Lantern
    b = [sky(d, 'sk12', '#140a3a', '#4a2a8a'), stars(30, 12, 180)]
    b.append('<circle cx="70" cy="60" r="26" fill="#fff3c2" opacity="0.95"/>')
    b.append(f'<rect y="200" width="{W}" height="70" fill="{d.lg("water12", "#2a1a6a", "#140a3a")}"/>')
    b.append('<path d="M0,200 L40,180 L80,195 L130,175 L170,195 L230,178 L280,196 L330,170 L400,195 V200 H0Z" fill="#0e0628"/>')
    lg_ = d.lg('lan12', '#ffe27a', '#ff7a2a')
    r = random.Random(12)
    for i, (x, y, s) in enumerate(((150, 70, 1.3), (250, 50, 1.0), (320, 110, 1.2), (100, 140, 0.9), (210, 140, 1.1), (360, 45, 0.7), (40, 120, 0.6), (280, 170, 0.7))):
        b.append(f'<g transform="translate({x} {y}) scale({s})"><ellipse cx="0" cy="0" rx="40" ry="44" fill="#ffb347" opacity="0.25"/>'
                 f'<path d="M-16,-20 Q-22,0 -12,22 H12 Q22,0 16,-20 Z" fill="{lg_}" stroke="#b8400b" stroke-width="2"/><rect x="-10" y="-24" width="20" height="6" rx="2" fill="#d62839"/><rect x="-8" y="20" width="16" height="5" rx="2" fill="#d62839"/>'
                 f'<ellipse cx="0" cy="2" rx="6" ry="10" fill="#fffbe0" opacity="0.8"/></g>')
    for i, x in enumerate((60, 180, 300)):
        b.append(f'<g transform="translate({x} {230 + (i % 2) * 10})"><ellipse rx="18" ry="5" fill="#ffb347" opacity="0.4"/><path d="M-10,0 Q-12,-12 -6,-18 H6 Q12,-12 10,0Z" fill="{lg_}"/><ellipse cy="6" rx="14" ry="3" fill="#ffe27a" opacity="0.35"/></g>')
    return b


def scene13(d):  # Santorini
    b = [sky(d, 'sk13', '#3aa8f5', '#d6f1ff'), sun(d, 320, 60, 20), cloud(150, 40, 0.8), cloud(380, 70, 0.6)]
    b.append(f'<rect y="140" width="{W}" height="130" fill="{d.lg("sea13", "#38b0e8", "#0d5aa6")}"/>')
    b.append('<path d="M240,150 Q280,138 320,146 Q350,140 400,148 V152 H240Z" fill="#7aa0c8" opacity="0.8"/>')
    b.append('<g stroke="#fff" stroke-width="2" opacity="0.55" fill="none"><path d="M250,180 q20,-4 40,0 M300,200 q24,-4 48,0 M260,230 q30,-5 60,0 M330,250 q24,-4 48,0"/></g>')
    b.append('<ellipse cx="320" cy="190" rx="16" ry="40" fill="#fff6c2" opacity="0.25"/>')
    # cliff with terraces
    b.append(f'<path d="M0,120 Q60,96 120,108 Q180,116 220,150 Q250,190 240,270 H0Z" fill="{d.lg("cliff13", "#e8b48a", "#a8603a")}" stroke="#8a4a2a" stroke-width="2"/>')
    b.append('<path d="M0,150 Q90,140 200,160 M0,190 Q100,180 225,200 M0,230 Q100,222 238,238" stroke="#c88a5a" stroke-width="2" fill="none" opacity="0.7"/>')
    houses = [(8, 104, 34, 24), (44, 100, 30, 28), (76, 104, 30, 22), (110, 110, 26, 22), (14, 136, 40, 26), (58, 132, 36, 30), (98, 138, 34, 24), (138, 142, 30, 24),
              (6, 170, 38, 28), (48, 168, 44, 32), (96, 174, 36, 26), (136, 176, 40, 26), (178, 180, 30, 26), (10, 208, 46, 32), (62, 210, 40, 30), (106, 212, 44, 32), (154, 214, 38, 28), (196, 220, 30, 26)]
    for k, (x, y, w, h) in enumerate(houses):
        col = '#ffffff' if k % 5 else '#fff1d6'
        b.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="2" fill="{col}" stroke="#b8c4dc" stroke-width="1.5"/>')
        b.append(f'<rect x="{x + w / 2 - 4}" y="{y + h - 14}" width="8" height="12" rx="4" fill="{"#1e6fd9" if k % 3 else "#ff8a3d"}"/>')
        if k % 2 == 0:
            b.append(f'<rect x="{x + 4}" y="{y + 5}" width="6" height="6" fill="#5fb8ff"/>')
    for cx, cy, r in ((60, 100, 14), (118, 136, 12), (92, 168, 15), (150, 210, 13)):
        b.append(f'<path d="M{cx - r},{cy} A{r},{r} 0 0 1 {cx + r},{cy}Z" fill="{d.lg("dome13", "#5fb8ff", "#1e5fc0")}" stroke="#134a96" stroke-width="2"/>'
                 f'<line x1="{cx}" y1="{cy - r}" x2="{cx}" y2="{cy - r - 9}" stroke="#fff" stroke-width="2"/><line x1="{cx - 4}" y1="{cy - r - 6}" x2="{cx + 4}" y2="{cy - r - 6}" stroke="#fff" stroke-width="2"/>')
    # windmill on the ridge
    b.append('<g transform="translate(180 104)"><path d="M-10,0 L-8,-34 H8 L10,0Z" fill="#fff" stroke="#b8c4dc" stroke-width="1.5"/><path d="M-10,-32 Q0,-44 10,-32Z" fill="#a85a3a"/>'
             '<g stroke="#7a4418" stroke-width="2">' + ''.join(f'<line x1="0" y1="-36" x2="{26 * math.cos(math.radians(a)):.1f}" y2="{-36 + 26 * math.sin(math.radians(a)):.1f}"/>' for a in (20, 110, 200, 290)) + '</g>'
             + ''.join(f'<path d="M0,-36 L{26 * math.cos(math.radians(a)):.1f},{-36 + 26 * math.sin(math.radians(a)):.1f} L{26 * math.cos(math.radians(a + 14)):.1f},{-36 + 26 * math.sin(math.radians(a + 14)):.1f}Z" fill="#fff6e8" stroke="#c8b89a" stroke-width="1"/>' for a in (20, 110, 200, 290)) + '</g>')
    # bougainvillea
    for x, y in ((40, 132), (34, 166), (130, 172), (100, 208), (190, 214), (84, 100)):
        b.append(f'<g fill="#ff4ab0"><circle cx="{x}" cy="{y}" r="5"/><circle cx="{x + 6}" cy="{y + 3}" r="4"/><circle cx="{x - 5}" cy="{y + 4}" r="4"/></g>')
    # sailboat
    b.append('<g transform="translate(318 200)"><path d="M-34,0 L34,0 L24,14 H-26Z" fill="#fff" stroke="#3a1d5c" stroke-width="2"/><line x1="0" y1="0" x2="0" y2="-64" stroke="#3a1d5c" stroke-width="3"/><path d="M2,-62 Q26,-36 22,-6 H2Z" fill="#fff" stroke="#a8b8d0" stroke-width="1.5"/><path d="M-2,-54 Q-20,-30 -18,-6 H-2Z" fill="#ffe0e8" stroke="#a8b8d0" stroke-width="1.5"/><path d="M-40,16 q20,-4 40,0 q20,4 40,0" stroke="#fff" stroke-width="2" fill="none" opacity="0.6"/></g>')
    b.append('<path d="M255,110 q6,-5 12,0 q6,-5 12,0 M282,96 q4,-3 8,0 q4,-3 8,0" stroke="#3a1d5c" stroke-width="2" fill="none"/>')
    return b


def scene14(d):  # New York
    b = [sky(d, 'sk14', '#2a1a6a', '#ff8a8a'), stars(20, 14, 90)]
    b.append('<circle cx="330" cy="60" r="20" fill="#fff3c2" opacity="0.95"/>')
    r = random.Random(14)
    x = -10
    bg = d.lg('bld14a', '#5a4a9e', '#2a1a5a')
    while x < 400:
        w, h = r.randint(26, 44), r.randint(60, 130)
        b.append(f'<rect x="{x}" y="{200 - h}" width="{w}" height="{h + 10}" fill="{bg}"/>')
        x += w + 2
    # Empire state
    b.append(f'<g fill="{d.lg("bld14b", "#3a2a7a", "#1a0e40")}"><rect x="175" y="80" width="50" height="140"/><rect x="185" y="55" width="30" height="30"/><rect x="193" y="35" width="14" height="24"/><rect x="198" y="10" width="4" height="28"/></g>')
    for yy in range(90, 210, 12):
        for xx in range(180, 222, 10):
            if r.random() < 0.6:
                b.append(f'<rect x="{xx}" y="{yy}" width="5" height="7" fill="#ffe27a"/>')
    for _ in range(60):
        b.append(f'<rect x="{r.randint(0, 395)}" y="{r.randint(110, 195)}" width="4" height="5" fill="#ffe27a" opacity="{r.uniform(0.4, 0.9):.2f}"/>')
    b.append(f'<rect y="200" width="{W}" height="70" fill="{d.lg("st14", "#3a2a5a", "#1a0e2e")}"/>')
    # taxi
    b.append('<g transform="translate(90 238)"><path d="M-40,0 V-14 Q-38,-18 -30,-18 L-20,-32 H18 L30,-18 Q40,-18 42,-12 V0Z" fill="#ffd21a" stroke="#3a1d5c" stroke-width="2"/><path d="M-16,-29 H-2 V-19 H-24Z M2,-29 H16 L24,-19 H2Z" fill="#9fd8ff"/>'
             '<rect x="-8" y="-40" width="16" height="8" rx="2" fill="#fff" stroke="#3a1d5c" stroke-width="1.5"/><rect x="-40" y="-10" width="82" height="4" fill="#3a1d5c"/><circle cx="-24" cy="0" r="8" fill="#3a1d5c"/><circle cx="26" cy="0" r="8" fill="#3a1d5c"/><circle cx="-24" cy="0" r="3" fill="#ccc"/><circle cx="26" cy="0" r="3" fill="#ccc"/></g>')
    # statue of liberty silhouette
    b.append('<g transform="translate(330 205)" fill="#5fd6b0" stroke="#1f7a6a" stroke-width="2"><rect x="-16" y="-10" width="32" height="16"/><path d="M-8,-10 L-10,-60 Q0,-70 10,-60 L8,-10Z"/><path d="M8,-56 L16,-90 L20,-90 L12,-54Z"/><circle cx="0" cy="-68" r="8"/><path d="M-8,-72 L-12,-82 M0,-76 V-86 M8,-72 L12,-82" fill="none"/></g><path d="M340,110 q-4,-8 2,-14 q4,6 -2,14" fill="#ffb347"/>')
    b.append('<path d="M0,255 H400" stroke="#ffe066" stroke-width="3" stroke-dasharray="20,14"/>')
    return b


def scene15(d):  # Serengeti
    b = [sky(d, 'sk15', '#ff7a3a', '#ffd98a')]
    b.append(f'<circle cx="200" cy="170" r="80" fill="{d.rg("sun15", "#fff3c2", "#ffc247", ("1", "#ff9a3a", 0))}"/>')
    b.append(f'<path d="M0,190 Q100,180 200,192 T400,185 V270 H0Z" fill="{d.lg("gr15", "#e8b04a", "#a8701a")}"/>')
    # acacia
    b.append('<path d="M300,240 Q305,200 290,170 M298,200 Q320,185 340,170" stroke="#3a200e" stroke-width="7" fill="none"/><ellipse cx="300" cy="160" rx="70" ry="16" fill="#3a4a1e"/><ellipse cx="330" cy="150" rx="40" ry="12" fill="#4a5e26"/>')
    # giraffe
    gp = '#f4b240'
    b.append(f'<g transform="translate(120 240)"><path d="M-30,-60 H20 Q28,-60 28,-50 V-40 H-34 V-50 Q-34,-60 -30,-60Z" fill="{gp}" stroke="#7a4418" stroke-width="2"/>'
             f'<path d="M12,-58 L30,-140 L42,-138 L26,-55Z" fill="{gp}" stroke="#7a4418" stroke-width="2"/><path d="M28,-150 Q44,-156 54,-142 L50,-134 Q40,-134 30,-138Z" fill="{gp}" stroke="#7a4418" stroke-width="2"/>'
             '<path d="M32,-150 l-2,-10 M38,-152 l0,-10" stroke="#7a4418" stroke-width="3" stroke-linecap="round"/><circle cx="42" cy="-146" r="2" fill="#3a1d5c"/>'
             '<path d="M-30,-42 V0 M-18,-42 V0 M10,-42 V0 M22,-42 V0" stroke="#c88a2a" stroke-width="6" stroke-linecap="round"/>'
             '<g fill="#a0561a"><circle cx="-20" cy="-52" r="5"/><circle cx="-4" cy="-50" r="6"/><circle cx="12" cy="-52" r="5"/><circle cx="24" cy="-90" r="4"/><circle cx="30" cy="-115" r="4"/><circle cx="22" cy="-70" r="4"/></g>'
             '<path d="M-34,-56 q-10,10 -8,22" stroke="#7a4418" stroke-width="2" fill="none"/></g>')
    # elephants silhouette
    b.append('<g fill="#6a4a3a" opacity="0.8" transform="translate(230 205) scale(0.6)"><ellipse cx="0" cy="0" rx="34" ry="22"/><circle cx="30" cy="-10" r="16"/><path d="M40,-4 Q50,20 44,34 L38,34 Q40,18 32,6Z"/><rect x="-26" y="10" width="10" height="22"/><rect x="14" y="10" width="10" height="22"/></g>')
    b.append('<path d="M60,60 q8,-6 16,0 q8,-6 16,0 M110,80 q6,-4 12,0 q6,-4 12,0" stroke="#5a2e1a" stroke-width="2.5" fill="none"/>')
    b.append('<g stroke="#a8701a" stroke-width="2"><path d="M20,262 l4,-16 M28,262 l-2,-14 M370,258 l4,-16 M378,258 l-2,-14"/></g>')
    return b


SCENES = [scene0, scene1, scene2, scene3, scene4, scene5, scene6, scene7, scene8, scene9, scene10, scene11, scene12, scene13, scene14, scene15]
NAMES = ['SummerParadise', 'Ski', 'Mountain', 'Mars', 'Valentine', 'Frosty', 'Holloween', 'Dancing', 'ThanksGiving',
         'ChristMas', 'CherryBlossom', 'Lucky', 'Lantern', 'Santorini', 'NewYork', 'Serengeti']


def thumbnail(i):
    d = Doc(W, H)
    cp = d.clip('card', f'<rect width="{W}" height="{H}" rx="18"/>')
    d.add(f'<g clip-path="{cp}">', *SCENES[i](d))
    # soft vignette and top gloss, shared by every room
    d.add(f'<rect width="{W}" height="{H}" fill="{d.rg("vig", ("0.6", "#000", 0), ("1", "#2a1245", 0.35))}"/>')
    d.add(f'<rect width="{W}" height="80" fill="{d.lg("gl", ("0", "#fff", 0.28), ("1", "#fff", 0))}"/></g>')
    d.save(f'{ART}/rooms/thumbnail_{i}.svg')


def frame():
    # 440 x 372: the picture sits at (20, 20); name plate below; counter plate top right
    d = Doc(440, 372)
    gold = d.pal('gold')
    cut = d.clip('win', '')
    d.add(f'<g filter="{d.shadow(dy=5, sd=5)}">'
          f'<path fill-rule="evenodd" d="M24,0H416Q440,0 440,24V290Q440,314 416,314H24Q0,314 0,290V24Q0,0 24,0Z M38,20Q20,20 20,38V272Q20,290 38,290H402Q420,290 420,272V38Q420,20 402,20Z" fill="{gold}" stroke="#a8620b" stroke-width="4"/></g>')
    d.add('<path d="M24,4H416Q436,4 436,18H4Q4,4 24,4Z" fill="#fff" opacity="0.35"/>')
    d.add('<rect x="18" y="18" width="404" height="274" rx="20" fill="none" stroke="#a8620b" stroke-width="3"/>')
    for x, y in ((10, 10), (430, 10), (10, 304), (430, 304)):
        d.add(f'<circle cx="{x}" cy="{y}" r="6" fill="{d.lg("rv", "#fffbe0", "#d88a12")}" stroke="#a8620b" stroke-width="2"/>')
    # name plate ribbon
    rib = d.lg('rib', '#8b5fc8', '#3a1d5c')
    d.add(f'<g filter="{d.shadow()}"><path d="M40,300 L10,306 L26,330 L10,354 L60,350Z" fill="#2a1245"/><path d="M400,300 L430,306 L414,330 L430,354 L380,350Z" fill="#2a1245"/>'
          f'<rect x="44" y="290" width="352" height="64" rx="22" fill="{rib}" stroke="{gold}" stroke-width="4"/>'
          f'<rect x="56" y="296" width="328" height="20" rx="10" fill="#fff" opacity="0.18"/></g>')
    d.save(f'{ART}/lobby/room_frame.svg')

    # collection counter plate: "x/16" is written by the game to the right of the star
    d = Doc(150, 52)
    d.add(f'<g filter="{d.shadow(dy=3, sd=3)}"><rect x="4" y="4" width="142" height="42" rx="21" fill="{d.lg("cp", "#6b3fa0", "#3a1d5c")}" stroke="{d.pal("gold")}" stroke-width="3"/>'
          f'<rect x="14" y="8" width="122" height="14" rx="7" fill="#fff" opacity="0.18"/></g>')
    d.add(f'<circle cx="26" cy="25" r="22" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="3"/>')
    d.add(f'<path d="M16,20 h20 l-3,16 h-14z" fill="{d.lg("bag", "#fff7d6", "#e8c77a")}" stroke="#a8620b" stroke-width="2" stroke-linejoin="round"/><path d="M20,20 q6,-10 12,0" fill="none" stroke="#a8620b" stroke-width="2.5"/><polygon points="{star_pts(26, 29, 5, 2.2)}" fill="#d62839"/>')
    d.save(f'{ART}/lobby/collection_plate.svg')

    # collection button on a card (opens the collection popup)
    d = Doc(72, 72)
    d.add(round_button(d, 36, 34, 30, 'purple',
                       f'<rect x="20" y="20" width="14" height="14" rx="3" fill="#fff"/><rect x="38" y="20" width="14" height="14" rx="3" fill="#ffe27a"/><rect x="20" y="38" width="14" height="14" rx="3" fill="#ffe27a"/><rect x="38" y="38" width="14" height="14" rx="3" fill="#fff" opacity="0.55"/>'))
    d.save(f'{ART}/lobby/btn_collection.svg')


def lock_overlay():
    # covers the 400 x 270 picture: dark veil, big padlock, plate for "Level N"
    d = Doc(W, H)
    d.add(f'<rect width="{W}" height="{H}" rx="18" fill="#1e0e36" opacity="0.45"/>')
    d.add(f'<g filter="{d.shadow(dy=5, sd=5)}">' + padlock(d, 200, 118, 110) + '</g>')
    d.add(f'<g filter="{d.shadow()}"><rect x="66" y="186" width="268" height="50" rx="25" fill="{d.lg("lp", "#6b3fa0", "#3a1d5c")}" stroke="{d.pal("gold")}" stroke-width="4"/>'
          f'<rect x="82" y="191" width="236" height="16" rx="8" fill="#fff" opacity="0.18"/></g>')
    d.save(f'{ART}/rooms/lock_overlay.svg')
    # small lock icon for the card's locker object
    d = Doc(96, 96)
    d.add(f'<g filter="{d.shadow()}">' + padlock(d, 48, 50, 76) + '</g>')
    d.save(f'{ART}/lobby/lock_icon.svg')


if __name__ == '__main__':
    for i in range(16):
        thumbnail(i)
    frame()
    lock_overlay()
