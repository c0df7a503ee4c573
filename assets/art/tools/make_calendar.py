"""Daily calendar: popup panel, the week strip's day tiles and prize pictures
(no amounts: the game writes the server's amounts over them), the 30-day month bar with its four chests, the chest popup,
and the daily bonus prize sprites."""
import sys, os, math, random
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

ART = os.path.join(os.path.dirname(__file__), '..')
D = f'{ART}/calendar'
SP = f'{ART}/sprites'


def popup():
    d = Doc(960, 560)
    d.add(panel(d, 10, 40, 940, 510, 34, 'plum'))
    d.add(f'<rect x="10" y="40" width="940" height="510" rx="34" fill="none" stroke="{d.pal("gold")}" stroke-width="6"/>')
    d.add(f'<rect x="30" y="104" width="900" height="236" rx="24" fill="{d.lg("wk", "#2a1245", "#4a2a7a")}" opacity="0.9"/>')
    d.add(f'<rect x="30" y="356" width="900" height="176" rx="24" fill="#1e0e36" opacity="0.55"/>')
    d.save(f'{D}/panel.svg')
    d = Doc(600, 110)
    rg = d.lg('rib', '#ffe27a', '#f4a722')
    d.add(f'<g filter="{d.shadow()}"><path d="M64,36 L10,46 L34,70 L10,96 L92,88Z" fill="#a8620b"/><path d="M536,36 L590,46 L566,70 L590,96 L508,88Z" fill="#a8620b"/>'
          f'<path d="M64,24 Q300,2 536,24 V84 Q300,62 64,84Z" fill="{rg}" stroke="#a8620b" stroke-width="5" stroke-linejoin="round"/>'
          f'<path d="M80,30 Q300,12 520,30 V44 Q300,26 80,44Z" fill="#fff" opacity="0.4"/></g>')
    d.add(heading(300, 68, 'DAILY REWARDS', 38, stroke='#a8620b', sw=7))
    d.save(f'{D}/title.svg')
    d = Doc(1136, 640)
    d.add('<rect width="1136" height="640" fill="#0e0620"/>')
    d.save(f'{D}/backdrop.svg')


def tiles():
    W_, H_ = 120, 160
    for name, body, edge, hdr in (('tile_normal', ('#8b5fc8', '#4a2a7a'), '#2a1245', ('#6b3fa0', '#3a1d5c')),
                                  ('tile_today', ('#fff3b0', '#ffc43a'), '#a8620b', ('#ff6b9a', '#d62d6a')),
                                  ('tile_day7', ('#ff9ad5', '#c2307f'), '#7a0e4a', ('#ffe27a', '#f4a722'))):
        d = Doc(W_, H_)
        if name == 'tile_today':
            d.add(f'<rect x="2" y="2" width="116" height="156" rx="22" fill="#fff3a0" opacity="0.5"/>')
        d.add(f'<g filter="{d.shadow("s2", 3, 3)}"><rect x="6" y="6" width="108" height="146" rx="18" fill="{d.lg("b", *body)}" stroke="{edge}" stroke-width="4"/></g>')
        d.add(f'<path d="M6,24 Q6,6 24,6 H96 Q114,6 114,24 V36 H6Z" fill="{d.lg("h", *hdr)}" stroke="{edge}" stroke-width="3"/>')
        d.add(f'<rect x="14" y="10" width="92" height="8" rx="4" fill="#fff" opacity="0.4"/>')
        d.add(f'<rect x="16" y="46" width="88" height="96" rx="12" fill="#fff" opacity="0.14"/>')
        d.save(f'{D}/{name}.svg')
    # collected overlay: dim + green check
    d = Doc(W_, H_)
    d.add('<rect x="6" y="6" width="108" height="146" rx="18" fill="#1e0e36" opacity="0.55"/>')
    d.add(f'<g filter="{d.shadow()}"><circle cx="60" cy="90" r="30" fill="{d.pal("go")}" stroke="#fff" stroke-width="4"/>'
          f'<path d="M45,90 L56,101 L76,80" fill="none" stroke="#fff" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/></g>')
    d.save(f'{D}/tile_collected.svg')


