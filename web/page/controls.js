// The player's hands on the machine: the stage's buttons, the touch bar's,
// the bar of page buttons and the keys, each bound to the action the page
// gives it. What an action does is the page's (main.js); this only says
// which press asks for it.
//   bindButtons(buttons, touch, { start, end, touchEnd, homepage })
//   bindBar({ id: action, ... })
//   bindKeys({ pause, faster, slower, mute, lamp, gentle, days, help, reach, jackpot })
//   endConfirm(el, end, ms): { touchEnd(), disarm() }
export function bindButtons(buttons, touch, { start, end, touchEnd, homepage }) {
  buttons.Start.addEventListener("click", start);
  buttons.End.addEventListener("click", end);
  buttons.Command1.addEventListener("click", homepage);
  touch.Start.addEventListener("click", start);
  touch.End.addEventListener("click", touchEnd);
  touch.Command1.addEventListener("click", homepage);
}

export function bindBar(actions) {
  for (const [id, action] of Object.entries(actions)) document.getElementById(id).addEventListener("click", action);
}

export function bindKeys(a) {
  document.addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    // As on the desktop, Space and Enter press the focused button or link.
    const t = e.target;
    if ((e.key === " " || e.key === "Enter") && t instanceof Element && t.closest("button, a, input, select, textarea"))
      return;
    let done = true;
    switch (e.key) {
      case " ": a.pause(); break;
      case "+": case "=": a.faster(); break;
      case "-": a.slower(); break;
      case "m": case "M": a.mute(); break;
      case "d": case "D": a.lamp(); break;
      case "g": case "G": a.gentle(); break;
      case "p": case "P": a.days(); break;
      case "F1": a.help(); break;
      case "r": case "R": a.reach(); break;
      case "j": case "J": a.jackpot(); break;
      default: done = false;
    }
    if (done) e.preventDefault();
  });
}

// On touch, End asks again before it ends: a stray tap near Start must not
// end the machine.
export function endConfirm(el, end, ms) {
  let armed = 0;
  function disarm() {
    clearTimeout(armed);
    armed = 0;
    el.classList.remove("confirm");
  }
  function touchEnd() {
    if (armed) {
      disarm();
      end();
      return;
    }
    el.classList.add("confirm");
    armed = setTimeout(disarm, ms);
  }
  return { touchEnd, disarm };
}
