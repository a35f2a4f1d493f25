// The browser's floor for the toy's window: the icon shows the same window, canvas and button and
// starts the same three timers; the first picture at the first 300 ms tick, as the title loop's,
// and from then on every 150 ms a 50x40 picture stretched over the 250x200 stage. It tells the
// benchmark what it drew: window.benchFirstDraw (the first drawing's time on the page's clock) and
// window.benchDraws.
const picture = document.createElement('canvas');
picture.width = 50;
picture.height = 40;
const pictureContext = picture.getContext('2d');
const pixels = pictureContext.createImageData(50, 40);
for (let y = 0; y < 40; ++y) {
  for (let x = 0; x < 50; ++x) pixels.data.set([x * 5, y * 6, (x + y) * 3, 255], (y * 50 + x) * 4);
}
pictureContext.putImageData(pixels, 0, 0);
const stage = document.getElementById('cg').getContext('2d');
stage.imageSmoothingEnabled = false;
window.benchDraws = 0;
const draw = () => {
  stage.drawImage(picture, 0, 0, 250, 200);
  window.benchFirstDraw ??= performance.now();
  ++window.benchDraws;
};
document.getElementById('icon').addEventListener('click', () => {
  const form = document.getElementById('form1');
  if (!form.hidden) return;
  form.hidden = false;
  document.getElementById('BitBtn1').focus();
  let drawing = false;
  setInterval(() => {
    if (drawing) return;
    drawing = true;
    draw();
    setInterval(draw, 150);
  }, 300);
  setInterval(() => {}, 5);
});
