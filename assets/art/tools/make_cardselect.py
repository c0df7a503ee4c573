"""Card selection: the card-count panel with one picture per count, locks,
price plates, the auto-daub panel with its count selector, start buttons and
the start countdown banner."""
import sys, os, math, random
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

ART = os.path.join(os.path.dirname(__file__), '..')
D = f'{ART}/cardselect'
HDR = [('B', '#1e6fd9'), ('I', '#d62839'), ('N', '#23a447'), ('G', '#f2a900'), ('O', '#8a3ed6')]


def mini_card(d, cx, cy, w, rot=0, seed=0):
    s = w / 100
    r = random.Random(seed)
    cg = d.pal('paper')
    out = [f'<g transform="translate({cx} {cy}) rotate({rot}) scale({s:.3f})">',
           f'<rect x="-50" y="-60" width="100" height="120" rx="10" fill="{PLUM}" opacity="0.35" transform="translate(0 4)"/>',
           f'<rect x="-50" y="-60" width="100" height="120" rx="10" fill="{cg}" stroke="#a8875a" stroke-width="3"/>',
           f'<rect x="-50" y="-60" width="100" height="24" rx="10" fill="{d.lg("g_mch", "#8b5fc8", "#3a1d5c")}"/><rect x="-50" y="-44" width="100" height="8" fill="#3a1d5c"/>']
    for k, (L, c) in enumerate(HDR):
        out.append(f'<text x="{-36 + k * 18}" y="-42" text-anchor="middle" {FONT} font-size="14" fill="#fff">{L}</text>')
    for c in range(5):
        for rr in range(5):
            x, y = -45 + c * 18, -33 + rr * 18
            out.append(f'<rect x="{x}" y="{y}" width="16" height="16" rx="3" fill="#fff" stroke="#e0cfae" stroke-width="1.5"/>')
            if (c == 2 and rr == 2):
                out.append(f'<polygon points="{star_pts(x + 8, y + 8.5, 7, 3)}" fill="#f4a722"/>')
            elif r.random() < 0.22:
                out.append(f'<circle cx="{x + 8}" cy="{y + 8}" r="6.5" fill="#ff3d7f" opacity="0.85"/>')
    out.append('<rect x="-44" y="-57" width="88" height="8" rx="4" fill="#fff" opacity="0.3"/></g>')
    return ''.join(out)


LAYOUTS = {
    1: [(0, 0, 0)],
    2: [(-16, 4, -8), (16, -2, 6)],
    3: [(-24, 6, -12), (0, -2, 0), (24, 6, 12)],
    4: [(-17, -20, -5), (17, -20, 5), (-17, 20, -5), (17, 20, 5)],
    5: [(-24, -20, -6), (0, -24, 0), (24, -20, 6), (-12, 20, -4), (12, 20, 4)],
    6: [(-24, -20, -6), (0, -22, 0), (24, -20, 6), (-24, 20, -6), (0, 18, 0), (24, 20, 6)],
}


def card_button(n):
    W_, H_ = 150, 190
    d = Doc(W_, H_)
    kinds = ['blue', 'go', 'purple', 'warn', 'ticket', 'yellow']
    k = kinds[n - 1]
    d.add(f'<g filter="{d.shadow()}"><rect x="5" y="9" width="140" height="172" rx="20" fill="{OUT[k]}"/>'
          f'<rect x="5" y="5" width="140" height="172" rx="20" fill="{d.pal(k)}" stroke="{OUT[k]}" stroke-width="4"/>'
          f'<rect x="14" y="14" width="122" height="116" rx="14" fill="{d.lg("well", "#fff7e8", "#f0dcc0")}" stroke="{OUT[k]}" stroke-width="2" opacity="0.95"/>'
          f'<rect x="14" y="14" width="122" height="30" rx="12" fill="#fff" opacity="0.4"/></g>')
    size = 62 if n == 1 else (52 if n <= 3 else 38)
    for i, (dx, dy, rot) in enumerate(LAYOUTS[n]):
        d.add(mini_card(d, 75 + dx, 74 + dy, size, rot, seed=n * 10 + i))
    # count badge at the top-left corner
    d.add(f'<g filter="{d.shadow("s2", 2, 2)}"><circle cx="24" cy="24" r="20" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="3"/>'
          f'<ellipse cx="24" cy="16" rx="13" ry="6" fill="#fff" opacity="0.45"/></g>')
    d.add(heading(24, 33, str(n), 24, sw=4, stroke='#a8620b'))
    # price plate: ticket icon at left, the game writes the price to its right
    d.add(f'<rect x="16" y="138" width="118" height="32" rx="16" fill="#2a1245" opacity="0.55"/>')
    d.add(ticket(d, 36, 154, 34, -12))
    d.save(f'{D}/card_{n}.svg')


