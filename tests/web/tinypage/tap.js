// A canvas with one button in the middle: a touch on it asks the server for
// /healthz and writes the answer on the button.
const canvas = document.getElementById('screen');
const ctx = canvas.getContext('2d');
const button = {w: 200, h: 80};
window.__taps = [];

function layout() {
  canvas.width = innerWidth * devicePixelRatio;
  canvas.height = innerHeight * devicePixelRatio;
  button.x = (innerWidth - button.w) / 2;
  button.y = (innerHeight - button.h) / 2;
}

function draw(label) {
  ctx.setTransform(devicePixelRatio, 0, 0, devicePixelRatio, 0, 0);
  ctx.fillStyle = '#3a1d5c';
  ctx.fillRect(0, 0, innerWidth, innerHeight);
  ctx.fillStyle = '#ffe27a';
  ctx.fillRect(button.x, button.y, button.w, button.h);
  ctx.fillStyle = '#3a1d5c';
  ctx.font = '24px sans-serif';
  ctx.textAlign = 'center';
  ctx.fillText(label, innerWidth / 2, innerHeight / 2 + 8);
}

canvas.addEventListener('pointerup', async (e) => {
  const inside = e.clientX >= button.x && e.clientX <= button.x + button.w &&
                 e.clientY >= button.y && e.clientY <= button.y + button.h;
  const tap = {pointerType: e.pointerType, x: e.clientX, y: e.clientY, inside};
  if (inside) {
    const answer = await fetch('/healthz');
    tap.text = await answer.text();
    draw('server: ' + tap.text.trim());
  }
  window.__taps.push(tap);
});

layout();
requestAnimationFrame(() => draw('tap me'));
