#!/bin/sh
# Registers "quillmoor --remind" to run at every desktop log-in (an XDG
# autostart entry) and, where systemd runs a user session, every 15 minutes
# (a user timer). Either shows the game's reminders that have come due.
set -eu
game="$(cd "$(dirname "$0")/.." && pwd)/${QUILL_BUILD_DIR:-build}/bin/quillmoor"
config="${XDG_CONFIG_HOME:-$HOME/.config}"

mkdir -p "$config/autostart"
cat > "$config/autostart/quillmoor-remind.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Quillmoor reminders
Exec="$game" --remind
NoDisplay=true
X-GNOME-Autostart-enabled=true
ENTRY
echo "autostart entry: $config/autostart/quillmoor-remind.desktop"

if command -v systemctl >/dev/null 2>&1 && systemctl --user show-environment >/dev/null 2>&1; then
    mkdir -p "$config/systemd/user"
    cat > "$config/systemd/user/quillmoor-remind.service" <<UNIT
[Unit]
Description=Quillmoor reminders that have come due

[Service]
Type=oneshot
ExecStart="$game" --remind
UNIT
    cat > "$config/systemd/user/quillmoor-remind.timer" <<UNIT
[Unit]
Description=Quillmoor reminders every 15 minutes

[Timer]
OnCalendar=*:0/15
Persistent=true

[Install]
WantedBy=timers.target
UNIT
    systemctl --user daemon-reload
    systemctl --user enable --now quillmoor-remind.timer
    echo "user timer: quillmoor-remind.timer"
fi
