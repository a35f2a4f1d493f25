// The program's window as the page draws it: a fixed dialog frame with the caption and the close
// button alone in its title bar, movable by the title bar; its client holds the stage and the
// button "なんでもまほう！", which keeps the keyboard focus.
import { element, titleBar } from './title_bar.js';

const CAPTION = 'ヌカペム ver1.0 ﾎﾛﾀ･ｻﾞﾝﾊﾟ';
const BUTTON = 'なんでもまほう！';
const STAGE_NAME = 'ステージ';
// Where the window opens on the desktop, when it fits there.
const LEFT = 277;
const TOP = 128;

function place(form, desktop) {
  const width = form.offsetWidth;
  const height = form.offsetHeight;
  const fits = desktop.clientWidth >= LEFT + width && desktop.clientHeight >= TOP + height;
  form.style.left = `${fits ? LEFT : Math.max(0, Math.floor((desktop.clientWidth - width) / 2))}px`;
  form.style.top = `${fits ? TOP : Math.max(0, Math.floor((desktop.clientHeight - height) / 2))}px`;
}

// Drags the window by its title bar, keeping some of the bar on the desktop.
function movable(form, bar, desktop) {
  bar.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || event.target.closest('button')) return;
    event.preventDefault();
    bar.setPointerCapture(event.pointerId);
    const startX = event.clientX - form.offsetLeft;
    const startY = event.clientY - form.offsetTop;
    const move = (moved) => {
      const x = Math.min(Math.max(moved.clientX - startX, 40 - form.offsetWidth), desktop.clientWidth - 40);
      const y = Math.min(Math.max(moved.clientY - startY, 0), desktop.clientHeight - bar.offsetHeight);
      form.style.left = `${x}px`;
      form.style.top = `${y}px`;
    };
    const stop = () => {
      bar.removeEventListener('pointermove', move);
      bar.removeEventListener('pointerup', stop);
      bar.removeEventListener('pointercancel', stop);
    };
    bar.addEventListener('pointermove', move);
    bar.addEventListener('pointerup', stop);
    bar.addEventListener('pointercancel', stop);
  });
}

// A key held down presses once, as the desktop's button ignores the keyboard's auto-repeat.
function ignoreRepeat(event) {
  if (event.repeat && (event.key === 'Enter' || event.key === ' ')) event.preventDefault();
}

// Builds the window, not yet shown. `on` has press, stageClick and close.
export function makeWindow(desktop, on) {
  const form = element('div', { id: 'form1', className: 'frame', hidden: true }, { role: 'dialog', 'aria-label': CAPTION });
  const bar = titleBar(CAPTION, on.close);
  movable(form, bar, desktop);

  const client = element('div', { className: 'client' });
  const cg = element('canvas', { id: 'cg', width: 250, height: 200 }, { role: 'img', 'aria-label': STAGE_NAME });
  const spoken = element('span', { className: 'visually-hidden' }, { 'aria-live': 'polite' });
  const button = element('button', { id: 'BitBtn1', type: 'button', textContent: BUTTON });
  client.append(cg, spoken, button);
  form.append(bar, client);
  desktop.append(form);

  const context = cg.getContext('2d');
  const image = context.createImageData(250, 200);
  let stageName = STAGE_NAME;

  button.addEventListener('click', on.press);
  button.addEventListener('keydown', ignoreRepeat);
  cg.addEventListener('click', (event) => {
    if (event.button === 0) on.stageClick();
  });
  // Nothing else in the window takes the focus from the button, and a press anywhere in the window,
  // its title bar included, activates it: the button takes the focus.
  form.addEventListener('mousedown', (event) => {
    if (event.target !== button) event.preventDefault();
  });
  form.addEventListener('pointerdown', () => button.focus());
  // The frame looks inactive while the focus is outside the window.
  const lookActive = (focus) => form.classList.toggle('inactive', !form.contains(focus));
  const focusIn = (event) => lookActive(event.target);
  const focusOut = (event) => lookActive(event.relatedTarget);
  document.addEventListener('focusin', focusIn);
  document.addEventListener('focusout', focusOut);

  return {
    show() {
      form.hidden = false;
      place(form, desktop);
      button.focus();
    },
    draw(rgba) {
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
    },
    // The stage is named after the caption it shows; a caption that appears or changes is
    // announced once.
    nameStage(caption) {
      const name = caption || STAGE_NAME;
      if (name === stageName) return;
      stageName = name;
      cg.setAttribute('aria-label', name);
      if (caption) spoken.textContent = caption;
    },
    disable(disabled) {
      form.inert = disabled;
      if (!disabled && !form.hidden) button.focus();
    },
    remove() {
      document.removeEventListener('focusin', focusIn);
      document.removeEventListener('focusout', focusOut);
      form.remove();
    },
  };
}
