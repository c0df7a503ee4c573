"""Lobby: hall background, carousel arrows, the lobby's buttons, badges and
timer plates, the payout panel under the room card."""
import sys, os, math, random
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

ART = os.path.join(os.path.dirname(__file__), '..')
L = f'{ART}/lobby'


def background():
    d = Doc(1136, 640)
    d.add(f'<rect width="1136" height="640" fill="{d.lg("bg", "#7b48c0", "#3a1d5c", "#24103f")}"/>')
    # spotlight rays from the top centre
    d.add(f'<g opacity="0.16" fill="#fff"><path d="{burst_path(568, -60, 900, 18, 7)}"/></g>')
    d.add(f'<ellipse cx="568" cy="300" rx="460" ry="260" fill="{d.rg("halo", ("0", "#c48bff", 0.55), ("1", "#c48bff", 0))}"/>')
    # back wall arches
    for i, x in enumerate((118, 318, 818, 1018)):
        d.add(f'<path d="M{x - 70},520 V250 A70,70 0 0 1 {x + 70},250 V520Z" fill="#2a1245" opacity="0.35"/>')
        d.add(f'<path d="M{x - 56},520 V256 A56,56 0 0 1 {x + 56},256 V520Z" fill="{d.lg("win", "#5a3a9a", "#3a1d5c")}" opacity="0.5"/>')
    # bingo balls floating in the back
    r = random.Random(4)
    cols = [('#5fb8ff', '#1e6fd9'), ('#ff7a7a', '#d62839'), ('#7be38a', '#23a447'), ('#ffe066', '#f2a900'), ('#d38cff', '#8a3ed6')]
    for k in range(14):
        x, y, rr = r.uniform(30, 1106), r.uniform(90, 420), r.uniform(10, 26)
        if 300 < x < 836 and y < 470:
            continue
        c = cols[k % 5]
        g = d.rg(f'bb{k % 5}', '#ffffff', c[0], c[1], fx=0.35, fy=0.3)
        d.add(f'<g opacity="0.55"><circle cx="{x:.0f}" cy="{y:.0f}" r="{rr:.0f}" fill="{g}"/><circle cx="{x:.0f}" cy="{y:.0f}" r="{rr * 0.5:.0f}" fill="#fff" opacity="0.85"/></g>')
    # curtains
    cg = d.lg('curt', '#d62839', '#8e1424', x1=0, y1=0, x2=1, y2=0)
    for side in (0, 1):
        sx = 0 if side == 0 else 1136
        sg = 1 if side == 0 else -1
        pts = f'M{sx},0 H{sx + sg * 170} Q{sx + sg * 120},200 {sx + sg * 60},330 Q{sx + sg * 40},420 {sx + sg * 80},640 H{sx}Z'
        d.add(f'<path d="{pts}" fill="{cg}" stroke="#5a0c18" stroke-width="3"/>')
        for k in range(1, 4):
            d.add(f'<path d="M{sx + sg * 40 * k},0 Q{sx + sg * (40 * k - 20)},250 {sx + sg * (30 * k - 10)},640" stroke="#6e0d1c" stroke-width="6" fill="none" opacity="0.55"/>')
        tx = sx + sg * 62
        d.add(f'<g><path d="M{sx},322 Q{tx},312 {tx + sg * 14},330 Q{tx},346 {sx},340Z" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="3"/>'
              f'<circle cx="{tx + sg * 10}" cy="334" r="9" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="3"/>'
              f'<path d="M{tx + sg * 4},340 L{tx},372 H{tx + sg * 22} L{tx + sg * 16},340Z" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="2.5" stroke-linejoin="round"/>'
              f'<path d="M{tx + sg * 6},350 V370 M{tx + sg * 11},350 V370 M{tx + sg * 16},350 V370" stroke="#a8620b" stroke-width="1.5"/></g>')
    # valance with gold fringe
    d.add(f'<path d="M0,0 H1136 V46 Q1090,72 1046,46 Q1000,72 954,46 Q908,72 862,46 Q816,72 770,46 Q724,72 678,46 Q632,72 586,46 Q540,72 494,46 Q448,72 402,46 Q356,72 310,46 Q264,72 218,46 Q172,72 126,46 Q80,72 40,46 Q20,60 0,46Z" fill="{d.lg("val", "#b81d32", "#6e0d1c")}" stroke="{d.pal("gold")}" stroke-width="4"/>')
    # stage floor
    d.add(f'<path d="M0,500 Q568,460 1136,500 V640 H0Z" fill="{d.lg("floor", "#5a2e8a", "#2a1245")}"/>')
    d.add(f'<path d="M0,500 Q568,460 1136,500" stroke="{d.pal("gold")}" stroke-width="5" fill="none"/>')
    for k in range(-6, 7):
        d.add(f'<line x1="{568 + k * 60}" y1="484" x2="{568 + k * 190}" y2="640" stroke="#fff" stroke-width="1.5" opacity="0.08"/>')
    # marquee bulbs along the valance
    for k in range(23):
        x = 26 + k * 47.5
        d.add(f'<circle cx="{x:.0f}" cy="20" r="7" fill="#ffe9a0" opacity="0.5"/><circle cx="{x:.0f}" cy="20" r="4" fill="#fffbe0"/>')
    # confetti
    for k in range(40):
        x, y = r.uniform(0, 1136), r.uniform(60, 480)
        c = ['#ffe066', '#5fb8ff', '#ff7a7a', '#7be38a', '#ff9ad5'][k % 5]
        d.add(f'<rect x="{x:.0f}" y="{y:.0f}" width="8" height="4" rx="1" fill="{c}" opacity="0.55" transform="rotate({r.uniform(0, 180):.0f} {x:.0f} {y:.0f})"/>')
    d.save(f'{L}/background.svg')


