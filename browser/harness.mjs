// Builds pages with skelvane-cli and drives them in Debian's chromium
// (playwright-core) or Debian's firefox-esr (puppeteer-core over WebDriver
// BiDi) the way a visitor does: fill the fields, press the form's own
// submit button, then look at what the page shows and at what reached the
// processor. Both libraries share the page calls the tests use (evaluate,
// element handles, keyboard, mouse, screenshots); the rest is here.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));

export const CLI = process.env.SKELVANE_CLI || path.join(here, '..', 'build', 'skelvane-cli');
export const TEMPLATE = process.env.SKELVANE_TEMPLATE || path.join(here, '..', 'data', 'skmodel.txt');
export const PROCESSOR = 'https://www.skelvane.com/cgi-bin/process.cgi';
export const ACCOUNT = '12864';
const SHOTS = process.env.SKELVANE_SHOTS || '';
const AXE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Firefox's own background traffic, off on top of what puppeteer turns off:
// the machine has no network, and nothing may leave it.
const FIREFOX_PREFS = {
  'network.connectivity-service.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.dns.disablePrefetch': true,
  'network.prefetch-next': false,
  'browser.region.network.url': '',
  'browser.topsites.contile.enabled': false,
  'extensions.blocklist.enabled': false,
  'app.normandy.enabled': false,
  'toolkit.telemetry.enabled': false,
  'datareporting.usage.uploadEnabled': false,
  // A form with a target of its own posts from a window it opens, which
  // the page's request interception would miss: keep it in the same tab.
  'browser.link.open_newwindow': 1,
  'browser.link.open_newwindow.restriction': 0,
};

// The browser must never fetch anything of its own (no downloads, no
// updates): Debian's builds, headless, with the background services off.
// Firefox gives the focus a page's script asks for only to the tab in
// front, so each visitor at a time gets a Firefox of its own: `visitors`
// of them, as many as the tests run at once.
// `locale`: the language the visitor's browser asks for (its own default
// when null).
export async function launch(engine, { visitors = 1, locale = null } = {}) {
  if (engine === 'firefox') {
    const open = () => puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.SKELVANE_FIREFOX || '/usr/bin/firefox-esr',
      protocol: 'webDriverBiDi',
      headless: true,
      extraPrefsFirefox: locale ? { ...FIREFOX_PREFS, 'intl.accept_languages': locale } : FIREFOX_PREFS,
    });
    const free = await Promise.all(Array.from({ length: visitors }, open));
    const all = [...free];
    const waiting = [];
    const take = () => (free.length ? Promise.resolve(free.pop()) : new Promise((r) => waiting.push(r)));
    const give = (browser) => (waiting.length ? waiting.shift()(browser) : free.push(browser));
    return {
      engine,
      visit: async (file) => {
        const browser = await take();
        try {
          const v = await visitFirefox(browser, file);
          const close = v.close;
          v.close = () => close().finally(() => give(browser));
          return v;
        } catch (e) {
          give(browser);
          throw e;
        }
      },
      close: () => Promise.all(all.map((b) => b.close())),
    };
  }
  const browser = await chromium.launch({
    executablePath: process.env.SKELVANE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-quic',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--headless'],
  });
  return { engine, visit: (file) => visitChromium(browser, file, locale), close: () => browser.close() };
}

export function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'skelvane-e2e-'));
}

let serial = 0;

