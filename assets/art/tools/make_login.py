"""Start-up and login: splash, login background, the Quillmoor logo, sign-in
buttons and the loading bar."""
import sys, os, math, random
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

ART = os.path.join(os.path.dirname(__file__), '..')
D = f'{ART}/login'
BALLS = [('B', '#5fb8ff', '#1e6fd9'), ('I', '#ff7a7a', '#d62839'), ('N', '#7be38a', '#23a447'), ('G', '#ffe066', '#f2a900'), ('O', '#d38cff', '#8a3ed6')]


def ball(d, cx, cy, r, idx, label=None):
    L, c1, c2 = BALLS[idx]
    g = d.rg(f'ball{idx}', '#ffffff', c1, c2, fx=0.35, fy=0.28)
    out = (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{g}" stroke="{c2}" stroke-width="{r * 0.06:.1f}"/>'
           f'<circle cx="{cx}" cy="{cy}" r="{r * 0.56:.1f}" fill="#fff" stroke="{c2}" stroke-width="{r * 0.04:.1f}"/>')
    if label:
        out += f'<text x="{cx}" y="{cy + r * 0.2:.1f}" text-anchor="middle" {FONT} font-size="{r * 0.55:.1f}" fill="{c2}">{label}</text>'
    out += f'<ellipse cx="{cx - r * 0.3:.1f}" cy="{cy - r * 0.5:.1f}" rx="{r * 0.4:.1f}" ry="{r * 0.2:.1f}" fill="#fff" opacity="0.6" transform="rotate(-30 {cx - r * 0.3:.1f} {cy - r * 0.5:.1f})"/>'
    return out


def logo_group(d, ox=0, oy=0):
    """Logo drawn in a 600 x 280 box: the big ball as the 'Q' tail emblem, the word and a BINGO ribbon."""
    out = [f'<g transform="translate({ox} {oy})">']
    out.append(f'<ellipse cx="300" cy="140" rx="290" ry="130" fill="{d.rg("lglow", ("0", "#fff", 0.45), ("1", "#fff", 0))}"/>')
    # small balls behind the word
    out.append(f'<g filter="{d.shadow()}">' + ball(d, 92, 70, 34, 0, 'B') + ball(d, 510, 66, 32, 2, 'N') + ball(d, 566, 150, 24, 4, 'O') + ball(d, 34, 150, 24, 1, 'I') + '</g>')
    # the word
    wg = d.lg('word', '#fffbe0', '#ffe27a', '#f4a722')
    word = f'<text x="300" y="172" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="86" letter-spacing="-2"'
    out.append(f'{word} fill="none" stroke="#2a1245" stroke-width="22" stroke-linejoin="round" transform="translate(0 7)">Quillmoor</text>')
    out.append(f'{word} fill="none" stroke="{PLUM}" stroke-width="20" stroke-linejoin="round">Quillmoor</text>')
    out.append(f'{word} fill="none" stroke="#a8620b" stroke-width="8" stroke-linejoin="round">Quillmoor</text>')
    out.append(f'{word} fill="{wg}">Quillmoor</text>')
    cl = d.clip('wordtop', '<rect x="0" y="90" width="600" height="44"/>')
    out.append(f'<g clip-path="{cl}" opacity="0.55">{word} fill="#fff">Quillmoor</text></g>')
    # ribbon with BINGO
    rg = d.lg('rib', '#ff6b9a', '#d62d6a')
    out.append(f'<g filter="{d.shadow()}"><path d="M150,200 L118,206 L134,228 L118,250 L172,244Z" fill="#8e1448"/><path d="M450,200 L482,206 L466,228 L482,250 L428,244Z" fill="#8e1448"/>'
               f'<path d="M160,196 Q300,178 440,196 V238 Q300,220 160,238Z" fill="{rg}" stroke="#8e1448" stroke-width="4" stroke-linejoin="round"/>'
               f'<path d="M172,202 Q300,186 428,202 V212 Q300,196 172,212Z" fill="#fff" opacity="0.3"/></g>')
    out.append(f'<text x="300" y="229" text-anchor="middle" {FONT} font-size="32" letter-spacing="8" fill="#fff" stroke="#8e1448" stroke-width="5" paint-order="stroke">BINGO</text>')
    out.append(sparkle(470, 118, 14) + sparkle(140, 100, 10) + sparkle(420, 200, 8, '#fffbe0'))
    out.append('</g>')
    return ''.join(out)


def logo():
    d = Doc(600, 280)
    d.add(logo_group(d))
    d.save(f'{D}/logo.svg')


