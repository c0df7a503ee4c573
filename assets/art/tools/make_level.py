"""Level-up popup (burst, star, ribbon, digits 0-9) and the room-unlocked popup."""
import sys, os, math, random
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

ART = os.path.join(os.path.dirname(__file__), '..')
D = f'{ART}/level'


def digits():
    for n in range(10):
        d = Doc(80, 110)
        g = d.lg('dg', '#fffbe0', '#ffe27a', '#f4a722')
        t = f'<text x="40" y="92" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="104"'
        d.add(f'{t} fill="none" stroke="#2a1245" stroke-width="16" stroke-linejoin="round" transform="translate(0 5)">{n}</text>')
        d.add(f'{t} fill="none" stroke="{PLUM}" stroke-width="14" stroke-linejoin="round">{n}</text>')
        d.add(f'{t} fill="none" stroke="#a8620b" stroke-width="6" stroke-linejoin="round">{n}</text>')
        d.add(f'{t} fill="{g}">{n}</text>')
        cl = d.clip('top', '<rect x="0" y="0" width="80" height="46"/>')
        d.add(f'<g clip-path="{cl}" opacity="0.5">{t} fill="#fff">{n}</text></g>')
        d.save(f'{D}/digit_{n}.svg')


def burst():
    d = Doc(600, 600)
    d.add(f'<circle cx="300" cy="300" r="290" fill="{d.rg("g", ("0", "#fff6c2", 0.95), ("0.4", "#ffd54a", 0.55), ("1", "#ff9a3a", 0))}"/>')
    d.add(f'<g fill="{d.rg("r", ("0", "#fffbe0", 0.95), ("1", "#fffbe0", 0))}"><path d="{burst_path(300, 300, 300, 20, 9)}"/></g>')
    r = random.Random(5)
    for k in range(14):
        a = r.uniform(0, 6.28); rr = r.uniform(170, 270)
        d.add(sparkle(300 + rr * math.cos(a), 300 + rr * math.sin(a), r.uniform(6, 14)))
    d.save(f'{D}/burst.svg')


def star():
    d = Doc(320, 310)
    g = d.lg('st', '#fff3a0', '#ffd23a', '#f4a722')
    d.add(f'<g filter="{d.shadow(dy=6, sd=6)}"><polygon points="{star_pts(160, 168, 150, 72)}" fill="#a8620b" stroke="#a8620b" stroke-width="14" stroke-linejoin="round"/>'
          f'<polygon points="{star_pts(160, 160, 150, 72)}" fill="{g}" stroke="#a8620b" stroke-width="8" stroke-linejoin="round"/></g>')
    d.add(f'<polygon points="{star_pts(160, 160, 120, 58)}" fill="none" stroke="#fff6c0" stroke-width="4" stroke-linejoin="round" opacity="0.8"/>')
    d.add(f'<circle cx="160" cy="168" r="62" fill="{d.lg("well", "#8b5fc8", "#3a1d5c")}" stroke="#a8620b" stroke-width="6"/>')
    d.add(f'<path d="M112,150 A50,50 0 0 1 208,150 Q160,134 112,150Z" fill="#fff" opacity="0.25"/>')
    d.add(f'<path d="M160,18 L176,66 L160,60Z" fill="#fff" opacity="0.55"/><path d="M40,112 L84,116 L78,126Z" fill="#fff" opacity="0.4"/>')
    d.save(f'{D}/star.svg')


def ribbon(name, text, top, bot, dk, w=600):
    d = Doc(w, 120)
    rg = d.lg('rib', top, bot)
    m = w / 2
    d.add(f'<g filter="{d.shadow()}"><path d="M70,40 L10,50 L36,76 L10,104 L100,96Z" fill="{dk}"/><path d="M{w - 70},40 L{w - 10},50 L{w - 36},76 L{w - 10},104 L{w - 100},96Z" fill="{dk}"/>'
          f'<path d="M70,28 Q{m},4 {w - 70},28 V92 Q{m},68 70,92Z" fill="{rg}" stroke="{dk}" stroke-width="5" stroke-linejoin="round"/>'
          f'<path d="M86,34 Q{m},14 {w - 86},34 V48 Q{m},28 86,48Z" fill="#fff" opacity="0.3"/></g>')
    d.add(heading(m, 74, text, 40, stroke=dk, sw=7))
    d.save(f'{D}/{name}.svg')


