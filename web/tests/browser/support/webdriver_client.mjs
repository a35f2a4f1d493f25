// The few W3C WebDriver commands the tests need, over HTTP: a session, navigation, scripts,
// input actions, an element's files, screenshots and the window's size.
const kElement = 'element-6066-11e4-a52e-4f735466cecf';
const kCommandMs = 180000;

export class WebDriverSession {
  // explain() says what the driver's side knows when a command fails (its processes' output).
  static async start(serverUrl, capabilities, explain = () => '') {
    const response = await fetch(`${serverUrl}/session`, {
      method: 'POST',
      signal: AbortSignal.timeout(kCommandMs),
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ capabilities: { alwaysMatch: capabilities } }),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`no WebDriver session: ${value?.message ?? response.status}`);
    return new WebDriverSession(`${serverUrl}/session/${value.sessionId}`, explain);
  }

  constructor(url, explain) {
    this.url = url;
    this.explain = explain;
  }

  async command(method, path, body) {
    // Longer than the session's own timeouts for scripts and page loads, which answer first.
    const answer = fetch(`${this.url}${path}`, {
      method,
      signal: AbortSignal.timeout(kCommandMs),
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    }).then(async (response) => ({ response, value: (await response.json()).value }));
    const { response, value } = await answer.catch((error) => {
      if (error.name !== 'TimeoutError') throw error;
      throw new Error(`WebDriver ${method} ${path} did not answer within ${kCommandMs / 1000} s`);
    });
    if (!response.ok) {
      const said = this.explain();
      throw new Error(`WebDriver ${method} ${path}: ${value?.error}: ${value?.message}${said && `\nthe driver's processes said:\n${said}`}`);
    }
    return value;
  }

  setTimeouts(timeouts) {
    return this.command('POST', '/timeouts', timeouts);
  }

  get(url) {
    return this.command('POST', '/url', { url });
  }

  refresh() {
    return this.command('POST', '/refresh', {});
  }

  title() {
    return this.command('GET', '/title');
  }

  executeAsync(script, args) {
    return this.command('POST', '/execute/async', { script, args });
  }

  // Input sources, each { type, id, actions }, acted at once.
  perform(sources) {
    return this.command('POST', '/actions', { actions: sources });
  }

  async sendKeysTo(selector, text) {
    const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return this.command('POST', `/element/${element[kElement]}/value`, { text });
  }

  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  windowRect() {
    return this.command('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }

  minimizeWindow() {
    return this.command('POST', '/window/minimize', {});
  }

  quit() {
    return this.command('DELETE', '');
  }
}
