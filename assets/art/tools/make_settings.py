"""Settings popup (panel, switches, radio toggles, row icons, buttons), the
system popups' pictures (quit, update, connection lost, rating, like, leave)
and the shop tab sprites."""
import sys, os, math
sys.path.insert(0, os.path.dirname(__file__))
from svgkit import *

ART = os.path.join(os.path.dirname(__file__), '..')
D = f'{ART}/settings'
SP = f'{ART}/sprites'
PAL['fb'] = ('#5b9bff', '#1658c9'); OUT['fb'] = '#0d3a8a'


def panels():
    for name, h in (('panel', 550), ('panel_guest', 480)):
        d = Doc(660, h + 20)
        d.add(panel(d, 10, 10, 640, h, 32, 'plum'))
        d.add(f'<rect x="10" y="10" width="640" height="{h}" rx="32" fill="none" stroke="{d.pal("gold")}" stroke-width="6"/>')
        d.add(f'<rect x="30" y="80" width="600" height="{h - 90}" rx="22" fill="#1e0e36" opacity="0.45"/>')
        d.save(f'{D}/{name}.svg')
    d = Doc(520, 100)
    rg = d.lg('rib', '#5fb8ff', '#1e5fc0')
    d.add(f'<g filter="{d.shadow()}"><path d="M56,30 L8,38 L30,62 L8,88 L82,82Z" fill="#0f3675"/><path d="M464,30 L512,38 L490,62 L512,88 L438,82Z" fill="#0f3675"/>'
          f'<path d="M56,20 Q260,2 464,20 V78 Q260,60 56,78Z" fill="{rg}" stroke="#0f3675" stroke-width="5" stroke-linejoin="round"/>'
          f'<path d="M70,26 Q260,10 450,26 V40 Q260,24 70,40Z" fill="#fff" opacity="0.3"/></g>')
    d.add(heading(260, 62, 'SETTINGS', 36, stroke='#0f3675', sw=7))
    d.save(f'{D}/title.svg')
    d = Doc(580, 70)
    d.add(f'<rect x="4" y="4" width="572" height="60" rx="18" fill="{d.lg("row", "#5a3a8a", "#3a1d5c")}" stroke="#2a1245" stroke-width="3"/>'
          f'<rect x="14" y="8" width="552" height="14" rx="7" fill="#fff" opacity="0.12"/>')
    d.save(f'{D}/row.svg')


def switches():
    # track 96 x 44; the knob (and its cap) slide to x = +-18.5 from the centre
    for name, top, bot, out in (('switch_on', '#7be38a', '#1f9e4a', '#146b2f'), ('switch_off', '#b8b0c8', '#6a6280', '#4a4460')):
        d = Doc(104, 52)
        d.add(f'<rect x="4" y="6" width="96" height="40" rx="20" fill="{out}"/>'
              f'<rect x="4" y="4" width="96" height="40" rx="20" fill="{d.lg("t", bot, top)}" stroke="{out}" stroke-width="3"/>'
              f'<rect x="12" y="8" width="80" height="10" rx="5" fill="#000" opacity="0.12"/>')
        if name == 'switch_on':
            d.add('<path d="M24,24 L30,30 L40,18" fill="none" stroke="#fff" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" opacity="0.9"/>')
        else:
            d.add('<circle cx="80" cy="24" r="7" fill="none" stroke="#fff" stroke-width="3.5" opacity="0.8"/>')
        d.save(f'{D}/{name}.svg')
    d = Doc(48, 48)
    d.add(f'<g filter="{d.shadow("s2", 2, 2)}"><circle cx="24" cy="23" r="19" fill="{d.lg("k", "#ffffff", "#d8d0e8")}" stroke="#8a80a0" stroke-width="2.5"/></g>')
    d.save(f'{D}/knob.svg')
    d = Doc(48, 48)
    d.add('<ellipse cx="24" cy="17" rx="11" ry="6" fill="#fff" opacity="0.85"/><circle cx="24" cy="24" r="5" fill="#c8c0d8" opacity="0.8"/>')
    d.save(f'{D}/knob_cap.svg')
    for name, on in (('radio_on', True), ('radio_off', False)):
        d = Doc(48, 48)
        d.add(f'<circle cx="24" cy="24" r="19" fill="{d.lg("r", "#2a1245", "#4a2a7a")}" stroke="{d.pal("gold")}" stroke-width="3.5"/>')
        if on:
            d.add(f'<circle cx="24" cy="24" r="11" fill="{d.pal("go")}" stroke="#146b2f" stroke-width="2"/><ellipse cx="21" cy="20" rx="5" ry="3" fill="#fff" opacity="0.6"/>')
        d.save(f'{D}/{name}.svg')