// Writes the page, runs "skelvane-cli build" on it and returns the path of
// the updated page. rules: null keeps the page's stored rules; args: more
// options of build.
export function build(dir, html, { formNumber, rules = null, select = null, from = null, args: more = [] }) {
  const n = ++serial;
  const source = from ?? path.join(dir, `page-${n}.html`);
  if (from === null) fs.writeFileSync(source, html, 'latin1');
  const out = path.join(dir, `built-${n}.html`);
  const args = ['build', source, '--account', ACCOUNT, '--form-number', String(formNumber),
    '--template', TEMPLATE, '-o', out];
  if (select !== null) args.push('--select', String(select));
  for (const rule of rules ?? []) args.push('--rule', rule);
  args.push(...(more ?? []));
  execFileSync(CLI, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  return out;
}

// The engine's field names of the page's first form, in page order.
export function fieldNames(file) {
  return execFileSync(CLI, ['fields', file], { encoding: 'latin1' }).split('\n').filter(Boolean);
}

// The same build, for arguments the program must refuse: its exit status
// and what it said.
export function buildRefused(dir, html, rules) {
  const source = path.join(dir, `refused-${++serial}.html`);
  fs.writeFileSync(source, html, 'latin1');
  const out = path.join(dir, `refused-${serial}-out.html`);
  const run = spawnSync(CLI, ['build', source, '--account', ACCOUNT, '--form-number', '1',
    '--template', TEMPLATE, '-o', out, ...rules.flatMap((r) => ['--rule', r])], { encoding: 'latin1' });
  return { status: run.status, stderr: run.stderr, wrote: fs.existsSync(out) };
}

const SUBMITS = 'skelvane-test-submits';
const HOLD = 'skelvane-test-hold';

// Records, after the form's own handler, whether each submit went ahead;
// when asked to, holds one that goes, so that the page can be looked at as
// it is sent. Kept under symbols: it adds no name to the global scope.
function recordSubmits([key, hold]) {
  const log = (window[Symbol.for(key)] = []);
  window.addEventListener('submit', (e) => {
    log.push(!e.defaultPrevented);
    if (!e.defaultPrevented && window[Symbol.for(hold)] === true) {
      e.preventDefault();
      window[Symbol.for(hold)] = e.target;
    }
  });
}

const isProcessor = (href) => {
  const url = new URL(href);
  return url.origin + url.pathname === PROCESSOR;
};

// One visitor: a fresh context whose requests stay on this machine; the
// processor answers with a thank-you page and records what was posted. A
// form with method="get" keeps it, and sends its fields in the query.
function visitor(engine, page, close) {
  const v = { engine, page, close, posts: [], errors: [], notify: null };
  v.received = async (method, url, body) => {
    v.posts.push({ method, fields: new URLSearchParams(method === 'GET' ? new URL(url).search : body ?? '') });
  };
  v.answered = () => v.notify?.();
  v.posted = (n) => new Promise((resolve) => {
    if (v.posts.length > n) resolve();
    else v.notify = resolve;
  });
  return v;
}

async function visitChromium(browser, file, locale) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, ...(locale ? { locale } : {}) });
  const page = await context.newPage();
  const v = visitor('chromium', page, () => context.close());
  await context.route(/^(https?|wss?):/, (route) => route.abort());
  await context.route((url) => isProcessor(url.href), async (route) => {
    const request = route.request();
    await v.received(request.method(), request.url(), request.postData());
    await route.fulfill({ status: 200, contentType: 'text/html', body: '<p>Thank you</p>' });
    v.answered();
  });
  await context.addInitScript(recordSubmits, [SUBMITS, HOLD]);
  page.on('pageerror', (e) => v.errors.push(String(e)));
  await page.goto(pathToFileURL(file).href);
  return v;
}

async function visitFirefox(browser, file) {
  const context = await browser.createBrowserContext();
  // Under load Firefox may report a context it just made as discarded.
  const page = await context.newPage().catch(() => pause(200).then(() => context.newPage()));
  const v = visitor('firefox', page, () => context.close());
  const answer = async (request) => {
    const url = request.url();
    if (/^(https?|wss?):/.test(url) && isProcessor(url)) {
      await v.received(request.method(), url, await request.fetchPostData());
      await request.respond({ status: 200, contentType: 'text/html', body: '<p>Thank you</p>' });
      v.answered();
    } else if (/^(https?|wss?):/.test(url)) {
      await request.abort();
    } else {
      await request.continue();
    }
  };
  await page.setViewport({ width: 800, height: 600 });
  await page.setRequestInterception(true);
  page.on('request', answer);
  await page.evaluateOnNewDocument(recordSubmits, [SUBMITS, HOLD]);
  page.on('pageerror', (e) => v.errors.push(String(e)));
  const href = pathToFileURL(file).href;
  await page.goto(href).catch(async (e) => {
    // A frame of the page that cannot load can fail the navigation in
    // Firefox while the page itself loads.
    for (const end = Date.now() + 3000; page.url() !== href && Date.now() < end;) await pause(50);
    if (page.url() !== href) throw e;
    await until(page, () => document.readyState === 'complete');
  });
  return v;
}

export const FORM = 'form[onsubmit*="skelvane_sub"]';

