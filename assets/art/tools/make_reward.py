"""Round rewards: the reward popup panel, chest (closed, open, glow burst),
keys and key slots, reward-line prize icons, the collection board and the
sparkle trail of the flying piece."""
import sys, os, math, random
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

ART = os.path.join(os.path.dirname(__file__), '..')
D = f'{ART}/reward'


def panel_art():
    d = Doc(800, 560)
    d.add(panel(d, 10, 40, 780, 506, 34, 'plum'))
    d.add(f'<rect x="10" y="40" width="780" height="506" rx="34" fill="none" stroke="{d.pal("gold")}" stroke-width="6"/>')
    d.add(f'<rect x="34" y="96" width="732" height="426" rx="24" fill="{d.lg("inner", "#2a1245", "#4a2a7a")}" opacity="0.9"/>')
    # soft rays in the chest area
    cl = d.clip('inner', '<rect x="34" y="96" width="732" height="426" rx="24"/>')
    d.add(f'<g clip-path="{cl}"><g fill="#fff" opacity="0.06"><path d="{burst_path(400, 330, 520, 18, 9)}"/></g></g>')
    # corner gems
    for x, y in ((34, 66), (766, 66), (34, 520), (766, 520)):
        d.add(f'<circle cx="{x}" cy="{y}" r="10" fill="{d.lg("rv", "#fffbe0", "#d88a12")}" stroke="#a8620b" stroke-width="3"/>')
    d.save(f'{D}/panel.svg')
    # title plate for the room name
    d = Doc(460, 86)
    rg = d.lg('rib', '#ffe27a', '#f4a722')
    d.add(f'<g filter="{d.shadow()}"><path d="M50,22 L6,30 L26,52 L6,76 L72,70Z" fill="#a8620b"/><path d="M410,22 L454,30 L434,52 L454,76 L388,70Z" fill="#a8620b"/>'
          f'<path d="M50,14 Q230,0 410,14 V66 Q230,52 50,66Z" fill="{rg}" stroke="#a8620b" stroke-width="4" stroke-linejoin="round"/>'
          f'<path d="M64,20 Q230,8 396,20 V32 Q230,20 64,32Z" fill="#fff" opacity="0.4"/></g>')
    d.save(f'{D}/title_plate.svg')
    # totals bar: xp, ticket, coin, key; the game writes each total right of its icon
    d = Doc(720, 70)
    d.add(f'<rect x="4" y="6" width="712" height="56" rx="28" fill="#1e0e36" opacity="0.7" stroke="#6b3fa0" stroke-width="3"/>')
    for k, x in enumerate((30, 208, 386, 564)):
        d.add(f'<rect x="{x + 22}" y="16" width="124" height="36" rx="18" fill="{d.lg("slot", "#4a2a7a", "#2a1245")}" stroke="#8b5fc8" stroke-width="2"/>')
    d.add(xp_star(d, 40, 34, 26) + ticket(d, 218, 34, 50, -12) + coin(d, 396, 34, 22) + key_icon(d, 574, 34, 52, -40))
    d.save(f'{D}/totals_bar.svg')


