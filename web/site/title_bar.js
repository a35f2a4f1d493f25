// What the page's windows and message boxes are built of: elements, and the title bar with its
// caption and its close button, which takes no focus.
export function element(tag, properties = {}, attributes = {}) {
  const made = Object.assign(document.createElement(tag), properties);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  return made;
}

export function titleBar(caption, close) {
  const bar = element('div', { className: 'title-bar' });
  const button = element('button', { type: 'button', className: 'close', textContent: '×', tabIndex: -1 }, { 'aria-label': '閉じる' });
  button.addEventListener('click', close);
  bar.append(element('span', { className: 'caption', textContent: caption }), button);
  return bar;
}
