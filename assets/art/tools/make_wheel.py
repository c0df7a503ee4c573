"""Daily wheel: the 8-slice board (free and super faces), bulb frames, pointer,
centre spin buttons, stand, titles and the slice prize icons."""
import sys, os, math
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

ART = os.path.join(os.path.dirname(__file__), '..')
D = f'{ART}/wheel'


def wedge(cx, cy, r0, r1, a0, a1):
    """annular sector between angles a0..a1 (degrees clockwise from 12 o'clock)"""
    def pt(r, a):
        t = math.radians(a - 90)
        return cx + r * math.cos(t), cy + r * math.sin(t)
    x0, y0 = pt(r1, a0); x1, y1 = pt(r1, a1); x2, y2 = pt(r0, a1); x3, y3 = pt(r0, a0)
    return (f'M{x0:.1f},{y0:.1f}A{r1},{r1} 0 0 1 {x1:.1f},{y1:.1f}L{x2:.1f},{y2:.1f}'
            + (f'A{r0},{r0} 0 0 0 {x3:.1f},{y3:.1f}' if r0 > 0 else '') + 'Z')


def board(name, cols, rim, rim_out, peg):
    d = Doc(520, 520)
    c = 260
    R = 250
    d.add(f'<circle cx="{c}" cy="{c}" r="{R}" fill="{d.lg("rim", *rim)}" stroke="{rim_out}" stroke-width="5"/>')
    for n in range(8):
        a0, a1 = n * 45 - 22.5, n * 45 + 22.5
        top, bot = cols[n % 2]
        gid = f'sl{n % 2}'
        # radial gradient so each slice is brighter at the rim
        d.rg(gid, ('0', bot), ('0.55', top), ('1', light_hex(top)), cx=0.5, cy=0.5, r=0.5)
        d.add(f'<path d="{wedge(c, c, 0, 226, a0, a1)}" fill="url(#{gid})"/>')
        # soft inner shading on one half for depth
        d.add(f'<path d="{wedge(c, c, 40, 226, n * 45, a1)}" fill="#fff" opacity="0.07"/>')
    for n in range(8):
        a = math.radians(n * 45 - 22.5 - 90)
        d.add(f'<line x1="{c + 40 * math.cos(a):.1f}" y1="{c + 40 * math.sin(a):.1f}" x2="{c + 226 * math.cos(a):.1f}" y2="{c + 226 * math.sin(a):.1f}" stroke="{peg[1]}" stroke-width="7"/>'
              f'<line x1="{c + 40 * math.cos(a):.1f}" y1="{c + 40 * math.sin(a):.1f}" x2="{c + 226 * math.cos(a):.1f}" y2="{c + 226 * math.sin(a):.1f}" stroke="{peg[0]}" stroke-width="3"/>')
        px, py = c + 238 * math.cos(a), c + 238 * math.sin(a)
        d.add(f'<circle cx="{px:.1f}" cy="{py:.1f}" r="7" fill="{d.lg("peg", peg[0], peg[1])}" stroke="{rim_out}" stroke-width="2"/>')
    d.add(f'<circle cx="{c}" cy="{c}" r="226" fill="none" stroke="{rim_out}" stroke-width="4"/>')
    # glassy highlight across the top half
    d.add(f'<path d="M{c - 200},{c - 40} A205,205 0 0 1 {c + 200},{c - 40} Q{c},{c - 120} {c - 200},{c - 40}Z" fill="#fff" opacity="0.14"/>')
    d.save(f'{D}/{name}.svg')


def light_hex(h):
    from pieces_lib import light
    return light(h, 0.35)