def big_chest(d, cx, by, w, open_=False):
    out = []
    if open_:
        out.append(f'<ellipse cx="{cx}" cy="{by - w * 0.52:.0f}" rx="{w * 0.55:.0f}" ry="{w * 0.4:.0f}" fill="{d.rg("cglow", ("0", "#fffbe0", 0.95), ("0.5", "#ffe27a", 0.5), ("1", "#ffb347", 0))}"/>')
        beams = ''.join(f'<path d="M{cx},{by - w * 0.5:.0f} L{cx + w * 0.62 * math.sin(math.radians(a - 8)):.0f},{by - w * 0.5 - w * 0.62 * math.cos(math.radians(a - 8)):.0f} L{cx + w * 0.62 * math.sin(math.radians(a + 8)):.0f},{by - w * 0.5 - w * 0.62 * math.cos(math.radians(a + 8)):.0f}Z"/>' for a in (-50, -25, 0, 25, 50))
        out.append(f'<g fill="{d.lg("beam", ("0", "#fffbe0", 0), ("1", "#fffbe0", 0.9), x1=0, y1=0, x2=0, y2=1)}" opacity="0.8">{beams}</g>')
    out.append(chest(d, cx, by, w, 'wood', 'open' if open_ else 'closed'))
    if open_:
        # treasure heaped in the opening
        for x, y, r in ((-0.22, -0.5, 0.09), (0.2, -0.52, 0.09), (0, -0.56, 0.1), (-0.08, -0.62, 0.08), (0.12, -0.62, 0.08)):
            out.append(coin(d, cx + x * w, by + y * w, r * w))
        out.append(gem(d, cx - 0.3 * w, by - 0.58 * w, 0.14 * w, 'red') + gem(d, cx + 0.3 * w, by - 0.6 * w, 0.14 * w, 'blue'))
        out.append(sparkle(cx - 0.1 * w, by - 0.85 * w, 0.08 * w) + sparkle(cx + 0.32 * w, by - 0.95 * w, 0.06 * w) + sparkle(cx - 0.38 * w, by - 0.8 * w, 0.05 * w, '#fffbe0'))
    return ''.join(out)


def chests():
    d = Doc(260, 240)
    d.add(f'<g filter="{d.shadow(dy=6, sd=5)}">' + big_chest(d, 130, 214, 210) + '</g>')
    d.add(sparkle(40, 60, 10) + sparkle(222, 86, 8, '#fffbe0'))
    d.save(f'{D}/chest_closed.svg')
    d = Doc(260, 300)
    d.add(f'<g filter="{d.shadow(dy=6, sd=5)}">' + big_chest(d, 130, 274, 210, True) + '</g>')
    d.save(f'{D}/chest_open.svg')
    # half-open: the lid lifted on its back hinge, light spilling out of the gap
    d = Doc(260, 260)
    w, by, cx = 210, 234, 130
    seam = by - w * 0.5
    art = big_chest(d, cx, by, w)
    lo = d.clip('lo', f'<rect x="0" y="{seam:.0f}" width="260" height="200"/>')
    hi = d.clip('hi', f'<rect x="0" y="0" width="260" height="{seam:.0f}"/>')
    beams = ''.join(f'<path d="M{cx},{seam - 4:.0f} L{cx + 150 * math.sin(math.radians(a - 7)):.0f},{seam - 4 - 150 * math.cos(math.radians(a - 7)):.0f} L{cx + 150 * math.sin(math.radians(a + 7)):.0f},{seam - 4 - 150 * math.cos(math.radians(a + 7)):.0f}Z"/>' for a in (-60, -30, 0, 30, 60))
    d.add(f'<g fill="{d.rg("ob", ("0", "#fffbe0", 0.95), ("1", "#fffbe0", 0))}">{beams}</g>')
    d.add(f'<g filter="{d.shadow(dy=6, sd=5)}"><g clip-path="{lo}">{art}</g>'
          f'<ellipse cx="{cx}" cy="{seam - 2:.0f}" rx="{w * 0.47:.0f}" ry="16" fill="{d.rg("gap", "#ffffff", "#fff3a0", "#ffc43a")}"/>'
          f'<g clip-path="{hi}" transform="rotate(-7 {cx:.0f} {seam:.0f}) translate(0 -26)">{art}</g></g>')
    d.add(sparkle(cx + 40, seam - 40, 10) + sparkle(cx - 50, seam - 30, 7))
    d.save(f'{D}/chest_opening.svg')
    # glow burst behind the chest (the game may spin it)
    d = Doc(420, 420)
    d.add(f'<circle cx="210" cy="210" r="200" fill="{d.rg("bg", ("0", "#fff6c2", 0.9), ("0.45", "#ffd54a", 0.45), ("1", "#ff9a3a", 0))}"/>')
    d.add(f'<g fill="{d.rg("ray", ("0", "#fffbe0", 0.9), ("1", "#fffbe0", 0), r=0.5)}"><path d="{burst_path(210, 210, 205, 16, 11)}"/></g>')
    for a in range(0, 360, 45):
        rr = math.radians(a + 20)
        d.add(sparkle(210 + 150 * math.cos(rr), 210 + 150 * math.sin(rr), 10 if a % 90 else 14, '#fff'))
    d.save(f'{D}/chest_glow.svg')
    # chest count plate ("x n")
    d = Doc(120, 50)
    d.add(f'<g filter="{d.shadow("s2", 2, 2)}"><rect x="4" y="4" width="112" height="38" rx="19" fill="{d.lg("cp", "#ff6b6b", "#b81d32")}" stroke="#fff" stroke-width="3"/>'
          f'<rect x="14" y="7" width="92" height="12" rx="6" fill="#fff" opacity="0.35"/></g>')
    d.save(f'{D}/chest_count_plate.svg')


