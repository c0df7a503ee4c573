"""Daily level bonus popup (opened from the lobby): panel, title, the three
amount rows (level part, collection part, total) and the collect button."""
import sys, os
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

ART = os.path.join(os.path.dirname(__file__), '..')
D = f'{ART}/lobby'


def main():
    d = Doc(700, 500)
    d.add(panel(d, 10, 40, 680, 450, 32, 'plum'))
    d.add(f'<rect x="10" y="40" width="680" height="450" rx="32" fill="none" stroke="{d.pal("gold")}" stroke-width="6"/>')
    # hero: big ticket fan with sparkles at the top
    d.add(f'<ellipse cx="350" cy="150" rx="170" ry="60" fill="{d.rg("hg", ("0", "#ffd6f0", 0.6), ("1", "#ffd6f0", 0))}"/>')
    d.add(ticket(d, 290, 150, 110, -24) + ticket(d, 410, 150, 110, 24) + ticket(d, 350, 138, 120, 0))
    d.add(sparkle(230, 110, 12) + sparkle(470, 104, 10) + sparkle(350, 82, 8, '#fffbe0'))
    rows = [(220, 'LEVEL BONUS', lambda: xp_star(d, 92, 246, 26)),
            (290, 'COLLECTION BONUS', lambda: (f'<path d="M72,240 h40 l-6,30 h-28z" fill="{d.lg("bag", "#fff7d6", "#e8c77a")}" stroke="#a8620b" stroke-width="3" stroke-linejoin="round"/>'
                                              f'<path d="M80,240 q12,-18 24,0" fill="none" stroke="#a8620b" stroke-width="4"/><polygon points="{star_pts(92, 256, 8, 3.5)}" fill="#d62839"/>').replace('246', '246'))]
    for y, text, icon in rows:
        d.add(f'<rect x="40" y="{y}" width="620" height="56" rx="28" fill="#1e0e36" opacity="0.55"/>')
        ic = icon()
        if y == 290:
            ic = f'<g transform="translate(0 {y + 26 - 255})">{ic}</g>'
        else:
            ic = f'<g transform="translate(0 {y + 28 - 246})">{ic}</g>'
        d.add(ic)
        d.add(heading(132, y + 37, text, 24, anchor='start', sw=5))
        d.add(f'<rect x="470" y="{y + 8}" width="176" height="40" rx="20" fill="{d.lg("vp", "#4a2a7a", "#2a1245")}" stroke="#8b5fc8" stroke-width="2"/>')
        d.add(ticket(d, 494, y + 28, 36, -12))
    # total row, gold
    d.add(f'<rect x="40" y="362" width="620" height="2" fill="{d.pal("gold")}" opacity="0.6"/>')
    d.add(f'<rect x="150" y="374" width="400" height="52" rx="26" fill="{d.lg("tot", "#ffe27a", "#f4a722")}" stroke="#a8620b" stroke-width="3"/>')
    d.add(heading(244, 410, 'TOTAL', 26, stroke='#a8620b', sw=5))
    d.add(ticket(d, 332, 400, 40, -12))
    d.save(f'{D}/daily_bonus_panel.svg')
    d = Doc(560, 110)
    rg = d.lg('rib', '#7be38a', '#1f9e4a')
    d.add(f'<g filter="{d.shadow()}"><path d="M64,36 L10,46 L34,70 L10,96 L92,88Z" fill="#146b2f"/><path d="M496,36 L550,46 L526,70 L550,96 L468,88Z" fill="#146b2f"/>'
          f'<path d="M64,24 Q280,2 496,24 V84 Q280,62 64,84Z" fill="{rg}" stroke="#146b2f" stroke-width="5" stroke-linejoin="round"/>'
          f'<path d="M80,30 Q280,12 480,30 V44 Q280,26 80,44Z" fill="#fff" opacity="0.3"/></g>')
    d.add(heading(280, 68, 'DAILY BONUS', 38, stroke='#146b2f', sw=7))
    d.save(f'{D}/daily_bonus_title.svg')
    d = Doc(300, 96)
    d.add(pill_button(d, 6, 6, 288, 78, 'go', 'COLLECT', 32))
    d.save(f'{D}/btn_collect.svg')


if __name__ == '__main__':
    main()