def day_prizes():
    # the week's prize pictures; the space below them is for the amount label
    specs = {1: 'coin', 2: 'ticket', 3: 'coin', 4: 'power', 5: 'ticket', 6: 'coin', 7: 'combo'}
    for n, kind in specs.items():
        d = Doc(96, 100)
        if kind == 'coin':
            d.add(coin_stack(d, 46, 46, 24) if n > 1 else coin(d, 48, 40, 26))
        elif kind == 'ticket':
            d.add(ticket(d, 42, 46, 56, -18) + ticket(d, 54, 38, 56, -6))
        elif kind == 'power':
            d.add(power_orb(d, 48, 40, 28))
        else:
            d.add(chest(d, 48, 70, 76, 'gold', 'closed'))
            d.add(sparkle(16, 20, 8) + sparkle(82, 28, 7))
        d.save(f'{D}/day_prize_{n}.svg')


MONTH_CHESTS = {8: 'blue', 15: 'green', 22: 'purple', 30: 'red'}


def month_bar():
    # frame: the fill well is 506 x 22 centred, so the game's span -249 .. 257 lines up with it
    d = Doc(540, 48)
    d.add(f'<g filter="{d.shadow("s2", 2, 3)}"><rect x="4" y="4" width="532" height="38" rx="19" fill="{d.lg("f", "#2a1245", "#4a2a7a")}" stroke="{d.pal("gold")}" stroke-width="4"/></g>')
    d.add('<rect x="17" y="12" width="506" height="22" rx="11" fill="#12061f"/>')
    for k in range(1, 30):
        x = 17 + 506 * k / 30
        d.add(f'<line x1="{x:.1f}" y1="14" x2="{x:.1f}" y2="32" stroke="#3a1d5c" stroke-width="1.5"/>')
    d.save(f'{D}/month_frame.svg')
    d = Doc(506, 22)
    d.add(f'<rect width="506" height="22" rx="11" fill="{d.lg("fl", "#fff3a0", "#ffc43a", "#f49b12")}"/>')
    d.add('<rect x="8" y="3" width="490" height="6" rx="3" fill="#fff" opacity="0.6"/>')
    d.save(f'{D}/month_fill.svg')
    # head marker riding on the bar
    d = Doc(44, 60)
    d.add(f'<g filter="{d.shadow("s2", 2, 2)}"><path d="M22,56 L8,34 A16,16 0 1 1 36,34Z" fill="{d.lg("hd", "#ff7a7a", "#d62839")}" stroke="#8e1424" stroke-width="3" stroke-linejoin="round"/>'
          f'<polygon points="{star_pts(22, 22, 9, 4)}" fill="#fff6c0"/></g>')
    d.save(f'{D}/month_head.svg')
    for day, col in MONTH_CHESTS.items():
        for state in ('closed', 'open'):
            d = Doc(100, 100 if state == 'closed' else 120)
            by = 88 if state == 'closed' else 108
            if state == 'open':
                d.add(f'<circle cx="50" cy="60" r="46" fill="{d.rg("gl", ("0", "#fffbe0", 0.9), ("1", "#ffe27a", 0))}"/>')
            d.add(f'<g filter="{d.shadow("s2", 3, 3)}">' + chest(d, 50, by, 80, col, state) + '</g>')
            if state == 'open':
                d.add(coin(d, 38, by - 44, 9) + coin(d, 60, by - 46, 9) + gem(d, 50, by - 52, 14, 'purple') + sparkle(22, 30, 7) + sparkle(80, 24, 6))
            d.save(f'{D}/chest_day{day}_{state}.svg')
        # day label plate under each chest ("8", "15" ... is fixed, so it is baked)
    for day in MONTH_CHESTS:
        d = Doc(56, 34)
        d.add(f'<rect x="3" y="3" width="50" height="28" rx="14" fill="{d.lg("dp", "#6b3fa0", "#3a1d5c")}" stroke="{d.pal("gold")}" stroke-width="2.5"/>')
        d.add(heading(28, 24, str(day), 18, sw=4))
        d.save(f'{D}/day_plate_{day}.svg')


