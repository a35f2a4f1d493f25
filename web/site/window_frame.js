// The program's window as the page draws it, built from the window's table (form.json) as the
// desktop's window is: a fixed dialog frame with the caption and the close button alone in its
// title bar, movable by the title bar; its client holds the stage and the button, which keeps the
// keyboard focus.
import { element, titleBar } from './title_bar.js';

// Where the table places the window on the desktop, when it fits there; else in the middle.
function place(form, desktop, { left, top }) {
  const width = form.offsetWidth;
  const height = form.offsetHeight;
  const fits = desktop.clientWidth >= left + width && desktop.clientHeight >= top + height;
  form.style.left = `${fits ? left : Math.max(0, Math.floor((desktop.clientWidth - width) / 2))}px`;
  form.style.top = `${fits ? top : Math.max(0, Math.floor((desktop.clientHeight - height) / 2))}px`;
}

function setGeometry(component, { left, top, width, height }) {
  Object.assign(component.style, { left: `${left}px`, top: `${top}px`, width: `${width}px`, height: `${height}px` });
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
export function makeWindow(desktop, table, on) {
  const { caption, buttonCaption, stageName: unnamed, stage, button: buttonRect, buttonFont } = table;
  const form = element('div', { id: 'form1', className: 'frame', hidden: true }, { role: 'dialog', 'aria-label': caption });
  const bar = titleBar(caption, on.close);
  movable(form, bar, desktop);

  const client = element('div', { className: 'client' });
  Object.assign(client.style, { width: `${table.client.width}px`, height: `${table.client.height}px` });
  const cg = element('canvas', { id: 'cg', width: stage.width, height: stage.height }, { role: 'img', 'aria-label': unnamed });
  setGeometry(cg, stage);
  const spoken = element('span', { className: 'visually-hidden' }, { 'aria-live': 'polite' });
  const button = element('button', { id: 'BitBtn1', type: 'button', textContent: buttonCaption });
  setGeometry(button, buttonRect);
  Object.assign(button.style, {
    fontSize: `${buttonFont.pixelSize}px`,
    fontWeight: buttonFont.bold ? 'bold' : 'normal',
    fontStyle: buttonFont.italic ? 'italic' : 'normal',
  });
  client.append(cg, spoken, button);
  form.append(bar, client);
  desktop.append(form);

  const context = cg.getContext('2d');
  const image = context.createImageData(stage.width, stage.height);
  let stageName = unnamed;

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
      place(form, desktop, table);
      button.focus();
    },
    // The stage's RGBA bytes from `at` of the module's heap.
    draw(heap, at) {
      image.data.set(heap.subarray(at, at + image.data.length));
      context.putImageData(image, 0, 0);
    },
    // The stage is named after the caption it shows; a caption that appears or changes is
    // announced once.
    nameStage(caption) {
      const name = caption || unnamed;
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
