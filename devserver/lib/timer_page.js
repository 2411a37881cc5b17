// The timer display of a hall: open /timer?room=Hall%20A and it shows the speaker's countdown, driven
// by the timer commands sent to that room over the timer server.

export function timerPage({ timerSocket, prefix }) {
  return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Timer</title>
<style>
  body { margin: 0; height: 100vh; display: flex; flex-direction: column; align-items: center; justify-content: center;
         font-family: sans-serif; background: #111; color: #eee; }
  #clock { font-size: 28vw; font-variant-numeric: tabular-nums; }
  #phase, #room { font-size: 4vw; opacity: .8; }
  .questions #clock { color: #ffb300; }
  .over #clock { color: #e53935; }
  .blinking #clock { animation: blink 1s steps(2, start) infinite; }
  @keyframes blink { to { visibility: hidden; } }
</style></head>
<body><div id="room"></div><div id="clock">--:--</div><div id="phase">waiting</div>
<script src="${timerSocket}/socket.io/socket.io.js"></script>
<script>
  const room = new URLSearchParams(location.search).get('room') || 'Unknown Venue';
  document.getElementById('room').textContent = room;
  const state = { phases: [0, 0], phase: 0, remaining: 0, running: false };
  const show = () => {
    const s = Math.max(state.remaining, 0);
    document.getElementById('clock').textContent = String(Math.floor(s / 60)).padStart(2, '0') + ':' + String(s % 60).padStart(2, '0');
    document.getElementById('phase').textContent = state.running ? (state.phase === 0 ? 'presentation' : 'questions') : 'paused';
    document.body.classList.toggle('questions', state.phase === 1);
    document.body.classList.toggle('over', state.phase === 1 && state.remaining <= 0);
  };
  const command = (body) => (Array.isArray(body.payload) ? body.payload[0] : body.payload) || {};
  // A display has no token: the server admits it from this page's origin, in the room it names,
  // to receive only.
  const socket = io(${JSON.stringify(timerSocket)}, { transports: ['websocket'], auth: { room } });
  socket.on('${prefix}:update', (body) => {
    const c = command(body);
    if (Array.isArray(c.presenter)) {
      state.phases = c.presenter; state.phase = 0; state.remaining = c.presenter[0];
    }
    if (typeof c.running === 'boolean') state.running = c.running;
    show();
  });
  socket.on('${prefix}:blink', (body) => document.body.classList.toggle('blinking', (command(body).blinking || 0) > 0));
  setInterval(() => {
    if (!state.running) return;
    state.remaining -= 1;
    if (state.remaining < 0 && state.phase === 0) { state.phase = 1; state.remaining = state.phases[1]; }
    show();
  }, 1000);
  show();
</script></body></html>`;
}
