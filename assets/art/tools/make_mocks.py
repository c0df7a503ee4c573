"""Screen mocks at 1136 x 640 built from the shipped pictures, written to
docs/art/ as SVG (relative links into assets/art) and rendered to PNG."""
import os, sys, shutil, subprocess, tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', '..'))
OUTD = os.path.join(ROOT, 'docs', 'art')
T = 'font-family="DejaVu Sans" font-weight="bold"'


def img(path, x, y, w, h, extra=''):
    return f'<image x="{x}" y="{y}" width="{w}" height="{h}" xlink:href="@{path}" {extra}/>'


def label(x, y, s, size=20, fill='#fff', anchor='middle'):
    return f'<text x="{x}" y="{y}" text-anchor="{anchor}" {T} font-size="{size}" fill="{fill}" stroke="#3a1d5c" stroke-width="4" paint-order="stroke">{s}</text>'


def build(name, parts):
    body = ''.join(parts)
    head = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="1136" height="640" viewBox="0 0 1136 640">'
    os.makedirs(OUTD, exist_ok=True)
    with open(os.path.join(OUTD, f'{name}.svg'), 'w') as f:
        f.write(head + body.replace('@', '../../assets/art/') + '</svg>\n')
    tmp = tempfile.mkdtemp()
    import re
    def repl(m):
        p = m.group(1)
        flat = p.replace('/', '__')
        shutil.copy(os.path.join(ROOT, 'assets', 'art', p), os.path.join(tmp, flat))
        return f'xlink:href="{flat}"'
    flat_body = re.sub(r'xlink:href="@([^"]+)"', repl, body)
    with open(os.path.join(tmp, 'm.svg'), 'w') as f:
        f.write(head + flat_body + '</svg>')
    subprocess.run(['rsvg-convert', os.path.join(tmp, 'm.svg'), '-o', os.path.join(OUTD, f'{name}.png')], check=True)
    shutil.rmtree(tmp)


def topbar():
    return img('round/topbar_bg.svg', 0, 0, 1136, 84)


def lobby_mock():
    p = [img('lobby/background.svg', 0, 0, 1136, 640), topbar()]
    # carousel card
    p += [img('rooms/thumbnail_0.svg', 368, 122, 400, 270), img('lobby/room_frame.svg', 348, 102, 440, 372),
          img('lobby/collection_plate.svg', 618, 110, 150, 52), label(716, 144, '5/16', 20),
          img('lobby/btn_collection.svg', 362, 330, 72, 72), label(568, 430, 'Summer Paradise', 28)]
    # neighbours peeking (locked one at right)
    p += [img('lobby/arrow_left.svg', 250, 230, 84, 110), img('lobby/arrow_right.svg', 802, 230, 84, 110)]
    p += [img('lobby/payout_panel.svg', 308, 478, 520, 64), label(440, 518, '12', 20), label(608, 518, '1,500', 20), label(772, 518, '3', 20)]
    # side buttons
    p += [img('lobby/btn_tournament.svg', 40, 100, 180, 170), img('lobby/btn_promo_bundle.svg', 70, 290, 120, 140), label(136, 424, '23:59:59', 15),
          img('lobby/btn_wheel.svg', 960, 100, 120, 140), label(968 + 52, 250 - 26, '05:12:40', 15),
          img('lobby/btn_promo_combo.svg', 960, 262, 120, 140), label(1028, 396, '11:02:03', 15),
          img('lobby/btn_video.svg', 970, 412, 104, 110)]
    # bottom bar
    p += [img('lobby/bottom_bar.svg', 0, 544, 1136, 96)]
    for i, n in enumerate(('btn_shop', 'btn_friends', 'btn_invite', 'btn_inbox', 'btn_profile', 'btn_settings')):
        x = 250 + i * 110
        p.append(img(f'lobby/{n}.svg', x, 538, 88, 95))
    p += [img('lobby/badge.svg', 250 + 3 * 110 + 62, 530, 36, 36), label(250 + 3 * 110 + 80, 555, '3', 16)]
    build('lobby_mock', p)


