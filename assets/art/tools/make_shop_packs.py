"""The shop's pack pictures, one per pack size: coins, tickets and keys in four
sizes and each of the six power items in three, the pile growing with the
size (more pieces, a glow, then sparkles) rather than one picture scaled.
All are 160 x 160. The power items reuse their game sprites."""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.normpath(os.path.join(HERE, '..'))
OUT = os.path.join(ART, 'shop')

SHADOW = ('<filter id="sh" x="-30%" y="-30%" width="160%" height="170%">'
          '<feGaussianBlur in="SourceAlpha" stdDeviation="3"/><feOffset dy="3" result="b"/>'
          '<feFlood flood-color="#3a1d5c" flood-opacity="0.35"/>'
          '<feComposite in2="b" operator="in"/><feMerge><feMergeNode/>'
          '<feMergeNode in="SourceGraphic"/></feMerge></filter>')
GLOW = ('<radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">'
        '<stop offset="0" stop-color="#fff6c0" stop-opacity="0.95"/>'
        '<stop offset="0.55" stop-color="#ffe27a" stop-opacity="0.45"/>'
        '<stop offset="1" stop-color="#ffe27a" stop-opacity="0"/></radialGradient>')

COIN_DEFS = ('<radialGradient id="c" cx="0.4" cy="0.35" r="0.7"><stop offset="0" stop-color="#fff3a0"/>'
             '<stop offset="0.6" stop-color="#ffd23a"/><stop offset="1" stop-color="#c98a0b"/></radialGradient>'
             '<g id="coinUp"><circle r="38" fill="url(#c)" stroke="#a8620b" stroke-width="5"/>'
             '<circle r="27" fill="none" stroke="#e8a91c" stroke-width="4"/>'
             '<path d="M0,-22 L6,-6 L23,-6 L9,4 L14,20 L0,10 L-14,20 L-9,4 L-23,-6 L-6,-6Z" fill="#fff3a0" '
             'stroke="#a8620b" stroke-width="3" stroke-linejoin="round"/>'
             '<ellipse cx="-13" cy="-20" rx="14" ry="7" transform="rotate(-30 -13 -20)" fill="#fff" opacity="0.4"/></g>'
             '<g id="coinFlat"><ellipse cy="7" rx="40" ry="12" fill="#c98a0b" stroke="#8a5a06" stroke-width="3"/>'
             '<ellipse rx="40" ry="12" fill="url(#c)" stroke="#a8620b" stroke-width="3"/>'
             '<ellipse rx="26" ry="6" fill="none" stroke="#e8a91c" stroke-width="2.5"/></g>')
TICKET_DEFS = ('<linearGradient id="t" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#ff9ac8"/>'
               '<stop offset="1" stop-color="#d9487f"/></linearGradient>'
               '<g id="ticket"><path d="M-58,-30 H58 V-10 A10,10 0 0 0 58,10 V30 H-58 V10 A10,10 0 0 0 -58,-10Z" '
               'fill="url(#t)" stroke="#8c2350" stroke-width="4" stroke-linejoin="round"/>'
               '<line x1="-28" y1="-26" x2="-28" y2="26" stroke="#ffe0ee" stroke-width="3" stroke-dasharray="6 5"/>'
               '<path d="M14,-20 L20,-6 L35,-6 L23,3 L28,18 L14,9 L0,18 L5,3 L-7,-6 L8,-6Z" fill="#ffd23a" '
               'stroke="#a8620b" stroke-width="3" stroke-linejoin="round"/>'
               '<rect x="-52" y="-25" width="104" height="9" rx="4" fill="#fff" opacity="0.3"/></g>')