def frame(name, ring, ring_out, bulb_on, bulb_off, alt=False):
    d = Doc(600, 600)
    c = 300
    d.add(f'<g filter="{d.shadow(dy=6, sd=6)}"><circle cx="{c}" cy="{c}" r="292" fill="{d.lg("ring", *ring)}" stroke="{ring_out}" stroke-width="5"/></g>')
    d.add(f'<circle cx="{c}" cy="{c}" r="272" fill="none" stroke="#fff" stroke-width="3" opacity="0.35"/>')
    d.add(f'<circle cx="{c}" cy="{c}" r="256" fill="#1e0e36"/>')  # the board sits on this (520 board -> r 250)
    # a ring of bulbs; odd/even lit alternately so two frames can blink
    on = d.rg('on', '#ffffff', bulb_on, dark_hex(bulb_on)) ; off = d.rg('off', light_hex(bulb_off), bulb_off, dark_hex(bulb_off))
    for k in range(24):
        a = math.radians(k * 15 - 90)
        x, y = c + 276 * math.cos(a), c + 276 * math.sin(a)
        lit = (k % 2 == 0) != alt
        if lit:
            d.add(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="15" fill="{bulb_on}" opacity="0.35"/>')
        d.add(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="8.5" fill="{on if lit else off}" stroke="{ring_out}" stroke-width="2"/>')
        if lit:
            d.add(f'<circle cx="{x - 2.5:.1f}" cy="{y - 2.5:.1f}" r="2.5" fill="#fff"/>')
    d.save(f'{D}/{name}.svg')


def dark_hex(h):
    from pieces_lib import dark
    return dark(h, 0.3)


def pointer(name, body, out):
    d = Doc(100, 130)
    g = d.lg('pt', *body)
    d.add(f'<g filter="{d.shadow()}"><path d="M50,122 L16,44 A38,38 0 1 1 84,44Z" fill="{g}" stroke="{out}" stroke-width="5" stroke-linejoin="round"/></g>')
    d.add(f'<circle cx="50" cy="38" r="16" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="3"/><ellipse cx="44" cy="32" rx="6" ry="4" fill="#fff" opacity="0.6"/>')
    d.add(f'<path d="M28,22 Q40,8 58,10" fill="none" stroke="#fff" stroke-width="5" stroke-linecap="round" opacity="0.45"/>')
    d.save(f'{D}/{name}.svg')


def spin_button(name, kind, text, crown=False):
    d = Doc(180, 180)
    f = d.pal(kind)
    o = OUT[kind]
    d.add(f'<g filter="{d.shadow()}"><circle cx="90" cy="90" r="84" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="4"/>'
          f'<circle cx="90" cy="94" r="68" fill="{o}"/><circle cx="90" cy="90" r="68" fill="{f}" stroke="{o}" stroke-width="4"/>'
          f'<ellipse cx="90" cy="58" rx="48" ry="24" fill="#fff" opacity="0.4"/></g>')
    if crown:
        d.add(f'<path d="M62,60 L66,36 L78,48 L90,30 L102,48 L114,36 L118,60Z" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="3" stroke-linejoin="round"/>'
              f'<circle cx="90" cy="46" r="4" fill="#d62839"/>')
    d.add(heading(90, 104 if not crown else 110, text, 36, stroke=o, sw=6))
    d.save(f'{D}/{name}.svg')


def stand():
    d = Doc(420, 160)
    d.add(f'<g filter="{d.shadow()}"><path d="M150,0 L110,120 H310 L270,0Z" fill="{d.lg("st", "#8b5fc8", "#3a1d5c")}" stroke="#2a1245" stroke-width="4" stroke-linejoin="round"/>'
          f'<rect x="40" y="110" width="340" height="40" rx="20" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="4"/>'
          f'<rect x="56" y="114" width="308" height="12" rx="6" fill="#fff" opacity="0.4"/></g>')
    d.add('<path d="M160,10 L132,104 H160 L178,10Z" fill="#fff" opacity="0.15"/>')
    d.save(f'{D}/stand.svg')


def titles():
    for name, text, top, bot, dk in (('title_daily', 'DAILY WHEEL', '#ff6b9a', '#d62d6a', '#8e1448'), ('title_super', 'SUPER WHEEL', '#ffe27a', '#f4a722', '#a8620b')):
        d = Doc(560, 110)
        rg = d.lg('rib', top, bot)
        d.add(f'<g filter="{d.shadow()}"><path d="M64,36 L10,46 L34,70 L10,96 L92,88Z" fill="{dk}"/><path d="M496,36 L550,46 L526,70 L550,96 L468,88Z" fill="{dk}"/>'
              f'<path d="M64,24 Q280,2 496,24 V84 Q280,62 64,84Z" fill="{rg}" stroke="{dk}" stroke-width="5" stroke-linejoin="round"/>'
              f'<path d="M80,30 Q280,12 480,30 V44 Q280,26 80,44Z" fill="#fff" opacity="0.3"/></g>')
        d.add(heading(280, 68, text, 38, stroke=dk, sw=7))
        d.save(f'{D}/{name}.svg')
    # "x10" badge of the super face
    d = Doc(120, 120)
    d.add(f'<g filter="{d.shadow()}"><polygon points="{star_pts(60, 60, 56, 44, 14)}" fill="{d.lg("b", "#ff6b6b", "#b81d32")}" stroke="#6e0d1c" stroke-width="4" stroke-linejoin="round"/></g>')
    d.add(heading(60, 74, 'x10', 36, stroke='#6e0d1c', sw=6))
    d.save(f'{D}/badge_x10.svg')


def buy_button():
    # super spin purchase button; the price text is written by the game right of the crown
    d = Doc(320, 100)
    d.add(pill_button(d, 6, 6, 308, 82, 'yellow', icon=(f'<path d="M28,58 L32,30 L46,44 L58,24 L70,44 L84,30 L88,58Z" fill="#fff" stroke="#a06a00" stroke-width="3" stroke-linejoin="round"/>')))
    d.save(f'{D}/btn_super_buy.svg')
    d = Doc(72, 76)
    d.add(round_button(d, 36, 36, 30, 'warn', '<path d="M24,24 L48,48 M48,24 L24,48" stroke="#fff" stroke-width="9" stroke-linecap="round"/>'))
    d.save(f'{D}/btn_close.svg')


def win_highlight():
    d = Doc(520, 520)
    d.add(f'<path d="{wedge(260, 260, 40, 228, -22.5, 22.5)}" fill="{d.rg("wh", ("0", "#fffbe0", 0.2), ("1", "#fffbe0", 0.85))}" stroke="#fff6a0" stroke-width="6"/>')
    d.save(f'{D}/win_highlight.svg')


def icons():
    for name, fn in (('icon_coin', lambda d: coin(d, 32, 32, 24)), ('icon_ticket', lambda d: ticket(d, 32, 32, 54, -12)),
                     ('icon_key', lambda d: key_icon(d, 32, 32, 54, -40)), ('icon_power', lambda d: power_orb(d, 32, 32, 24))):
        d = Doc(64, 64)
        d.add(f'<g filter="{d.shadow("s2", 2, 2)}">{fn(d)}</g>')
        d.save(f'{D}/{name}.svg')


if __name__ == '__main__':
    os.makedirs(D, exist_ok=True)
    board('board', [('#b36bff', '#5a23a8'), ('#ff7ab8', '#c2186b')], ('#ffe27a', '#f4a722'), '#a8620b', ('#fffbe0', '#c88a12'))
    board('board_super', [('#ffe27a', '#e59a14'), ('#ff5a5a', '#a8142a')], ('#fff3a0', '#e59a14'), '#8a5306', ('#ffffff', '#c8c8e0'))
    frame('frame', ('#8b5fc8', '#3a1d5c'), '#2a1245', '#ffe066', '#8a6a3a')
    frame('frame_alt', ('#8b5fc8', '#3a1d5c'), '#2a1245', '#ffe066', '#8a6a3a', alt=True)
    frame('frame_super', ('#ffe27a', '#d88a12'), '#8a5306', '#ff6b6b', '#8a3a3a')
    frame('frame_super_alt', ('#ffe27a', '#d88a12'), '#8a5306', '#ff6b6b', '#8a3a3a', alt=True)
    pointer('pointer', ('#ff7a7a', '#d62839'), '#8e1424')
    spin_button('btn_spin', 'go', 'SPIN')
    spin_button('btn_spin_super', 'red', 'SPIN', crown=True)
    stand(); titles(); buy_button(); win_highlight(); icons()