def lobby_locked_mock():
    p = [img('lobby/background.svg', 0, 0, 1136, 640), topbar(),
         img('rooms/thumbnail_9.svg', 368, 122, 400, 270), img('rooms/lock_overlay.svg', 368, 122, 400, 270),
         img('lobby/room_frame.svg', 348, 102, 440, 372), label(568, 340, 'Unlock at Lv 18', 22),
         img('lobby/collection_plate.svg', 618, 110, 150, 52), label(716, 144, '0/16', 20), label(568, 430, 'Christmas', 28),
         img('lobby/arrow_left.svg', 250, 230, 84, 110), img('lobby/arrow_right.svg', 802, 230, 84, 110)]
    build('lobby_locked_mock', p)


def cardselect_mock():
    p = [img('rooms/background_0.svg', 0, 0, 1136, 640), topbar(), img('cardselect/btn_back.svg', 14, 92, 70, 74),
         img('cardselect/panel_cards.svg', 68, 136, 1000, 440), img('cardselect/title_cards.svg', 288, 112, 560, 100)]
    for i in range(6):
        x = 103 + i * 156
        p.append(img(f'cardselect/card_{i + 1}.svg', x, 250, 150, 190))
        p.append(label(x + 92, 408, str(2 * (i + 1)), 20))
        if i >= 4:
            p.append(img('cardselect/card_lock.svg', x, 250, 150, 190))
    p += [img('cardselect/time_bg.svg', 288, 470, 560, 90), label(590, 526, 'Game starts in 9', 26)]
    build('cardselect_mock', p)


def autodaub_mock():
    p = [img('rooms/background_1.svg', 0, 0, 1136, 640), topbar(), img('cardselect/btn_back.svg', 14, 92, 70, 74),
         img('cardselect/panel_autodaub.svg', 208, 140, 720, 420), img('cardselect/title_autodaub.svg', 288, 116, 560, 100),
         img('cardselect/autodaub_icon.svg', 222, 226, 150, 150), img('cardselect/count_box.svg', 448, 246, 240, 110),
         label(568, 294, '3 / 4', 30, '#3a1d5c'), label(568, 330, 'Cards', 22, '#3a1d5c'),
         img('cardselect/btn_minus.svg', 358, 260, 80, 84), img('cardselect/btn_plus.svg', 700, 260, 80, 84),
         label(568, 380, 'Max : 3 / 4', 20), img('cardselect/price_plate_coin.svg', 488, 392, 160, 44), label(578, 422, '1,200', 20),
         img('cardselect/btn_skip.svg', 280, 448, 280, 96), img('cardselect/btn_play.svg', 576, 448, 280, 96)]
    build('cardselect_autodaub_mock', p)


def login_mock():
    p = [img('login/background.svg', 0, 0, 1136, 640), img('login/logo.svg', 268, 60, 600, 280),
         img('login/btn_facebook.svg', 218, 400, 340, 96), img('login/btn_guest.svg', 578, 400, 340, 96),
         img('login/loading_frame.svg', 298, 540, 540, 52),
         '<svg x="312" y="552" width="330" height="24" viewBox="0 0 330 24" preserveAspectRatio="xMinYMin slice">' + img('login/loading_fill.svg', 0, 0, 512, 24) + '</svg>',
         label(568, 530, 'Loading game data...', 18)]
    build('login_mock', p)


def reward_mock():
    p = [img('rooms/background_2.svg', 0, 0, 1136, 640), '<rect width="1136" height="640" fill="#1e0e36" opacity="0.6"/>',
         img('reward/panel.svg', 168, 50, 800, 560), img('reward/title_plate.svg', 338, 56, 460, 86), label(568, 106, 'Mountain', 28),
         img('reward/totals_bar.svg', 208, 150, 720, 70), label(300, 194, '240', 20), label(478, 194, '12', 20), label(656, 194, '3,500', 20), label(834, 194, '2', 20),
         img('reward/chest_glow.svg', 358, 190, 420, 420), img('reward/chest_open.svg', 438, 230, 260, 300), img('reward/chest_count_plate.svg', 640, 440, 120, 50), label(700, 474, 'x2', 22),
         img('reward/reward_coin.svg', 700, 250, 96, 96), img('reward/own_key_plate.svg', 230, 500, 200, 56), label(350, 536, '14', 20),
         img('reward/btn_continue.svg', 660, 500, 300, 96)]
    build('reward_mock', p)