KEY_DEFS = ('<linearGradient id="k" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#9ff2e0"/>'
            '<stop offset="1" stop-color="#2a9c8a"/></linearGradient>'
            '<linearGradient id="kg" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#ffe27a"/>'
            '<stop offset="1" stop-color="#f4a722"/></linearGradient>'
            '<g id="key"><circle cx="-34" cy="-5" r="24" fill="url(#k)" stroke="#145e54" stroke-width="5"/>'
            '<circle cx="-34" cy="-5" r="9" fill="#3a1d5c" opacity="0.55"/>'
            '<path d="M-12,-13 H58 V3 H46 V17 H32 V3 H22 V13 H10 V3 H-12Z" fill="url(#k)" stroke="#145e54" '
            'stroke-width="5" stroke-linejoin="round"/>'
            '<ellipse cx="-40" cy="-16" rx="8" ry="4" transform="rotate(-30 -40 -16)" fill="#fff" opacity="0.45"/></g>'
            '<g id="keyGold"><circle cx="-34" cy="-5" r="24" fill="url(#kg)" stroke="#a8620b" stroke-width="5"/>'
            '<circle cx="-34" cy="-5" r="9" fill="#3a1d5c" opacity="0.5"/>'
            '<path d="M-12,-13 H58 V3 H46 V17 H32 V3 H22 V13 H10 V3 H-12Z" fill="url(#kg)" stroke="#a8620b" '
            'stroke-width="5" stroke-linejoin="round"/>'
            '<ellipse cx="-40" cy="-16" rx="8" ry="4" transform="rotate(-30 -40 -16)" fill="#fff" opacity="0.45"/></g>')


def sparkle(x, y, r):
    pts = []
    for i in range(8):
        import math
        a = math.pi / 4 * i - math.pi / 2
        d = r if i % 2 == 0 else r * 0.28
        pts.append('%.1f,%.1f' % (x + d * math.cos(a), y + d * math.sin(a)))
    return '<polygon points="%s" fill="#fff" opacity="0.95"/>' % ' '.join(pts)


def use(ref, x, y, rot=0, s=1.0):
    return ('<use xlink:href="#%s" href="#%s" transform="translate(%g %g) rotate(%g) scale(%g)" '
            'filter="url(#sh)"/>' % (ref, ref, x, y, rot, s))


def write(name, defs, body, glow=0, sparkles=()):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
             'width="160" height="160" viewBox="0 0 160 160">',
             '<defs>' + SHADOW + GLOW + defs + '</defs>']
    if glow:
        parts.append('<circle cx="80" cy="82" r="%g" fill="url(#glow)"/>' % glow)
    parts += body
    parts += [sparkle(*s) for s in sparkles]
    parts.append('</svg>\n')
    with open(os.path.join(OUT, name + '.svg'), 'w') as f:
        f.write(''.join(parts))


def stack(x, y, n, s=1.0):
    return [use('coinFlat', x, y - 7 * i * s, 0, s) for i in range(n)]


def coins():
    write('pack_coin_1', COIN_DEFS, stack(80, 128, 2, 0.8) + [use('coinUp', 80, 84, 0, 0.95)])
    write('pack_coin_2', COIN_DEFS,
          stack(56, 130, 3, 0.75) + stack(108, 134, 2, 0.75) + [use('coinUp', 74, 78, -8, 0.9),
                                                                use('coinUp', 108, 96, 10, 0.7)],
          glow=62)
    write('pack_coin_3', COIN_DEFS,
          stack(40, 136, 4, 0.65) + stack(120, 136, 4, 0.65) + stack(80, 140, 3, 0.75) +
          [use('coinUp', 52, 82, -14, 0.72), use('coinUp', 110, 80, 12, 0.72),
           use('coinUp', 80, 66, 0, 0.9)],
          glow=72, sparkles=[(132, 34, 10)])
    write('pack_coin_4', COIN_DEFS,
          stack(30, 140, 5, 0.6) + stack(130, 140, 5, 0.6) + stack(62, 144, 4, 0.7) +
          stack(100, 144, 4, 0.7) +
          [use('coinUp', 36, 84, -20, 0.62), use('coinUp', 124, 84, 18, 0.62),
           use('coinUp', 60, 66, -8, 0.76), use('coinUp', 102, 64, 8, 0.76),
           use('coinUp', 80, 48, 0, 0.84)],
          glow=80, sparkles=[(24, 30, 11), (140, 22, 13), (146, 110, 8)])


