"""Collection popup panel, piece slot, profile collection tile and buttons."""
import sys, os
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

ART = os.path.join(os.path.dirname(__file__), '..')
D = f'{ART}/collections'


def popup():
    d = Doc(780, 500)
    d.add(panel(d, 10, 30, 760, 460, 32, 'plum'))
    d.add(f'<rect x="10" y="30" width="760" height="460" rx="32" fill="none" stroke="{d.pal("gold")}" stroke-width="6"/>')
    d.add(f'<rect x="34" y="110" width="712" height="210" rx="22" fill="{d.lg("well", "#fffaf0", "#f3e6d0")}" stroke="#c9ad80" stroke-width="3"/>')
    for r in range(2):
        for c in range(8):
            x, y = 48 + c * 86, 122 + r * 96
            d.add(f'<rect x="{x}" y="{y}" width="80" height="88" rx="16" fill="{d.lg("sl", "#efe0c6", "#e0cfae")}" stroke="#c9ad80" stroke-width="2"/>'
                  f'<rect x="{x + 5}" y="{y + 4}" width="70" height="18" rx="9" fill="#fff" opacity="0.5"/>')
    # prize strip under the grid: gift + ticket hint that a full set raises the daily bonus
    d.add(f'<rect x="34" y="334" width="712" height="56" rx="28" fill="#1e0e36" opacity="0.55"/>')
    d.add(gift_icon(d, 76, 364, 52, 'red', 'gold') + ticket(d, 130, 362, 46, -12))
    d.save(f'{D}/popup_panel.svg')
    # ribbon with the room name
    d = Doc(500, 96)
    rg = d.lg('rib', '#ff6b9a', '#d62d6a')
    d.add(f'<g filter="{d.shadow()}"><path d="M56,26 L8,34 L30,58 L8,84 L82,78Z" fill="#8e1448"/><path d="M444,26 L492,34 L470,58 L492,84 L418,78Z" fill="#8e1448"/>'
          f'<path d="M56,18 Q250,2 444,18 V74 Q250,58 56,74Z" fill="{rg}" stroke="#8e1448" stroke-width="4" stroke-linejoin="round"/>'
          f'<path d="M70,24 Q250,10 430,24 V36 Q250,22 70,36Z" fill="#fff" opacity="0.3"/></g>')
    d.save(f'{D}/title_ribbon.svg')
    # count plate "x/16"
    d = Doc(170, 56)
    d.add(f'<g filter="{d.shadow("s2", 2, 2)}"><rect x="6" y="8" width="158" height="40" rx="20" fill="{d.lg("cp", "#6b3fa0", "#3a1d5c")}" stroke="{d.pal("gold")}" stroke-width="3"/></g>')
    d.add(f'<circle cx="30" cy="28" r="22" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="3"/><polygon points="{star_pts(30, 29, 12, 5.5)}" fill="#fff6c0" stroke="#a8620b" stroke-width="2" stroke-linejoin="round"/>')
    d.save(f'{D}/count_plate.svg')


def slot_and_tile():
    d = Doc(88, 96)
    d.add(f'<rect x="4" y="4" width="80" height="88" rx="16" fill="{d.lg("sl", "#efe0c6", "#e0cfae")}" stroke="#c9ad80" stroke-width="3"/>'
          f'<rect x="9" y="8" width="70" height="18" rx="9" fill="#fff" opacity="0.5"/>')
    d.save(f'{D}/slot.svg')
    d = Doc(88, 96)
    d.add(f'<rect x="4" y="4" width="80" height="88" rx="16" fill="{d.lg("sl2", "#fff3b0", "#ffd54a")}" stroke="#a8620b" stroke-width="3"/>'
          f'<rect x="9" y="8" width="70" height="18" rx="9" fill="#fff" opacity="0.6"/>')
    d.save(f'{D}/slot_new.svg')
    # profile collection tile: 200 x 135 thumbnail at (12, 12), name under it, count plate at the bottom
    d = Doc(224, 236)
    d.add(f'<g filter="{d.shadow()}"><rect x="4" y="4" width="216" height="224" rx="22" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="4"/></g>')
    d.add(f'<rect x="12" y="12" width="200" height="135" rx="14" fill="#2a1245"/>')
    d.add(f'<rect x="12" y="154" width="200" height="32" rx="12" fill="{d.lg("np", "#6b3fa0", "#3a1d5c")}"/>')
    d.add(f'<rect x="52" y="192" width="120" height="28" rx="14" fill="#1e0e36" opacity="0.7"/>')
    d.add(f'<rect x="12" y="8" width="200" height="6" rx="3" fill="#fff" opacity="0.4"/>')
    d.save(f'{D}/summary_tile.svg')
    # complete badge for a full set
    d = Doc(84, 84)
    d.add(f'<g filter="{d.shadow("s2", 2, 3)}"><circle cx="42" cy="40" r="34" fill="{d.pal("go")}" stroke="#fff" stroke-width="4"/>'
          f'<polygon points="{star_pts(42, 42, 22, 10)}" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="3" stroke-linejoin="round"/>'
          f'<ellipse cx="36" cy="20" rx="16" ry="7" fill="#fff" opacity="0.4"/></g>')
    d.save(f'{D}/complete_badge.svg')


def buttons():
    d = Doc(260, 90)
    d.add(pill_button(d, 6, 6, 248, 72, 'blue', 'PLAY', 32))
    d.save(f'{D}/btn_play.svg')
    d = Doc(72, 76)
    d.add(round_button(d, 36, 36, 30, 'warn', '<path d="M24,24 L48,48 M48,24 L24,48" stroke="#fff" stroke-width="9" stroke-linecap="round"/>'))
    d.save(f'{D}/btn_close.svg')


if __name__ == '__main__':
    popup(); slot_and_tile(); buttons()