// A control of the processed form by name and position. Old pages close a
// form inside a table before its fields, so owning counts, not nesting.
export function field(page, name, index = 0) {
  return page.evaluateHandle(([form, name, index]) =>
    [...document.querySelector(form).elements].filter((el) => el.name === name)[index],
  [FORM, name, index]).then((handle) => handle.asElement());
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Firefox may answer a key press or a click before the page has handled
// it: waits until fn(...args), run in the page, holds (3 s at most), then
// for the page's own timers of that moment. Playwright takes one argument.
export async function until(page, fn, ...args) {
  for (const end = Date.now() + 3000; Date.now() < end; await pause(25)) {
    if (await page.evaluate(fn, ...args)) break;
  }
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

// Enters a value the way its control takes one. Firefox types it; select
// all first, so the typing replaces what was there.
export async function fill(v, name, value, index = 0) {
  const control = await field(v.page, name, index);
  const kind = await control.evaluate((el) => (el.tagName === 'INPUT' ? el.type : el.tagName));
  if (v.engine === 'chromium') {
    if (kind === 'SELECT') await control.selectOption(value);
    else if (kind === 'checkbox' || kind === 'radio') await control.check();
    else await control.fill(value);
    return;
  }
  if (kind === 'SELECT') {
    await control.select(value);
  } else if (kind === 'checkbox' || kind === 'radio') {
    if (!(await control.evaluate((el) => el.checked))) await control.click();
    await until(v.page, (el) => el.checked, control);
  } else {
    await control.focus();
    await v.page.keyboard.down('Control');
    await v.page.keyboard.press('KeyA');
    await v.page.keyboard.up('Control');
    if (value === '') await v.page.keyboard.press('Backspace');
    else await v.page.keyboard.type(value);
    await until(v.page, (el, value) => el.value === value, control, value);
  }
}

// Presses the form's own submit button. The page either stays (the submit
// was cancelled or never started) or goes to the processor. A form without
// a visible button of its own is sent the way pressing Enter sends it.
// beforeSend runs on the page of a submit that goes, before it is sent.
export async function submit(v, { beforeSend = null } = {}) {
  const { page, posts } = v;
  const before = posts.length;
  const state = () => page.evaluate((key) => ({ href: location.href, log: window[Symbol.for(key)] }), SUBMITS);
  const start = await state();
  if (beforeSend) await page.evaluate((hold) => { window[Symbol.for(hold)] = true; }, HOLD);
  const button = (await page.evaluateHandle((form) => {
    const f = document.querySelector(form);
    return [...document.querySelectorAll('input, button')].find((b) => b.form === f &&
      /^(submit|image)$/.test(b.type) && b.getClientRects().length > 0) ?? null;
  }, FORM)).asElement();
  if (button) await button.click();
  else await page.evaluate((form) => document.querySelector(form).requestSubmit(), FORM).catch(() => {});
  // Firefox may answer the click before the submit it starts has run; a
  // page being replaced may fail to answer, or answer from the next. A slow
  // answer is only slow: a loaded machine may take seconds for either, and
  // a page that went shows its post.
  let went = null;
  for (const end = Date.now() + 15000; went === null && Date.now() < end;) {
    const now = await Promise.race([state().catch(() => 'gone'), pause(5000).then(() => null)]);
    if (now === 'gone' || (now !== null && now.href !== start.href) || posts.length > before) went = true;
    else if (now !== null && now.log.length > start.log.length) went = now.log[start.log.length];
    else await pause(50);
  }
  if (!went) return { posted: false, sent: posts.length - before };
  let seen;
  if (beforeSend) {
    seen = await beforeSend();
    await page.evaluate((hold) => HTMLFormElement.prototype.submit.call(window[Symbol.for(hold)]), HOLD);
  }
  await Promise.race([v.posted(before), pause(15000)]);
  const last = posts[posts.length - 1];
  return { posted: posts.length > before, sent: posts.length - before, method: last?.method,
    fields: last?.fields, seen };
}

// What the visitor sees and what a screen reader is told: the marked
// fields, the message each one points to, the summary, every live region,
// and the focus; for the focused element what the accessibility tree says
// where the engine tells it (Chromium: role, name, description, invalid).
export async function look(v) {
  const seen = await v.page.evaluate((form) => {
    const owned = [...document.querySelector(form).elements];
    const where = (el) => ({ name: el.name, index: owned.filter((o) => o.name === el.name).indexOf(el) });
    const rect = (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height, bottom: r.bottom };
    };
    const inView = (el) => {
      const r = el.getBoundingClientRect();
      return r.top >= 0 && r.bottom <= innerHeight;
    };
    const fields = owned.filter((c) => /^(INPUT|SELECT|TEXTAREA)$/.test(c.tagName));
    const shown = (el) => {
      const r = el.getBoundingClientRect();
      const style = getComputedStyle(el);
      const hit = document.elementFromPoint(r.x + Math.min(r.width - 1, 40), r.y + Math.min(r.height / 2, 12));
      let back = el;
      while (back && getComputedStyle(back).backgroundColor === 'rgba(0, 0, 0, 0)') back = back.parentElement;
      return {
        text: el.textContent,
        rect: rect(el),
        color: style.color,
        background: back ? getComputedStyle(back).backgroundColor : 'rgb(255, 255, 255)',
        fontSize: parseFloat(style.fontSize),
        display: style.display,
        visibility: style.visibility,
        onTop: hit !== null && el.contains(hit),
        inView: inView(el),
      };
    };
    const message = (id) => {
      const a = document.getElementById(id);
      if (!a) return null;
      const first = a.firstElementChild;
      const before = fields.filter((c) => c.compareDocumentPosition(a) & Node.DOCUMENT_POSITION_FOLLOWING);
      return {
        ...shown(a),
        id,
        role: a.getAttribute('role'),
        prefix: first ? first.textContent : '',
        prefixBox: first ? rect(first) : null,
        prefixDisplay: first ? getComputedStyle(first).display : '',
        after: before.length ? where(before[before.length - 1]) : null,
        inLabel: a.closest('label') !== null,
      };
    };
    const marked = owned.filter((el) => el.hasAttribute('aria-invalid')).map((el) => {
      const describedby = (el.getAttribute('aria-describedby') ?? '').split(' ').filter(Boolean);
      return { ...where(el), invalid: el.getAttribute('aria-invalid'), describedby,
        message: describedby.length ? message(describedby[describedby.length - 1]) : null };
    });
    const s = document.querySelector('[role=group][tabindex="-1"]');
    const live = [...document.querySelectorAll('[role=alert], [role=status], [role=log], [aria-live]')]
      .map((a) => ({ id: a.id, text: a.textContent, inSummary: s !== null && s.contains(a) }));
    const visible = fields.filter((c) => c.type !== 'hidden' && c.getClientRects().length > 0);
    const summary = s && {
      ...shown(s),
      heading: s.querySelector('h2')?.textContent ?? null,
      labelledby: s.getAttribute('aria-labelledby'),
      headingId: s.querySelector('h2')?.id ?? null,
      items: [...s.querySelectorAll('li')].map((li) => li.textContent),
      links: [...s.querySelectorAll('li a[href]')].map((a) => ({ text: a.textContent, ...shown(a) })),
      beforeFields: visible.every((c) => s.compareDocumentPosition(c) & Node.DOCUMENT_POSITION_FOLLOWING),
      parent: s.parentNode.nodeName,
    };
    const f = document.activeElement;
    const active = f && owned.includes(f) ? {
      ...where(f),
      describedby: f.getAttribute('aria-describedby'),
      invalid: f.getAttribute('aria-invalid'),
      inView: inView(f),
    } : { summary: f === s && s !== null, link: f?.tagName === 'A' && s?.contains(f) ? f.textContent : null };
    return { marked, live, summary, active, scrollY };
  }, FORM);
  seen.ax = v.engine === 'chromium' ? await accessible(v.page) : null;
  return seen;
}

// The focused element as Chromium's accessibility tree has it.
async function accessible(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { result } = await cdp.send('Runtime.evaluate', { expression: 'document.activeElement' });
    const { nodes } = await cdp.send('Accessibility.getPartialAXTree',
      { objectId: result.objectId, fetchRelatives: false });
    const node = nodes[0];
    const invalid = (node.properties ?? []).find((p) => p.name === 'invalid');
    return {
      role: node.role?.value ?? '',
      name: node.name?.value ?? '',
      description: node.description?.value ?? '',
      invalid: invalid ? invalid.value.value : 'false',
    };
  } finally {
    await cdp.detach();
  }
}