def keys():
    d = Doc(72, 72)
    d.add(f'<circle cx="36" cy="36" r="30" fill="#1e0e36" opacity="0.65" stroke="#6b3fa0" stroke-width="3"/>'
          f'<g opacity="0.35">{key_icon(d, 36, 36, 44, -40, "gray")}</g>')
    d.save(f'{D}/key_slot_empty.svg')
    d = Doc(72, 72)
    d.add(f'<circle cx="36" cy="36" r="30" fill="{d.rg("ks", "#bffff6", "#2fc9b8", "#0b6660")}" stroke="#fff" stroke-width="3"/>'
          f'<g filter="{d.shadow("s2", 2, 2)}">{key_icon(d, 36, 36, 46, -40, "gold")}</g>')
    d.save(f'{D}/key_slot_filled.svg')
    # the key that flies into the chest (REWARD_MY_KEY)
    d = Doc(96, 96)
    d.add(f'<circle cx="48" cy="48" r="40" fill="{d.rg("kg", ("0", "#bffff6", 0.9), ("1", "#6ff0e0", 0))}"/>')
    d.add(f'<g filter="{d.shadow("s2", 2, 3)}">{key_icon(d, 48, 48, 70, -40)}</g>' + sparkle(78, 20, 8))
    d.save(f'{D}/key_fly.svg')
    # owned keys plate
    d = Doc(200, 56)
    d.add(f'<g filter="{d.shadow("s2", 2, 2)}"><rect x="6" y="8" width="188" height="40" rx="20" fill="{d.lg("op", "#4a2a7a", "#2a1245")}" stroke="{d.pal("key")}" stroke-width="3"/>'
          f'<rect x="40" y="11" width="144" height="12" rx="6" fill="#fff" opacity="0.15"/></g>')
    d.add(key_icon(d, 30, 28, 48, -40))
    d.save(f'{D}/own_key_plate.svg')


def prize_icons():
    def disc(d):
        return (f'<circle cx="48" cy="48" r="44" fill="{d.rg("pd", ("0", "#fffbe0", 0.85), ("0.6", "#ffe27a", 0.35), ("1", "#ffe27a", 0))}"/>'
                f'<g fill="{d.rg("pr", ("0", "#fff", 0.7), ("1", "#fff", 0))}"><path d="{burst_path(48, 48, 46, 12, 10)}"/></g>')
    for name, fn in (('reward_exp', lambda d: xp_star(d, 48, 48, 32)), ('reward_ticket', lambda d: ticket(d, 48, 48, 64, -12)),
                     ('reward_coin', lambda d: coin(d, 48, 48, 28)), ('reward_key', lambda d: key_icon(d, 48, 48, 66, -40)),
                     ('reward_chest', lambda d: chest(d, 48, 74, 62, 'wood')), ('reward_power', lambda d: power_orb(d, 48, 48, 28))):
        d = Doc(96, 96)
        d.add(disc(d), f'<g filter="{d.shadow("s2", 3, 3)}">{fn(d)}</g>', sparkle(78, 20, 7))
        d.save(f'{D}/{name}.svg')