def icon_file(name, body_fn, kind='blue', size=64):
    d = Doc(size, size + 4)
    s = size / 64
    d.add(f'<g transform="scale({s})">' + round_button(d, 32, 32, 28, kind, body_fn(d)) + '</g>')
    d.save(f'{D}/{name}.svg')


def icons():
    icon_file('icon_music', lambda d: '<path d="M26,44 V20 L46,16 V40" fill="none" stroke="#fff" stroke-width="4.5" stroke-linejoin="round"/><ellipse cx="22" cy="44" rx="6" ry="5" fill="#fff"/><ellipse cx="42" cy="40" rx="6" ry="5" fill="#fff"/>', 'purple')
    icon_file('icon_sound', lambda d: '<path d="M16,26 H24 L34,18 V46 L24,38 H16Z" fill="#fff" stroke-linejoin="round"/><path d="M40,24 Q45,32 40,40 M45,19 Q53,32 45,45" fill="none" stroke="#fff" stroke-width="3.5" stroke-linecap="round"/>', 'blue')
    icon_file('icon_voice', lambda d: '<rect x="26" y="14" width="12" height="22" rx="6" fill="#fff"/><path d="M20,30 Q20,42 32,42 Q44,42 44,30 M32,42 V48 M25,49 H39" fill="none" stroke="#fff" stroke-width="3.5" stroke-linecap="round"/>', 'ticket')
    icon_file('icon_cards', lambda d: '<rect x="14" y="16" width="16" height="14" rx="3" fill="#fff"/><rect x="34" y="16" width="16" height="14" rx="3" fill="#fff"/><rect x="14" y="34" width="16" height="14" rx="3" fill="#fff"/><rect x="34" y="34" width="16" height="14" rx="3" fill="#fff" opacity="0.6"/>', 'go')
    icon_file('icon_support', lambda d: envelope_icon(32, 32, 34, '#fff', '#134a96'), 'blue')
    # voice choices
    def head(cx, hair, col):
        return (f'<circle cx="{cx}" cy="28" r="9" fill="#ffd6b0" stroke="{col}" stroke-width="2"/>{hair}'
                f'<path d="M{cx - 13},48 Q{cx - 13},38 {cx},38 Q{cx + 13},38 {cx + 13},48Z" fill="#fff" stroke="{col}" stroke-width="2"/>')
    icon_file('icon_voice_male', lambda d: head(32, '<path d="M23,26 Q24,16 32,17 Q41,16 41,26 Q36,21 23,26Z" fill="#7a4418"/>', '#134a96'), 'blue')
    icon_file('icon_voice_female', lambda d: head(32, '<path d="M22,34 Q19,16 32,16 Q45,16 42,34 Q41,24 32,22 Q24,24 22,34Z" fill="#c0641a"/>', '#9a1f62'), 'ticket')
    icon_file('icon_voice_both', lambda d: head(24, '<path d="M15,26 Q16,16 24,17 Q33,16 33,26 Q28,21 15,26Z" fill="#7a4418"/>', '#56208f') + head(41, '<path d="M31,34 Q28,16 41,16 Q54,16 51,34 Q50,24 41,22 Q33,24 31,34Z" fill="#c0641a"/>', '#56208f'), 'purple')
    icon_file('icon_voice_mute', lambda d: '<path d="M14,26 H22 L32,18 V46 L22,38 H14Z" fill="#fff"/><path d="M38,24 L50,40 M50,24 L38,40" stroke="#fff" stroke-width="4.5" stroke-linecap="round"/>', 'gray')
    icon_file('icon_like', lambda d: '<path d="M16,30 H24 V48 H16Z" fill="#fff"/><path d="M26,30 L34,16 Q40,14 39,22 L37,28 H47 Q51,29 50,34 L46,46 Q45,48 42,48 H26Z" fill="#fff" stroke-linejoin="round"/>', 'fb')