def reward_collection_mock():
    p = [img('rooms/background_3.svg', 0, 0, 1136, 640), '<rect width="1136" height="640" fill="#1e0e36" opacity="0.6"/>',
         img('reward/panel.svg', 168, 50, 800, 560), img('reward/title_plate.svg', 338, 56, 460, 86), label(568, 106, 'Mars', 28),
         img('reward/collection_board.svg', 560, 150, 380, 420)]
    for i in range(16):
        r, c = divmod(i, 4)
        kind = 'item' if i % 3 != 1 else 'shadow'
        p.append(img(f'collections/{kind}_{48 + i}.svg', 560 + 34 + c * 80 + 4, 150 + 82 + r * 80 + 4, 64, 64))
    p += [img('reward/chest_open.svg', 250, 230, 260, 300), img('reward/sparkle_trail.svg', 330, 250, 260, 90), img('reward/piece_halo.svg', 520, 220, 150, 150), img('collections/item_53.svg', 555, 255, 80, 80)]
    build('reward_collection_mock', p)


def collection_mock():
    p = [img('lobby/background.svg', 0, 0, 1136, 640), topbar(), '<rect width="1136" height="640" fill="#1e0e36" opacity="0.55"/>',
         img('collections/popup_panel.svg', 178, 90, 780, 500), img('collections/title_ribbon.svg', 318, 70, 500, 96), label(568, 124, 'Christmas', 28),
         img('collections/count_plate.svg', 760, 132, 170, 56), label(860, 168, '11/16', 20), img('collections/btn_close.svg', 916, 86, 72, 76),
         img('lobby/arrow_left.svg', 120, 250, 84, 110), img('lobby/arrow_right.svg', 932, 250, 84, 110),
         img('collections/btn_play.svg', 694, 480, 260, 90), label(480, 462, 'Complete the set for more daily tickets', 18)]
    for i in range(16):
        r, c = divmod(i, 8)
        x, y = 178 + 48 + c * 86 + 4, 90 + 122 + r * 96 + 8
        kind = 'shadow' if i in (2, 5, 9, 12, 15) else 'item'
        p.append(img(f'collections/{kind}_{144 + i}.svg', x, y, 72, 72))
    build('collection_mock', p)


def levelup_mock():
    p = [img('rooms/background_5.svg', 0, 0, 1136, 640), '<rect width="1136" height="640" fill="#1e0e36" opacity="0.6"/>',
         img('level/burst.svg', 268, 0, 600, 600), img('level/star.svg', 408, 118, 320, 310),
         img('level/digit_1.svg', 490, 224, 80, 110), img('level/digit_2.svg', 566, 224, 80, 110),
         img('level/ribbon_levelup.svg', 268, 60, 600, 120), img('level/btn_continue.svg', 418, 480, 300, 96)]
    build('levelup_mock', p)


def unlock_mock():
    p = [img('rooms/background_5.svg', 0, 0, 1136, 640), '<rect width="1136" height="640" fill="#1e0e36" opacity="0.6"/>',
         img('level/confetti.svg', 168, 70, 800, 500), img('level/burst.svg', 268, 40, 600, 600),
         img('rooms/thumbnail_6.svg', 368, 160, 400, 270), img('level/unlock_frame.svg', 338, 130, 460, 330),
         img('level/unlock_padlock.svg', 292, 350, 120, 130), img('level/ribbon_unlock.svg', 248, 50, 640, 120),
         label(568, 500, 'Halloween', 30), img('level/btn_play.svg', 418, 520, 300, 96), img('level/btn_close.svg', 880, 170, 72, 76)]
    build('unlock_mock', p)