def tickets():
    write('pack_ticket_1', TICKET_DEFS, [use('ticket', 80, 84, -8, 1.0)])
    write('pack_ticket_2', TICKET_DEFS,
          [use('ticket', 74, 74, -18, 0.92), use('ticket', 86, 96, 8, 0.92)], glow=64)
    write('pack_ticket_3', TICKET_DEFS,
          [use('ticket', 70, 60, -24, 0.84), use('ticket', 82, 82, -4, 0.84),
           use('ticket', 88, 108, 14, 0.84)], glow=74, sparkles=[(136, 30, 10)])
    band = ('<g filter="url(#sh)"><rect x="68" y="30" width="24" height="112" rx="5" '
            'fill="#ffd23a" stroke="#a8620b" stroke-width="3" transform="rotate(8 80 86)"/>'
            '<circle cx="82" cy="86" r="13" fill="#ffe27a" stroke="#a8620b" stroke-width="3"/></g>')
    write('pack_ticket_4', TICKET_DEFS,
          [use('ticket', 76, 52, -26, 0.8), use('ticket', 80, 72, -10, 0.8),
           use('ticket', 82, 94, 4, 0.8), use('ticket', 84, 116, 16, 0.8), band],
          glow=80, sparkles=[(26, 28, 11), (140, 24, 13), (144, 128, 8)])


def keys():
    write('pack_key_1', KEY_DEFS, [use('key', 84, 84, -35, 1.0)])
    write('pack_key_2', KEY_DEFS,
          [use('key', 80, 70, -40, 0.88), use('keyGold', 86, 102, 18, 0.78)], glow=64)
    write('pack_key_3', KEY_DEFS,
          [use('key', 70, 64, -52, 0.8), use('key', 96, 70, -14, 0.8),
           use('keyGold', 84, 110, 16, 0.76)], glow=74, sparkles=[(136, 30, 10)])
    # Four keys hanging from a gold ring, their bows on it.
    def hung(ref, angle, s=0.62):
        return ('<use xlink:href="#%s" href="#%s" transform="translate(80 38) rotate(%g) '
                'scale(%g) translate(%g 5)" filter="url(#sh)"/>' % (ref, ref, angle, s, 34 + 18 / s))
    ring = ('<circle cx="80" cy="38" r="18" fill="none" stroke="#a8620b" stroke-width="8"/>'
            '<circle cx="80" cy="38" r="18" fill="none" stroke="#ffd23a" stroke-width="4"/>'
            '<path d="M67,27 A18,18 0 0 1 88,21" fill="none" stroke="#fff" stroke-width="2" '
            'opacity="0.6"/>')
    write('pack_key_4', KEY_DEFS,
          [hung('key', 128), hung('keyGold', 103), hung('key', 78), hung('keyGold', 53), ring],
          glow=80, sparkles=[(24, 30, 11), (140, 26, 13), (144, 128, 8)])


ITEMS = ['gameItemCoin', 'gameItemChest', 'gameItemDaubSingle', 'gameItemDaubDouble',
         'gameItemBomb', 'gameItemInstant']


def item_symbol(sprite):
    text = open(os.path.join(ART, 'sprites', sprite + '.svg')).read()
    inner = re.sub(r'^.*?<svg[^>]*>', '', text, flags=re.S)
    inner = re.sub(r'</svg>\s*$', '', inner, flags=re.S)
    # The sprite's own ids move out of the way of the pack's.
    ids = re.findall(r'id="([^"]+)"', inner)
    for i in ids:
        inner = inner.replace('id="%s"' % i, 'id="i_%s"' % i)
        inner = inner.replace('url(#%s)' % i, 'url(#i_%s)' % i)
        inner = inner.replace('"#%s"' % i, '"#i_%s"' % i)
    return '<symbol id="item" viewBox="0 0 64 64">' + inner + '</symbol>'


def item_use(x, y, s, rot=0):
    # The symbol spans 64 x 64 from its corner: centre it on (x, y).
    return ('<use xlink:href="#item" href="#item" width="64" height="64" x="-32" y="-32" '
            'transform="translate(%g %g) rotate(%g) scale(%g)"/>' % (x, y, rot, s))


def items():
    for sprite in ITEMS:
        defs = item_symbol(sprite)
        write('pack_%s_1' % sprite, defs, [item_use(80, 82, 1.7)])
        write('pack_%s_2' % sprite, defs,
              [item_use(58, 70, 1.3, -10), item_use(100, 96, 1.45, 8)], glow=64)
        write('pack_%s_3' % sprite, defs,
              [item_use(46, 96, 1.15, -14), item_use(114, 96, 1.15, 14),
               item_use(80, 62, 1.4, 0)], glow=78,
              sparkles=[(26, 30, 10), (138, 26, 12), (142, 130, 8)])


if __name__ == '__main__':
    coins()
    tickets()
    keys()
    items()