def unlock():
    # frame around the 400 x 270 room picture (window at 30, 30)
    d = Doc(460, 330)
    g = d.pal('gold')
    d.add(f'<g filter="{d.shadow(dy=5, sd=5)}"><path fill-rule="evenodd" d="M26,0H434Q460,0 460,26V304Q460,330 434,330H26Q0,330 0,304V26Q0,0 26,0Z M48,30Q30,30 30,48V282Q30,300 48,300H412Q430,300 430,282V48Q430,30 412,30Z" fill="{g}" stroke="#a8620b" stroke-width="4"/></g>')
    d.add('<path d="M26,4H434Q456,4 456,22H4Q4,4 26,4Z" fill="#fff" opacity="0.35"/>')
    d.add('<rect x="28" y="28" width="404" height="274" rx="20" fill="none" stroke="#a8620b" stroke-width="3"/>')
    for x, y in ((14, 14), (446, 14), (14, 316), (446, 316)):
        d.add(f'<circle cx="{x}" cy="{y}" r="7" fill="{d.lg("rv", "#fffbe0", "#d88a12")}" stroke="#a8620b" stroke-width="2"/>')
    d.save(f'{D}/unlock_frame.svg')
    # open padlock that pops off the picture
    d = Doc(120, 130)
    d.add(f'<g filter="{d.shadow()}"><g transform="rotate(-14 60 80)">'
          f'<path d="M34,64 V44 A26,26 0 0 1 86,44 V30" fill="none" stroke="#8a8aa0" stroke-width="16" stroke-linecap="round"/>'
          f'<path d="M34,64 V44 A26,26 0 0 1 86,44 V30" fill="none" stroke="{d.lg("sk", "#f4f4ff", "#9a9ab8")}" stroke-width="9" stroke-linecap="round"/>'
          f'<rect x="18" y="62" width="84" height="62" rx="14" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="5"/>'
          f'<rect x="26" y="68" width="68" height="18" rx="9" fill="#fff" opacity="0.4"/><circle cx="60" cy="92" r="8" fill="#a8620b"/><path d="M56,94 L54,112 H66 L64,94Z" fill="#a8620b"/></g></g>')
    d.add(sparkle(104, 24, 10) + sparkle(16, 40, 7))
    d.save(f'{D}/unlock_padlock.svg')
    # confetti overlay for the popup
    d = Doc(800, 500)
    r = random.Random(11)
    for k in range(70):
        x, y = r.uniform(10, 790), r.uniform(10, 490)
        if 180 < x < 620 and 90 < y < 430:
            continue
        c = ['#ffe066', '#5fb8ff', '#ff7a7a', '#7be38a', '#ff9ad5', '#d38cff'][k % 6]
        if k % 3:
            d.add(f'<rect x="{x:.0f}" y="{y:.0f}" width="12" height="6" rx="2" fill="{c}" transform="rotate({r.uniform(0, 180):.0f} {x:.0f} {y:.0f})"/>')
        else:
            d.add(f'<circle cx="{x:.0f}" cy="{y:.0f}" r="5" fill="{c}"/>')
    d.save(f'{D}/confetti.svg')


def buttons():
    d = Doc(300, 96)
    d.add(pill_button(d, 6, 6, 288, 78, 'go', 'CONTINUE', 32))
    d.save(f'{D}/btn_continue.svg')
    d = Doc(300, 96)
    d.add(pill_button(d, 6, 6, 288, 78, 'go', 'PLAY NOW', 32))
    d.save(f'{D}/btn_play.svg')
    d = Doc(72, 76)
    d.add(round_button(d, 36, 36, 30, 'warn', '<path d="M24,24 L48,48 M48,24 L24,48" stroke="#fff" stroke-width="9" stroke-linecap="round"/>'))
    d.save(f'{D}/btn_close.svg')


if __name__ == '__main__':
    os.makedirs(D, exist_ok=True)
    digits(); burst(); star()
    ribbon('ribbon_levelup', 'LEVEL UP!', '#ff6b9a', '#d62d6a', '#8e1448')
    ribbon('ribbon_unlock', 'NEW ROOM UNLOCKED!', '#5fb8ff', '#1e5fc0', '#0f3675', 640)
    unlock(); buttons()