def lock_and_check():
    d = Doc(150, 190)
    d.add('<rect x="5" y="5" width="140" height="172" rx="20" fill="#1e0e36" opacity="0.5"/>')
    # chains across
    for a in (-28, 28):
        links = ''.join(f'<ellipse cx="{x}" cy="0" rx="9" ry="5" fill="none" stroke="#d9d4e0" stroke-width="3.5"/>' for x in range(-90, 100, 15))
        cl = d.clip('tile', '<rect x="5" y="5" width="140" height="172" rx="20"/>')
        d.add(f'<g clip-path="{cl}"><g transform="translate(75 88) rotate({a})" opacity="0.9">{links}</g></g>')
    d.add(f'<g filter="{d.shadow()}">' + padlock(d, 75, 92, 72) + '</g>')
    d.save(f'{D}/card_lock.svg')
    d = Doc(88, 88)
    d.add(f'<g filter="{d.shadow()}"><circle cx="44" cy="42" r="36" fill="{d.pal("go")}" stroke="#fff" stroke-width="5"/>'
          f'<path d="M26,43 L39,56 L63,30" fill="none" stroke="#146b2f" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>'
          f'<path d="M26,43 L39,56 L63,30" fill="none" stroke="#fff" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>'
          f'<ellipse cx="38" cy="22" rx="16" ry="7" fill="#fff" opacity="0.45"/></g>')
    d.save(f'{D}/check_mark.svg')


def plates():
    for name, icon in (('price_plate_ticket', lambda d: ticket(d, 24, 22, 34, -12)), ('price_plate_coin', lambda d: coin(d, 24, 22, 17))):
        d = Doc(160, 44)
        d.add(f'<g filter="{d.shadow("s2", 2, 2)}"><rect x="8" y="6" width="148" height="32" rx="16" fill="{d.lg("pl", "#4a2a7a", "#2a1245")}" stroke="{d.pal("gold")}" stroke-width="3"/>'
              f'<rect x="24" y="9" width="124" height="9" rx="4.5" fill="#fff" opacity="0.15"/></g>')
        d.add(icon(d))
        d.save(f'{D}/{name}.svg')


def panels():
    d = Doc(1000, 460)
    d.add(panel(d, 8, 30, 984, 420, 30, 'plum'))
    d.add(f'<rect x="30" y="84" width="940" height="344" rx="22" fill="{d.lg("inner", "#2a1245", "#4a2a7a")}" stroke="#2a1245" stroke-width="3" opacity="0.85"/>')
    d.add(f'<rect x="8" y="30" width="984" height="420" rx="30" fill="none" stroke="{d.pal("gold")}" stroke-width="5"/>')
    d.save(f'{D}/panel_cards.svg')
    d = Doc(560, 100)
    rg = d.lg('rib', '#ff6b9a', '#d62d6a')
    d.add(f'<g filter="{d.shadow()}"><path d="M60,26 L8,34 L30,58 L8,84 L86,78Z" fill="#8e1448"/><path d="M500,26 L552,34 L530,58 L552,84 L474,78Z" fill="#8e1448"/>'
          f'<path d="M60,18 Q280,2 500,18 V76 Q280,60 60,76Z" fill="{rg}" stroke="#8e1448" stroke-width="4" stroke-linejoin="round"/>'
          f'<path d="M74,24 Q280,10 486,24 V38 Q280,24 74,38Z" fill="#fff" opacity="0.3"/></g>')
    d.add(heading(280, 60, 'CHOOSE YOUR CARDS', 30, stroke='#8e1448', sw=6))
    d.save(f'{D}/title_cards.svg')
    d = Doc(560, 100)
    d.lg('rib2', '#5fb8ff', '#1e5fc0')
    d.add(f'<g filter="{d.shadow()}"><path d="M60,26 L8,34 L30,58 L8,84 L86,78Z" fill="#0f3675"/><path d="M500,26 L552,34 L530,58 L552,84 L474,78Z" fill="#0f3675"/>'
          f'<path d="M60,18 Q280,2 500,18 V76 Q280,60 60,76Z" fill="url(#rib2)" stroke="#0f3675" stroke-width="4" stroke-linejoin="round"/>'
          f'<path d="M74,24 Q280,10 486,24 V38 Q280,24 74,38Z" fill="#fff" opacity="0.3"/></g>')
    d.add(heading(280, 60, 'AUTO DAUB', 32, stroke='#0f3675', sw=6))
    d.save(f'{D}/title_autodaub.svg')
    # auto-daub panel
    d = Doc(720, 420)
    d.add(panel(d, 8, 30, 704, 380, 30, 'plum'))
    d.add(f'<rect x="8" y="30" width="704" height="380" rx="30" fill="none" stroke="{d.pal("gold")}" stroke-width="5"/>')
    d.add(f'<rect x="30" y="80" width="660" height="200" rx="22" fill="{d.lg("inner", "#2a1245", "#4a2a7a")}" opacity="0.85"/>')
    d.save(f'{D}/panel_autodaub.svg')
    # count box where "n / m Cards" is written
    d = Doc(240, 110)
    d.add(f'<rect x="6" y="6" width="228" height="96" rx="20" fill="{d.lg("cb", "#fffaf0", "#f3e6d0")}" stroke="#a8620b" stroke-width="4"/>'
          f'<rect x="16" y="12" width="208" height="22" rx="11" fill="#fff" opacity="0.7"/>')
    d.save(f'{D}/count_box.svg')