def arrows():
    for name, flip in (('arrow_left', -1), ('arrow_right', 1)):
        d = Doc(84, 110)
        g = d.pal('gold')
        if flip > 0:
            p = 'M20,12 L70,50 Q76,55 70,60 L20,98 Q10,104 10,92 V18 Q10,6 20,12Z'
        else:
            p = 'M64,12 L14,50 Q8,55 14,60 L64,98 Q74,104 74,92 V18 Q74,6 64,12Z'
        d.add(f'<g filter="{d.shadow()}"><path d="{p}" fill="#a8620b" transform="translate(0 5)"/><path d="{p}" fill="{g}" stroke="#a8620b" stroke-width="4" stroke-linejoin="round"/></g>')
        gx = 18 if flip > 0 else 38
        d.add(f'<path d="{"M20,22 L52,46 L20,46Z" if flip > 0 else "M64,22 L32,46 L64,46Z"}" fill="#fff" opacity="0.45"/>')
        d.save(f'{L}/{name}.svg')


def buttons():
    S = 96

    def save(name, kind, icon, s=S):
        d = Doc(s + 8, s + 14)
        d.add(square_button(d, 4, 4, s, kind, icon(d)))
        d.save(f'{L}/{name}.svg')

    c = S / 2 + 4
    save('btn_settings', 'plum', lambda d: f'<g filter="{d.shadow("s2", 2, 2)}">' + gear_icon(c, c, 32, '#fff', '#6b3fa0', '#d9c8f0') + '</g>')
    save('btn_shop', 'go', lambda d: (
        f'<path d="M{c - 30},{c - 14} H{c + 30} L{c + 24},{c + 30} H{c - 24}Z" fill="#fff" stroke="#146b2f" stroke-width="4" stroke-linejoin="round"/>'
        f'<path d="M{c - 16},{c - 14} V{c - 22} A16,16 0 0 1 {c + 16},{c - 22} V{c - 14}" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round"/>'
        + coin(d, c, c + 8, 14)))
    save('btn_friends', 'blue', lambda d: person_icon(c + 14, c + 2, 44, '#bfe3ff', '#134a96') + person_icon(c - 10, c + 6, 52, '#fff', '#134a96'))
    save('btn_invite', 'yellow', lambda d: person_icon(c - 8, c + 4, 56, '#fff', '#a06a00') +
         f'<circle cx="{c + 22}" cy="{c - 16}" r="14" fill="{d.pal("go")}" stroke="#146b2f" stroke-width="3"/><path d="M{c + 22},{c - 24} V{c - 8} M{c + 14},{c - 16} H{c + 30}" stroke="#fff" stroke-width="5" stroke-linecap="round"/>')
    save('btn_inbox', 'red', lambda d: envelope_icon(c, c + 2, 60, '#fff', '#8e1424') + f'<path d="M{c - 6},{c + 18} l6,-8 l6,8z" fill="#ff7a7a" opacity="0"/>')
    save('btn_profile', 'purple', lambda d: person_icon(c, c + 4, 60, '#fff', '#56208f'))
    save('btn_video', 'ticket', lambda d: (
        f'<rect x="{c - 32}" y="{c - 18}" width="64" height="44" rx="8" fill="#3a1d5c" stroke="#2a1245" stroke-width="3"/>'
        f'<path d="M{c - 34},{c - 20} l64,-14 l4,12 l-64,14z" fill="#fff" stroke="#3a1d5c" stroke-width="3"/><path d="M{c - 22},{c - 22} l8,10 M{c - 6},{c - 26} l8,10 M{c + 10},{c - 30} l8,10" stroke="#3a1d5c" stroke-width="4"/>'
        f'<path d="M{c - 8},{c - 6} L{c + 12},{c + 4} L{c - 8},{c + 14}Z" fill="#fff"/>' + ticket(d, c + 24, c + 26, 34, -15)))
    save('btn_tournament_small', 'blue', lambda d: trophy_icon(d, c, c + 2, 74))

    # daily wheel button: a round wheel with a plate under it for the countdown
    d = Doc(120, 140)
    d.add(f'<g filter="{d.shadow()}">' + mini_wheel(d, 60, 56, 44) + '</g>')
    d.add(f'<g filter="{d.shadow("s3", 3, 3)}"><rect x="6" y="104" width="108" height="30" rx="15" fill="{d.lg("tp", "#6b3fa0", "#3a1d5c")}" stroke="{d.pal("gold")}" stroke-width="3"/></g>')
    d.save(f'{L}/btn_wheel.svg')

    # tournament entrance: a trophy on a banner shield
    d = Doc(180, 170)
    sh = d.lg('tsh', '#5fb8ff', '#1e5fc0', '#134a96')
    d.add(f'<g filter="{d.shadow()}"><path d="M90,8 L160,28 V84 Q160,130 90,158 Q20,130 20,84 V28Z" fill="{sh}" stroke="{d.pal("gold")}" stroke-width="6" stroke-linejoin="round"/>'
          f'<path d="M90,18 L150,35 V60 Q90,46 30,60 V35Z" fill="#fff" opacity="0.25"/></g>')
    d.add(f'<g fill="#fff" opacity="0.35"><path d="{burst_path(90, 76, 62, 12, 10)}"/></g>')
    d.add(trophy_icon(d, 90, 74, 96))
    d.add(f'<g filter="{d.shadow("s3", 3, 3)}"><path d="M8,120 L24,112 H156 L172,120 L160,132 L172,146 H8 L20,132Z" fill="#8e1424"/>'
          f'<rect x="20" y="110" width="140" height="34" rx="6" fill="{d.lg("rb", "#ff6b6b", "#b81d32")}" stroke="#6e0d1c" stroke-width="3"/></g>')
    d.add(heading(90, 134, 'TOURNAMENT', 17, sw=4))
    d.save(f'{L}/btn_tournament.svg')

    # promotion buttons: the game loads the offer's icon into the round window; frame + timer plate drawn here
    for name, kind in (('btn_promo_bundle', 'gold'), ('btn_promo_combo', 'ticket')):
        d = Doc(120, 140)
        d.add(f'<g filter="{d.shadow()}"><circle cx="60" cy="56" r="50" fill="{d.pal(kind)}" stroke="{OUT[kind]}" stroke-width="4"/>'
              f'<circle cx="60" cy="56" r="40" fill="{d.lg("pw", "#fff7e8", "#f3d8ff")}" stroke="{OUT[kind]}" stroke-width="3"/></g>')
        d.add(gift_icon(d, 60, 60, 52, 'purple' if kind == 'gold' else 'blue', 'gold'))
        d.add(f'<g filter="{d.shadow("s3", 3, 3)}"><rect x="6" y="104" width="108" height="30" rx="15" fill="{d.lg("tp", "#6b3fa0", "#3a1d5c")}" stroke="{d.pal("gold")}" stroke-width="3"/></g>')
        d.add(f'<g transform="translate(14 119)">{clock_icon(0, 0, 11, "#fff", "#3a1d5c")}</g>')
        d.save(f'{L}/{name}.svg')