// Whether the engine's own accessibility tree finds the focused element by
// this role and name: Chromium's through the tree above, Firefox's through
// WebDriver BiDi's accessibility locator.
export async function focusedAs(v, role, name) {
  if (v.engine === 'chromium') {
    const ax = await accessible(v.page);
    return ax.role === role && ax.name === name;
  }
  const root = (await v.page.evaluateHandle(() => document.documentElement)).asElement();
  for await (const node of root.queryAXTree(name, role)) {
    if (await node.evaluate((el) => el === document.activeElement)) return true;
  }
  return false;
}

// axe-core's verdict under the rules of the given tags on the elements
// `pick` (a function run in the page) returns: one entry per element and
// rule it breaks. With `remember`, what these elements break now is the
// page's own, and later audits of the same page leave it out.
async function auditInPage(tags, pick, remember) {
  const nodes = pick();
  const own = (window[Symbol.for('skelvane-test-own')] ??= new Map());
  if (!nodes.length) return [];
  const { violations } = await window.axe.run({ include: nodes },
    { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'], elementRef: true });
  const found = [];
  for (const v of violations) {
    for (const n of v.nodes) {
      const owner = nodes.find((el) => el === n.element || el.contains(n.element)) ?? n.element;
      if (remember) own.set(owner, new Set([...(own.get(owner) ?? []), v.id]));
      else if (!own.get(owner)?.has(v.id)) found.push({ rule: v.id, html: n.html.slice(0, 160), why: n.failureSummary });
    }
  }
  return found;
}

export async function audit(page, tags, pick, { remember = false } = {}) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(AXE);
  return page.evaluate(`(${auditInPage})(${JSON.stringify(tags)}, ${pick}, ${remember})`);
}

// The WCAG contrast ratio of two computed colours, "rgb(r, g, b)".
export function contrast(a, b) {
  const luminance = (rgb) => {
    const [r, g, bl] = rgb.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

export async function shot(v, name) {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  await v.page.screenshot({ path: path.join(SHOTS, `${v.engine}-${name.replace(/[^\w-]+/g, '_')}.png`),
    fullPage: true });
}

// A browser for pages served from this machine by "skelvane-cli try": the
// same engines and settings as launch, one browser, one visitor at a time
// in Firefox (it gives the focus to the tab in front only).
export async function launchServed(engine) {
  const browser = engine === 'firefox'
    ? await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.SKELVANE_FIREFOX || '/usr/bin/firefox-esr',
      protocol: 'webDriverBiDi',
      headless: true,
      extraPrefsFirefox: FIREFOX_PREFS,
    })
    : await chromium.launch({
      executablePath: process.env.SKELVANE_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-quic',
        '--disable-component-update', '--disable-sync', '--no-first-run', '--headless'],
    });
  return { engine, visit: (url) => visitServed(engine, browser, url), close: () => browser.close() };
}