def background():
    d = Doc(1136, 640)
    d.add(f'<rect width="1136" height="640" fill="{d.lg("bg", "#8a55d6", "#4a2580", "#2a1245")}"/>')
    d.add(f'<g fill="#fff" opacity="0.1"><path d="{burst_path(568, 230, 900, 24, 7)}"/></g>')
    d.add(f'<circle cx="568" cy="230" r="360" fill="{d.rg("halo", ("0", "#ffd6ff", 0.5), ("1", "#ffd6ff", 0))}"/>')
    r = random.Random(7)
    # bingo cards tilted at the sides
    for cx, cy, rot, s in ((130, 420, -14, 1.0), (1010, 410, 12, 1.0), (250, 560, 8, 0.8), (890, 570, -9, 0.8)):
        cg = d.pal('paper')
        cells = ''.join(f'<rect x="{-60 + c * 24 + 2}" y="{-40 + rr * 24 + 2}" width="20" height="20" rx="3" fill="#fff" stroke="#e0cfae"/>' for c in range(5) for rr in range(4))
        daubs = ''.join(f'<circle cx="{-60 + c * 24 + 12}" cy="{-40 + rr * 24 + 12}" r="9" fill="#ff3d7f" opacity="0.85"/>' for c, rr in ((0, 0), (1, 1), (2, 2), (3, 3), (4, 0), (2, 0)))
        hdr = ''.join(f'<circle cx="{-48 + k * 24}" cy="-56" r="10" fill="{BALLS[k][2]}"/><text x="{-48 + k * 24}" y="-51" text-anchor="middle" {FONT} font-size="13" fill="#fff">{BALLS[k][0]}</text>' for k in range(5))
        d.add(f'<g transform="translate({cx} {cy}) rotate({rot}) scale({s})" filter="{d.shadow()}"><rect x="-68" y="-72" width="136" height="134" rx="12" fill="{cg}" stroke="#c9ad80" stroke-width="3"/>{hdr}{cells}{daubs}</g>')
    # floating balls
    for k in range(12):
        x, y, rr = r.uniform(40, 1100), r.uniform(40, 600), r.uniform(16, 38)
        if 250 < x < 886 and 60 < y < 600:
            continue
        d.add(f'<g opacity="0.9">' + ball(d, round(x), round(y), round(rr), k % 5, BALLS[k % 5][0]) + '</g>')
    for k in range(50):
        x, y = r.uniform(0, 1136), r.uniform(0, 640)
        c = ['#ffe066', '#5fb8ff', '#ff7a7a', '#7be38a', '#ff9ad5'][k % 5]
        d.add(f'<rect x="{x:.0f}" y="{y:.0f}" width="9" height="4" rx="1" fill="{c}" opacity="0.7" transform="rotate({r.uniform(0, 180):.0f} {x:.0f} {y:.0f})"/>')
    # a soft stage for the buttons
    d.add(f'<ellipse cx="568" cy="600" rx="520" ry="110" fill="{d.rg("stage", ("0", "#2a1245", 0.6), ("1", "#2a1245", 0))}"/>')
    d.save(f'{D}/background.svg')


def splash():
    d = Doc(1136, 640)
    d.add(f'<rect width="1136" height="640" fill="{d.rg("sp", "#7b48c0", "#3a1d5c", "#1e0e36", r=0.75)}"/>')
    d.add(f'<g fill="#fff" opacity="0.07"><path d="{burst_path(568, 320, 800, 20, 8)}"/></g>')
    d.save(f'{D}/splash_background.svg')
    d = Doc(600, 280)
    d.add(logo_group(d))
    d.save(f'{D}/splash_logo.svg')


def buttons():
    # guest
    d = Doc(340, 96)
    d.add(pill_button(d, 6, 6, 328, 78, 'go', icon=f'<g transform="translate(0 0)">{person_icon(56, 46, 50, "#fff", "#146b2f")}</g>'))
    d.add(heading(198, 55, 'PLAY AS GUEST', 26, stroke='#146b2f', sw=5))
    d.save(f'{D}/btn_guest.svg')
    # facebook
    d = Doc(340, 96)
    d.lg('g_fb', '#5b9bff', '#1658c9')
    from svgkit import PAL, OUT
    PAL['fb'] = ('#5b9bff', '#1658c9'); OUT['fb'] = '#0d3a8a'
    fbicon = ('<rect x="30" y="21" width="48" height="48" rx="10" fill="#fff"/>'
              '<path d="M58,69 V50 H65 L66,42 H58 V37 Q58,33 62,33 H66 V26 Q62,25.5 59,25.5 Q50,25.5 50,35 V42 H43 V50 H50 V69Z" fill="#1658c9"/>')
    d.add(pill_button(d, 6, 6, 328, 78, 'fb', icon=fbicon))
    d.add(heading(200, 46, 'CONNECT WITH', 17, stroke='#0d3a8a', sw=4) + heading(200, 70, 'FACEBOOK', 24, stroke='#0d3a8a', sw=5))
    d.save(f'{D}/btn_facebook.svg')


def loading_bar():
    d = Doc(540, 52)
    d.add(f'<g filter="{d.shadow()}"><rect x="4" y="4" width="532" height="40" rx="20" fill="{d.lg("lf", "#2a1245", "#4a2a7a")}" stroke="{d.pal("gold")}" stroke-width="4"/></g>')
    d.add('<rect x="14" y="12" width="512" height="24" rx="12" fill="#1a0a30"/>')
    d.save(f'{D}/loading_frame.svg')
    # fill: drawn to the inner well (512 x 24); the game crops it by its fill amount
    d = Doc(512, 24)
    d.add(f'<rect width="512" height="24" rx="12" fill="{d.lg("fl", "#9cf0a8", "#2fbf58", "#1f9e4a")}"/>')
    stripes = ''.join(f'<path d="M{x},24 L{x + 14},0 H{x + 26} L{x + 12},24Z"/>' for x in range(-20, 520, 28))
    fc = d.clip('fc', '<rect width="512" height="24" rx="12"/>')
    d.add(f'<g fill="#fff" opacity="0.16" clip-path="{fc}">{stripes}</g>')
    d.add('<rect x="8" y="3" width="496" height="7" rx="3.5" fill="#fff" opacity="0.5"/>')
    d.save(f'{D}/loading_fill.svg')


if __name__ == '__main__':
    logo(); background(); splash(); buttons(); loading_bar()