def autodaub_icon():
    # a magic dauber marker stamping a card cell, with sparkles
    d = Doc(150, 150)
    d.add(f'<g filter="{d.shadow()}">')
    d.add(mini_card(d, 60, 88, 88, -8, seed=99))
    d.add('<circle cx="82" cy="96" r="14" fill="#ff3d7f" opacity="0.85"/>')
    d.add(f'<g transform="translate(96 52) rotate(30)"><rect x="-16" y="-44" width="32" height="60" rx="10" fill="{d.lg("dm", "#ff7ab0", "#c2185b")}" stroke="#7a0e3a" stroke-width="3"/>'
          f'<rect x="-12" y="-50" width="24" height="12" rx="5" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="2"/>'
          f'<path d="M-14,16 H14 L10,34 H-10Z" fill="#ff3d7f" stroke="#7a0e3a" stroke-width="3" stroke-linejoin="round"/>'
          f'<rect x="-10" y="-38" width="7" height="44" rx="3.5" fill="#fff" opacity="0.4"/></g>')
    d.add('</g>')
    d.add(sparkle(130, 30, 12, '#ffe066') + sparkle(30, 30, 9) + sparkle(136, 100, 7))
    d.save(f'{D}/autodaub_icon.svg')


def buttons():
    for name, kind, sign in (('btn_minus', 'warn', '-'), ('btn_plus', 'go', '+')):
        d = Doc(80, 84)
        icon = f'<rect x="22" y="34" width="36" height="12" rx="6" fill="#fff" stroke="{OUT[kind]}" stroke-width="2"/>'
        if sign == '+':
            icon += f'<rect x="34" y="22" width="12" height="36" rx="6" fill="#fff"/><rect x="22" y="34" width="36" height="12" rx="6" fill="#fff"/>'
        d.add(round_button(d, 40, 40, 34, kind, icon))
        d.save(f'{D}/{name}.svg')
    d = Doc(280, 96)
    d.add(pill_button(d, 6, 6, 268, 78, 'go', 'PLAY', 34))
    d.save(f'{D}/btn_play.svg')
    d = Doc(280, 96)
    d.add(pill_button(d, 6, 6, 268, 78, 'blue', 'SKIP', 34))
    d.save(f'{D}/btn_skip.svg')
    d = Doc(88, 92)
    d.add(round_button(d, 44, 44, 38, 'warn', '<path d="M52,24 L30,44 L52,64" fill="none" stroke="#fff" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'))
    d.save(f'{D}/btn_back.svg')
    # start countdown banner ("Game starts in N" is written by the game)
    d = Doc(560, 90)
    d.add(f'<g filter="{d.shadow()}"><path d="M30,10 H530 L552,45 L530,80 H30 L8,45Z" fill="{d.lg("tb", "#4a2a7a", "#1e0e36")}" stroke="{d.pal("gold")}" stroke-width="4" stroke-linejoin="round"/>'
          f'<path d="M40,16 H520 L532,34 H28Z" fill="#fff" opacity="0.15"/></g>')
    d.add(f'<g transform="translate(50 45)">{clock_icon(0, 0, 20, "#fff", "#3a1d5c")}</g>')
    d.save(f'{D}/time_bg.svg')
    # full-screen touch blocker tint
    d = Doc(1136, 640)
    d.add('<rect width="1136" height="640" fill="#1e0e36" opacity="0.35"/>')
    d.save(f'{D}/touch_block.svg')


if __name__ == '__main__':
    os.makedirs(D, exist_ok=True)
    for n in range(1, 7):
        card_button(n)
    lock_and_check(); plates(); panels(); autodaub_icon(); buttons()