def buttons():
    specs = [('btn_facebook_connect', 'fb', 'CONNECT'), ('btn_facebook_disconnect', 'gray', 'LOG OUT'), ('btn_like', 'fb', 'LIKE US'),
             ('btn_support', 'blue', 'SUPPORT'), ('btn_delete_account', 'warn', 'DELETE ACCOUNT')]
    fbf = ('<rect x="22" y="17" width="38" height="38" rx="8" fill="#fff"/>'
           '<path d="M45,55 V40 H51 L52,34 H45 V30 Q45,27 48,27 H52 V21 Q49,20.5 46,20.5 Q39,20.5 39,28 V34 H33 V40 H39 V55Z" fill="#1658c9"/>')
    for name, kind, text in specs:
        w = 300 if name != 'btn_delete_account' else 340
        d = Doc(w, 84)
        icon = fbf if kind == 'fb' or name == 'btn_facebook_disconnect' else ''
        d.add(pill_button(d, 6, 6, w - 12, 66, kind, icon=icon))
        d.add(heading(w / 2 + (18 if icon else 0), 50, text, 26 if len(text) < 10 else 22, stroke=OUT[kind], sw=5))
        d.save(f'{D}/{name}.svg')
    d = Doc(72, 76)
    d.add(round_button(d, 36, 36, 30, 'warn', '<path d="M24,24 L48,48 M48,24 L24,48" stroke="#fff" stroke-width="9" stroke-linecap="round"/>'))
    d.save(f'{D}/btn_close.svg')