def chest_popup():
    d = Doc(720, 460)
    d.add(panel(d, 10, 40, 700, 410, 32, 'plum'))
    d.add(f'<rect x="10" y="40" width="700" height="410" rx="32" fill="none" stroke="{d.pal("gold")}" stroke-width="6"/>')
    cl = d.clip('in', '<rect x="30" y="100" width="660" height="230" rx="22"/>')
    d.add(f'<rect x="30" y="100" width="660" height="230" rx="22" fill="{d.lg("w", "#2a1245", "#4a2a7a")}"/>')
    d.add(f'<g clip-path="{cl}"><g fill="#fff" opacity="0.07"><path d="{burst_path(360, 215, 420, 16, 9)}"/></g></g>')
    d.save(f'{D}/chest_popup_panel.svg')
    # one gift slot (gifts[i]); the prize picture goes in the middle, amount text below
    d = Doc(190, 210)
    d.add(f'<circle cx="95" cy="90" r="80" fill="{d.rg("sg", ("0", "#fffbe0", 0.75), ("0.6", "#ffd54a", 0.3), ("1", "#ffd54a", 0))}"/>')
    d.add(f'<g fill="{d.rg("sr", ("0", "#fff", 0.6), ("1", "#fff", 0))}"><path d="{burst_path(95, 90, 82, 12, 10)}"/></g>')
    d.add(f'<rect x="35" y="166" width="120" height="36" rx="18" fill="#1e0e36" opacity="0.75" stroke="{d.pal("gold")}" stroke-width="2.5"/>')
    d.save(f'{D}/gift_slot.svg')
    d = Doc(600, 110)
    rg = d.lg('rib', '#5fb8ff', '#1e5fc0')
    d.add(f'<g filter="{d.shadow()}"><path d="M64,36 L10,46 L34,70 L10,96 L92,88Z" fill="#0f3675"/><path d="M536,36 L590,46 L566,70 L590,96 L508,88Z" fill="#0f3675"/>'
          f'<path d="M64,24 Q300,2 536,24 V84 Q300,62 64,84Z" fill="{rg}" stroke="#0f3675" stroke-width="5" stroke-linejoin="round"/>'
          f'<path d="M80,30 Q300,12 520,30 V44 Q300,26 80,44Z" fill="#fff" opacity="0.3"/></g>')
    d.add(heading(300, 68, 'MONTHLY CHEST', 38, stroke='#0f3675', sw=7))
    d.save(f'{D}/chest_popup_title.svg')
    d = Doc(300, 96)
    d.add(pill_button(d, 6, 6, 288, 78, 'go', 'COLLECT', 32))
    d.save(f'{D}/btn_collect.svg')


def bonus_sprites():
    d = Doc(128, 128)
    d.add(f'<g filter="{d.shadow()}">' + coin_stack(d, 60, 66, 34) + '</g>' + sparkle(104, 24, 9))
    d.save(f'{SP}/dailyBonusCoin.svg')
    d = Doc(128, 128)
    d.add(f'<g filter="{d.shadow()}">' + ticket(d, 56, 72, 82, -20) + ticket(d, 68, 58, 82, -4) + '</g>' + sparkle(106, 26, 9))
    d.save(f'{SP}/dailyBonusTicket.svg')
    d = Doc(128, 128)
    d.add(f'<circle cx="64" cy="64" r="60" fill="{d.rg("pg", ("0", "#f3c6ff", 0.7), ("1", "#b35cf0", 0))}"/>')
    d.add(f'<g filter="{d.shadow()}">' + power_orb(d, 64, 62, 40) + '</g>' + sparkle(106, 24, 9) + sparkle(22, 96, 6))
    d.save(f'{SP}/dailyBonusPower.svg')


if __name__ == '__main__':
    os.makedirs(D, exist_ok=True)
    popup(); tiles(); day_prizes(); month_bar(); chest_popup(); bonus_sprites()