def wheel_mock(sup=False):
    sfx = '_super' if sup else ''
    p = [img('lobby/background.svg', 0, 0, 1136, 640), topbar(), '<rect width="1136" height="640" fill="#1e0e36" opacity="0.55"/>',
         img('wheel/stand.svg', 358, 480, 420, 160), img(f'wheel/frame{sfx}.svg', 323, 80, 490, 490),
         f'<g transform="rotate(0 568 325)">' + img(f'wheel/board{sfx}.svg', 356, 113, 424, 424)]
    vals = ['500', '5', '1', '2', '1,000', '10', '3', '250'] if not sup else ['5000', '50', '10', '20', '10000', '100', '30', '2500']
    icons = ['coin', 'ticket', 'key', 'power', 'coin', 'ticket', 'key', 'coin']
    import math
    for n in range(8):
        a = math.radians(n * 45 - 90)
        x, y = 568 + 140 * math.cos(a), 325 + 140 * math.sin(a)
        p.append(f'<g transform="rotate({n * 45} {x:.0f} {y:.0f})">' + img(f'wheel/icon_{icons[n]}.svg', x - 22, y - 34, 44, 44) + label(x, y + 26, vals[n], 18) + '</g>')
    p.append('</g>')
    p += [img(f'wheel/btn_spin{sfx}.svg', 508, 265, 120, 120), img('wheel/pointer.svg', 533, 58, 70, 91),
          img(f'wheel/title_{"super" if sup else "daily"}.svg', 328, 4, 480, 94), img('wheel/btn_close.svg', 880, 90, 72, 76)]
    if sup:
        p += [img('wheel/badge_x10.svg', 780, 150, 110, 110), img('wheel/btn_super_buy.svg', 820, 500, 300, 94), label(990, 556, '$0.99', 26)]
    build('wheel_super_mock' if sup else 'wheel_mock', p)


def wheel_super_mock():
    wheel_mock(True)