def system_pictures():
    # big pictures for the system popups, 160 x 160
    def save(name, body):
        d = Doc(160, 160)
        d.add(f'<circle cx="80" cy="80" r="74" fill="{d.rg("halo", ("0", "#fffbe0", 0.55), ("1", "#fffbe0", 0))}"/>')
        d.add(f'<g filter="{d.shadow()}">{body(d)}</g>')
        d.save(f'{D}/{name}.svg')

    save('pic_quit', lambda d: (
        f'<rect x="38" y="22" width="62" height="112" rx="6" fill="{d.lg("door", "#c7813f", "#7a4418")}" stroke="#4e2a0e" stroke-width="4"/>'
        f'<path d="M38,22 L76,34 V146 L38,134Z" fill="{d.lg("dr2", "#a0612a", "#5a3414")}" stroke="#4e2a0e" stroke-width="4" stroke-linejoin="round"/>'
        f'<circle cx="68" cy="88" r="4" fill="#ffd23a"/>'
        f'<path d="M92,80 H136 M120,62 L138,80 L120,98" fill="none" stroke="#a8620b" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>'
        f'<path d="M92,80 H136 M120,62 L138,80 L120,98" fill="none" stroke="#ffd23a" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>'))
    save('pic_update', lambda d: (
        f'<path d="M40,116 Q14,116 16,92 Q18,72 40,72 Q44,40 76,40 Q106,40 112,68 Q144,68 144,94 Q144,116 118,116Z" fill="{d.lg("cl", "#ffffff", "#cfe4ff")}" stroke="#5a8ad6" stroke-width="4"/>'
        f'<path d="M80,62 V108 M62,92 L80,110 L98,92" fill="none" stroke="#146b2f" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>'
        f'<path d="M80,62 V108 M62,92 L80,110 L98,92" fill="none" stroke="#7be38a" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>'))
    save('pic_connection', lambda d: (
        ''.join(f'<path d="M{80 - r},{104 - r * 0.35:.0f} A{r},{r} 0 0 1 {80 + r},{104 - r * 0.35:.0f}" fill="none" stroke="#3a4a8a" stroke-width="14" stroke-linecap="round"/>'
                f'<path d="M{80 - r},{104 - r * 0.35:.0f} A{r},{r} 0 0 1 {80 + r},{104 - r * 0.35:.0f}" fill="none" stroke="#9ab8e0" stroke-width="8" stroke-linecap="round"/>' for r in (62, 42, 22))
        + '<circle cx="80" cy="112" r="9" fill="#9ab8e0" stroke="#3a4a8a" stroke-width="3"/>'
        + f'<circle cx="118" cy="112" r="22" fill="{d.pal("warn")}" stroke="#fff" stroke-width="4"/><path d="M109,103 L127,121 M127,103 L109,121" stroke="#fff" stroke-width="6" stroke-linecap="round"/>'))
    save('pic_like', lambda d: (
        f'<circle cx="80" cy="80" r="56" fill="{d.pal("fb")}" stroke="#0d3a8a" stroke-width="5"/>'
        '<path d="M48,76 H62 V116 H48Z" fill="#fff"/><path d="M66,76 L82,46 Q94,42 92,58 L88,70 H110 Q118,72 116,82 L108,108 Q106,116 98,116 H66Z" fill="#fff" stroke="#fff" stroke-width="2" stroke-linejoin="round"/>'
        + '<path d="M40,60 Q52,34 80,30" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round" opacity="0.4"/>'))
    save('pic_leave', lambda d: (
        f'<circle cx="80" cy="80" r="56" fill="{d.pal("warn")}" stroke="#8a2a0c" stroke-width="5"/>'
        '<path d="M80,46 V80" stroke="#fff" stroke-width="12" stroke-linecap="round"/><path d="M58,58 A32,32 0 1 0 102,58" fill="none" stroke="#fff" stroke-width="10" stroke-linecap="round"/>'))
    save('pic_rate', lambda d: (
        f'<polygon points="{star_pts(80, 84, 62, 28)}" fill="{d.pal("gold")}" stroke="#a8620b" stroke-width="6" stroke-linejoin="round"/>'
        '<circle cx="66" cy="80" r="5" fill="#3a1d5c"/><circle cx="94" cy="80" r="5" fill="#3a1d5c"/><path d="M68,94 Q80,104 92,94" fill="none" stroke="#3a1d5c" stroke-width="4" stroke-linecap="round"/>'
        '<ellipse cx="62" cy="58" rx="10" ry="5" fill="#fff" opacity="0.55" transform="rotate(-30 62 58)"/>'))
    # rating stars, filled and empty, for a row of five
    for name, fill, out in (('star_on', 'gold', '#a8620b'), ('star_off', 'gray', '#5a5468')):
        d = Doc(64, 64)
        d.add(f'<polygon points="{star_pts(32, 34, 28, 13)}" fill="{d.pal(fill)}" stroke="{out}" stroke-width="3.5" stroke-linejoin="round"/>'
              f'<ellipse cx="26" cy="22" rx="6" ry="3" fill="#fff" opacity="0.55" transform="rotate(-30 26 22)"/>')
        d.save(f'{D}/{name}.svg')
    # seasonal room offer picture (Halloween room)
    d = Doc(600, 340)
    cl = d.clip('p', '<rect x="0" y="0" width="600" height="340" rx="28"/>')
    d.add(f'<g clip-path="{cl}"><rect width="600" height="340" fill="{d.lg("hs", "#1c0b3a", "#6a2fa0")}"/>'
          f'<path d="M0,280 Q300,240 600,290 V340 H0Z" fill="#24103f"/></g>')
    from make_rooms import scene6  # reuse the pumpkins of the room picture, scaled up
    d2 = Doc(400, 270)
    parts = scene6(d2)
    d.defs.update(d2.defs)
    d.add(f'<g clip-path="{cl}"><g transform="translate(0 -20) scale(1.5 1.35)">' + ''.join(parts[2:]) + '</g></g>')
    d.add(f'<rect x="3" y="3" width="594" height="334" rx="26" fill="none" stroke="{d.pal("gold")}" stroke-width="6"/>')
    d.add(f'<rect x="90" y="258" width="420" height="60" rx="30" fill="{d.lg("pl", "#ff9a2a", "#c2530a")}" stroke="#6e2a06" stroke-width="4"/>')
    d.add(heading(300, 302, 'HALLOWEEN ROOM', 36, stroke='#6e2a06', sw=7))
    d.save(f'{D}/pic_halloween.svg')


def shop_tabs():
    for name, kind, op in (('shopTabOn', 'gold', 1), ('shopTabOff', 'plum', 1)):
        d = Doc(200, 72)
        f = d.pal(kind)
        o = OUT[kind]
        d.add(f'<path d="M6,72 V26 Q6,6 26,6 H174 Q194,6 194,26 V72Z" fill="{f}" stroke="{o}" stroke-width="4"/>'
              f'<path d="M16,26 Q16,14 28,14 H172 Q184,14 184,26 V34 H16Z" fill="#fff" opacity="{0.4 if kind == "gold" else 0.15}"/>')
        d.save(f'{SP}/{name}.svg')


if __name__ == '__main__':
    os.makedirs(D, exist_ok=True)
    panels(); switches(); icons(); buttons(); system_pictures(); shop_tabs()