def small_parts():
    # notification badge (the inbox count is written on it)
    d = Doc(40, 40)
    d.add(f'<g filter="{d.shadow("s3", 2, 2)}">' + badge(d, 20, 19, 15) + '</g>')
    d.save(f'{L}/badge.svg')
    # timer plate with a clock on its left, for countdown labels
    d = Doc(160, 40)
    d.add(f'<g filter="{d.shadow("s3", 2, 2)}"><rect x="4" y="4" width="152" height="30" rx="15" fill="{d.lg("tp", "#6b3fa0", "#3a1d5c")}" stroke="{d.pal("gold")}" stroke-width="3"/>'
          f'<rect x="20" y="7" width="128" height="10" rx="5" fill="#fff" opacity="0.18"/></g>')
    d.add(f'<g filter="{d.shadow("s4", 1, 1)}">' + clock_icon(20, 19, 13, '#fff', '#3a1d5c') + '</g>')
    d.save(f'{L}/timer_plate.svg')
    # payout panel under the room card: three slots (xp, coin, ticket); the game writes the numbers
    d = Doc(520, 64)
    d.add(f'<g filter="{d.shadow()}"><rect x="4" y="6" width="512" height="50" rx="25" fill="{d.lg("pp", "#4a2a7a", "#2a1245")}" stroke="{d.pal("gold")}" stroke-width="3"/>'
          f'<rect x="20" y="10" width="480" height="14" rx="7" fill="#fff" opacity="0.12"/></g>')
    for k, x in enumerate((36, 206, 376)):
        d.add(f'<rect x="{x + 20}" y="16" width="120" height="30" rx="15" fill="#1e0e36" opacity="0.6"/>')
    d.add(xp_star(d, 36, 31, 24) + coin(d, 206, 31, 21) + ticket(d, 378, 31, 46, -10))
    d.save(f'{L}/payout_panel.svg')
    # lobby bottom bar plate that the bottom buttons sit on
    d = Doc(1136, 96)
    d.add(f'<path d="M0,30 Q568,0 1136,30 V96 H0Z" fill="{d.lg("bb", "#5a2e8a", "#2a1245")}" stroke="{d.pal("gold")}" stroke-width="4"/>')
    d.add('<path d="M40,36 Q568,10 1096,36" stroke="#fff" stroke-width="6" fill="none" opacity="0.15" stroke-linecap="round"/>')
    d.save(f'{L}/bottom_bar.svg')


if __name__ == '__main__':
    background(); arrows(); buttons(); small_parts()