// One visitor of a served page: requests to the page's own origin go
// through, every other http(s) or ws(s) request is aborted. A request to
// the stand-in's submit address counts as a post (its body is the
// stand-in's to read), so that submit() tells a sent form from a refused
// one; `requests` lists every address asked of the origin.
export async function visitServed(engine, browser, url) {
  const origin = new URL(url).origin;
  const submitPath = new URL('submit', url).pathname;
  const own = (href) => /^(https?|wss?):/.test(href) && new URL(href).origin === origin;
  const toSubmit = (href) => own(href) && new URL(href).pathname === submitPath;
  let v;
  if (engine === 'chromium') {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const page = await context.newPage();
    v = visitor('chromium', page, () => context.close());
    await context.route(/^(https?|wss?):/, async (route) => {
      const request = route.request();
      if (!own(request.url())) return route.abort();
      v.requests.push(request.url());
      if (!toSubmit(request.url())) return route.continue();
      await v.received(request.method(), request.url(), null);
      await route.continue();
      v.answered();
    });
    await context.addInitScript(recordSubmits, [SUBMITS, HOLD]);
  } else {
    const context = await browser.createBrowserContext();
    const page = await context.newPage().catch(() => pause(200).then(() => context.newPage()));
    v = visitor('firefox', page, () => context.close());
    await page.setViewport({ width: 800, height: 600 });
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
      const href = request.url();
      if (!/^(https?|wss?):/.test(href)) return request.continue();
      if (!own(href)) return request.abort();
      v.requests.push(href);
      if (!toSubmit(href)) return request.continue();
      await v.received(request.method(), href, null);
      await request.continue();
      v.answered();
    });
    await page.evaluateOnNewDocument(recordSubmits, [SUBMITS, HOLD]);
  }
  v.requests = [];
  v.page.on('pageerror', (e) => v.errors.push(String(e)));
  await v.page.goto(url);
  return v;
}