def collection_parts():
    # board with 16 slots (4 x 4, 80 px pitch) for imgNewCollections
    d = Doc(380, 420)
    d.add(panel(d, 6, 6, 368, 404, 26, 'paper', sw=4))
    d.add(f'<rect x="6" y="6" width="368" height="404" rx="26" fill="none" stroke="{d.pal("gold")}" stroke-width="5"/>')
    d.add(f'<rect x="6" y="6" width="368" height="62" rx="26" fill="{d.lg("bh", "#8b5fc8", "#3a1d5c")}"/><rect x="6" y="44" width="368" height="24" fill="#3a1d5c"/>')
    d.add(heading(190, 50, 'COLLECTION', 26, sw=5))
    for r in range(4):
        for c in range(4):
            x, y = 34 + c * 80, 82 + r * 80
            d.add(f'<rect x="{x}" y="{y}" width="72" height="72" rx="14" fill="{d.lg("slot", "#efe0c6", "#e0cfae")}" stroke="#c9ad80" stroke-width="2"/>'
                  f'<rect x="{x + 4}" y="{y + 4}" width="64" height="20" rx="10" fill="#fff" opacity="0.4"/>')
    d.save(f'{D}/collection_board.svg')
    # sparkle trail behind the flying piece (points right: the piece sits at the right end)
    d = Doc(260, 90)
    d.add(f'<path d="M0,45 Q120,14 240,45 Q120,76 0,45Z" fill="{d.lg("tr", ("0", "#ffe27a", 0), ("1", "#ffe27a", 0.9), x1=0, y1=0, x2=1, y2=0)}"/>')
    d.add(f'<path d="M30,45 Q130,30 240,45 Q130,60 30,45Z" fill="{d.lg("tr2", ("0", "#fff", 0), ("1", "#fff", 1), x1=0, y1=0, x2=1, y2=0)}"/>')
    r = random.Random(3)
    for k in range(12):
        x = 20 + k * 18
        y = 45 + r.uniform(-18, 18) * (1 - k / 14)
        d.add(sparkle(x, round(y), 4 + k * 0.9, '#fff' if k % 2 else '#ffe066', min(1, 0.45 + k * 0.06)))
    d.save(f'{D}/sparkle_trail.svg')
    # halo behind the flying piece
    d = Doc(150, 150)
    d.add(f'<circle cx="75" cy="75" r="72" fill="{d.rg("h", ("0", "#fffbe0", 0.95), ("0.5", "#ffe27a", 0.5), ("1", "#ffb347", 0))}"/>')
    d.add(f'<g fill="#fff" opacity="0.5"><path d="{burst_path(75, 75, 72, 10, 8)}"/></g>')
    d.add(sparkle(122, 34, 10) + sparkle(28, 110, 8) + sparkle(118, 118, 6))
    d.save(f'{D}/piece_halo.svg')


def buttons():
    d = Doc(280, 96)
    d.add(pill_button(d, 6, 6, 268, 78, 'go', icon=key_icon(d, 56, 44, 52, -40, 'gold')))
    d.add(heading(160, 57, 'OPEN', 34, stroke='#146b2f', sw=6))
    d.save(f'{D}/btn_open.svg')
    d = Doc(220, 84)
    d.add(pill_button(d, 6, 6, 208, 66, 'gray', 'SKIP', 28))
    d.save(f'{D}/btn_skip.svg')
    d = Doc(300, 96)
    d.add(pill_button(d, 6, 6, 288, 78, 'go', 'CONTINUE', 32))
    d.save(f'{D}/btn_continue.svg')


if __name__ == '__main__':
    os.makedirs(D, exist_ok=True)
    panel_art(); chests(); keys(); prize_icons(); collection_parts(); buttons()