def calendar_mock():
    p = [img('lobby/background.svg', 0, 0, 1136, 640), topbar(), '<rect width="1136" height="640" fill="#0e0620" opacity="0.72"/>',
         img('calendar/panel.svg', 88, 50, 960, 560), img('calendar/title.svg', 268, 30, 600, 110)]
    for i in range(7):
        x, y = 88 + 44 + i * 126, 50 + 134
        tile = 'tile_today' if i == 3 else ('tile_day7' if i == 6 else 'tile_normal')
        p.append(img(f'calendar/{tile}.svg', x, y, 120, 160))
        p.append(label(x + 60, y + 29, f'Day {i + 1}', 17))
        p.append(img(f'calendar/day_prize_{i + 1}.svg', x + 12, y + 44, 96, 100))
        if i == 3:
            p.append(label(x + 60, y + 136, '1', 22))  # the day's amount, written by the game
        if i < 3:
            p.append(img('calendar/tile_collected.svg', x, y, 120, 160))
    bx, by = 568 - 270 + 0, 50 + 440
    p += [img('calendar/month_frame.svg', bx, by, 540, 48),
          '<svg x="%d" y="%d" width="%d" height="22" viewBox="0 0 %d 22" preserveAspectRatio="xMinYMin slice">' % (bx + 17, by + 12, 506 * 10 // 30, 506 * 10 // 30) + img('calendar/month_fill.svg', 0, 0, 506, 22) + '</svg>',
          img('calendar/month_head.svg', bx + 17 + 506 * 10 // 30 - 22, by - 28, 44, 60)]
    for day in (8, 15, 22, 30):
        cx = bx + 17 + 506 * day / 30
        state = 'open' if day == 8 else 'closed'
        p.append(img(f'calendar/chest_day{day}_{state}.svg', cx - 40, by - (76 if state == 'closed' else 96), 80, 80 if state == 'closed' else 96))
        p.append(img(f'calendar/day_plate_{day}.svg', cx - 22, by + 44, 44, 27))
    p += [img('calendar/btn_collect.svg', 418, 558, 300, 96)]
    build('calendar_mock', p)


def calendar_chest_mock():
    p = [img('lobby/background.svg', 0, 0, 1136, 640), '<rect width="1136" height="640" fill="#0e0620" opacity="0.72"/>',
         img('calendar/chest_popup_panel.svg', 208, 80, 720, 460), img('calendar/chest_popup_title.svg', 268, 50, 600, 110)]
    for i, sp in enumerate(('dailyBonusCoin', 'dailyBonusTicket', 'dailyBonusPower')):
        x = 208 + 80 + i * 200
        p += [img('calendar/gift_slot.svg', x, 190, 190, 210), img(f'sprites/{sp}.svg', x + 31, 216, 128, 128), label(x + 95, 388, ['5,000', '20', '3'][i], 22)]
    p += [img('calendar/btn_collect.svg', 418, 450, 300, 96)]
    build('calendar_chest_mock', p)


def settings_mock():
    p = [img('lobby/background.svg', 0, 0, 1136, 640), topbar(), '<rect width="1136" height="640" fill="#0e0620" opacity="0.6"/>',
         img('settings/panel.svg', 238, 60, 660, 570), img('settings/title.svg', 308, 36, 520, 100), img('settings/btn_close.svg', 850, 62, 72, 76)]
    rows = [('icon_music', 'Music', 'switch_on', 1), ('icon_sound', 'Sound effects', 'switch_off', 0), ('icon_cards', '6-card layout', 'switch_on', 1)]
    for i, (ic, t, sw, on) in enumerate(rows):
        y = 140 + i * 70
        p += [img('settings/row.svg', 278, y, 580, 70), img(f'settings/{ic}.svg', 292, y + 5, 56, 59), label(366, y + 43, t, 22, anchor='start'),
              img(f'settings/{sw}.svg', 740, y + 9, 104, 52), img('settings/knob.svg', 768 + (18.5 if on else -18.5), y + 11, 48, 48), img('settings/knob_cap.svg', 768 + (18.5 if on else -18.5), y + 11, 48, 48)]
    y = 140 + 3 * 70
    p += [img('settings/row.svg', 278, y, 580, 70), img('settings/icon_voice.svg', 292, y + 5, 56, 59)]
    for k, (v, on) in enumerate((('both', 1), ('male', 0), ('female', 0), ('mute', 0))):
        x = 380 + k * 118
        p += [img(f'settings/radio_{"on" if on else "off"}.svg', x, y + 11, 48, 48), img(f'settings/icon_voice_{v}.svg', x + 48, y + 8, 52, 55)]
    p += [img('settings/btn_facebook_connect.svg', 268, 440, 300, 84), img('settings/btn_like.svg', 568, 440, 300, 84),
          img('settings/btn_support.svg', 268, 520, 300, 84), img('settings/btn_delete_account.svg', 548, 520, 340, 84), label(568, 614, 'Support ID : 48213', 16)]
    build('settings_mock', p)


def system_popups_mock():
    p = [img('lobby/background.svg', 0, 0, 1136, 640), '<rect width="1136" height="640" fill="#0e0620" opacity="0.6"/>']
    for i, pic in enumerate(('pic_quit', 'pic_update', 'pic_connection', 'pic_rate', 'pic_like', 'pic_leave')):
        x, y = 40 + (i % 3) * 360, 30 + (i // 3) * 300
        p += [img('round/popup_frame.svg', x, y, 340, 234), img(f'settings/{pic}.svg', x + 110, y + 30, 120, 120)]
        if pic == 'pic_rate':
            p += [img(f'settings/star_{"on" if k < 4 else "off"}.svg', x + 70 + k * 40, y + 160, 40, 40) for k in range(5)]
    p += [img('settings/pic_halloween.svg', 760, 560, 120, 68), img('sprites/shopTabOn.svg', 900, 580, 100, 36), img('sprites/shopTabOff.svg', 1000, 580, 100, 36)]
    build('system_popups_mock', p)


def dailybonus_mock():
    p = [img('lobby/background.svg', 0, 0, 1136, 640), topbar(), '<rect width="1136" height="640" fill="#0e0620" opacity="0.6"/>',
         img('lobby/daily_bonus_panel.svg', 218, 70, 700, 500), img('lobby/daily_bonus_title.svg', 288, 50, 560, 110),
         label(790, 70 + 220 + 37, 'x 7', 24), label(790, 70 + 290 + 37, 'x 6', 24), label(620, 70 + 410, 'x 13', 26), img('lobby/btn_collect.svg', 418, 520, 300, 96)]
    build('dailybonus_mock', p)


if __name__ == '__main__':
    which = sys.argv[1:] or ['lobby', 'lobby_locked', 'cardselect', 'autodaub', 'login', 'reward', 'reward_collection', 'collection', 'levelup', 'unlock', 'wheel', 'wheel_super', 'calendar', 'calendar_chest', 'settings', 'system_popups', 'dailybonus']
    for w in which:
        globals()[w + '_mock']()
