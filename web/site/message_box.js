// The program's modal message boxes: the caption (the application's title), the text (a carriage
// return breaks the line), the stop icon on an error report, and one "OK" button, which Enter and
// Escape press as well; the box's close button closes it too.
import { titleBar } from './title_bar.js';

let boxes = 0;
// The open boxes, the last one on top: it holds the focus until it is closed.
const open = [];

// A focus that leaves the box on top comes back to its OK.
function holdFocus() {
  const top = open.at(-1);
  if (top && !top.box.contains(document.activeElement)) top.ok.focus();
}
document.addEventListener('focusin', holdFocus);
document.addEventListener('focusout', (event) => {
  if (!event.relatedTarget) setTimeout(holdFocus);
});

function stopIcon() {
  const icon = document.createElement('img');
  icon.className = 'stop-icon';
  icon.src = 'icons/stop.svg';
  icon.width = 32;
  icon.height = 32;
  icon.alt = '';
  return icon;
}

// Shows the box; the promise settles once the user has closed it.
export function showBox(caption, text, withStopIcon) {
  return new Promise((resolve) => {
    const id = `message-text-${++boxes}`;
    const layer = document.createElement('div');
    layer.className = 'box-layer';
    const box = document.createElement('div');
    box.className = 'frame message-box';
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-modal', 'true');
    box.setAttribute('aria-label', caption);
    box.setAttribute('aria-describedby', id);

    let closed = false;
    const close = () => {
      if (closed) return;
      closed = true;
      open.splice(open.indexOf(entry), 1);
      layer.remove();
      open.at(-1)?.ok.focus();
      resolve();
    };

    const body = document.createElement('div');
    body.className = 'body';
    if (withStopIcon) body.append(stopIcon());
    const message = document.createElement('p');
    message.className = 'message-text';
    message.id = id;
    message.textContent = text.replace(/\r/g, '\n');
    body.append(message);

    const buttons = document.createElement('div');
    buttons.className = 'buttons';
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.textContent = 'OK';
    ok.addEventListener('click', close);
    buttons.append(ok);

    box.append(titleBar(caption, close), body, buttons);
    box.addEventListener('keydown', (event) => {
      if (event.repeat && ['Enter', ' ', 'Escape'].includes(event.key)) event.preventDefault();
      else if (event.key === 'Enter' || event.key === 'Escape') {
        event.preventDefault();
        close();
      } else if (event.key === 'Tab') {
        event.preventDefault();
      }
    });
    // A press in the box or beside it leaves the focus where it is.
    layer.addEventListener('mousedown', (event) => {
      if (event.target !== ok) event.preventDefault();
    });
    layer.append(box);
    document.body.append(layer);
    const entry = { box, ok };
    open.push(entry);
    ok.focus();
  });
}
