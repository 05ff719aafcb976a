// Builds pages with skelvane-cli and drives them in Debian's chromium the
// way a visitor does: fill the fields, press the form's own submit button,
// then look at what the page shows and at what reached the processor.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));

export const CLI = process.env.SKELVANE_CLI || path.join(here, '..', 'build', 'skelvane-cli');
export const TEMPLATE = process.env.SKELVANE_TEMPLATE || path.join(here, '..', 'data', 'skmodel.txt');
export const PROCESSOR = 'https://www.skelvane.com/cgi-bin/process.cgi';
export const ACCOUNT = '12864';
const SHOTS = process.env.SKELVANE_SHOTS || '';

// The browser must never fetch anything of its own (no downloads, no
// updates): Debian's build, headless, with the background services off.
export function launch() {
  return chromium.launch({
    executablePath: process.env.SKELVANE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--headless'],
  });
}

export function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'skelvane-e2e-'));
}

let serial = 0;

// Writes the page, runs "skelvane-cli build" on it and returns the path of
// the updated page. rules: null keeps the page's stored rules.
export function build(dir, html, { formNumber, rules = null, select = null, from = null }) {
  const n = ++serial;
  const source = from ?? path.join(dir, `page-${n}.html`);
  if (from === null) fs.writeFileSync(source, html, 'latin1');
  const out = path.join(dir, `built-${n}.html`);
  const args = ['build', source, '--account', ACCOUNT, '--form-number', String(formNumber),
    '--template', TEMPLATE, '-o', out];
  if (select !== null) args.push('--select', String(select));
  for (const rule of rules ?? []) args.push('--rule', rule);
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

// One visitor: a fresh context whose requests stay on this machine; the
// processor answers with a thank-you page and records what was posted.
export async function visit(browser, file) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const posts = [];
  let notify = null;
  await context.route(/^(https?|wss?):/, (route) => route.abort());
  // A form with method="get" keeps it, and sends its fields in the query.
  await context.route((url) => url.origin + url.pathname === PROCESSOR, async (route) => {
    const request = route.request();
    const method = request.method();
    const fields = new URLSearchParams(method === 'GET' ? new URL(request.url()).search
      : request.postData() ?? '');
    posts.push({ method, fields });
    await route.fulfill({ status: 200, contentType: 'text/html', body: '<p>Thank you</p>' });
    if (notify) notify();
  });
  // Records, after the form's own handler, whether each submit went ahead.
  // Kept under a symbol so it adds no name to the page's global scope.
  await context.addInitScript((key) => {
    const log = (window[Symbol.for(key)] = []);
    window.addEventListener('submit', (e) => log.push(!e.defaultPrevented));
  }, SUBMITS);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(pathToFileURL(file).href);
  const posted = () => new Promise((resolve) => {
    if (posts.length) resolve();
    else notify = resolve;
  });
  return { context, page, posts, errors, posted };
}

export const FORM = 'form[onsubmit*="skelvane_sub"]';

// A control of the processed form by name and position. Old pages close a
// form inside a table before its fields, so owning counts, not nesting.
export function field(page, name, index = 0) {
  return page.evaluateHandle(([form, name, index]) =>
    [...document.querySelector(form).elements].filter((el) => el.name === name)[index],
  [FORM, name, index]).then((handle) => handle.asElement());
}

// Enters a value the way its control takes one.
export async function fill(page, name, value, index = 0) {
  const control = await field(page, name, index);
  const kind = await control.evaluate((el) => (el.tagName === 'INPUT' ? el.type : el.tagName));
  if (kind === 'SELECT') await control.selectOption(value);
  else if (kind === 'checkbox' || kind === 'radio') await control.check();
  else await control.fill(value);
}

// Presses the form's own submit button. The page either stays (the submit
// was cancelled or never started) or goes to the processor. A form without
// a visible button of its own is sent the way pressing Enter sends it.
export async function submit(visitor) {
  const { page, posts, posted } = visitor;
  const before = posts.length;
  const button = (await page.evaluateHandle((form) => {
    const f = document.querySelector(form);
    return [...document.querySelectorAll('input, button')].find((b) => b.form === f &&
      /^(submit|image)$/.test(b.type) && b.getClientRects().length > 0) ?? null;
  }, FORM)).asElement();
  if (button) await button.click();
  else await page.locator(FORM).evaluate((form) => form.requestSubmit()).catch(() => {});
  let state = null;
  try {
    state = await page.evaluate((key) => ({ href: location.href, went: window[Symbol.for(key)] }),
      SUBMITS);
  } catch {
    state = null;  // the page was replaced while we asked: it went
  }
  const stayed = state !== null && !state.href.startsWith(PROCESSOR) &&
    !(state.went.length && state.went[state.went.length - 1]);
  if (stayed) return { posted: false, sent: posts.length - before };
  await Promise.race([posted(), page.waitForTimeout(5000)]);
  const last = posts[posts.length - 1];
  return { posted: posts.length > before, method: last?.method, fields: last?.fields };
}

// What the visitor sees and what a screen reader is told after a submit:
// every alert, and for the focused field its accessible name, description
// and invalid state as Chromium computes them.
export async function look(page) {
  const seen = await page.evaluate((form) => {
    const owned = [...document.querySelector(form).elements];
    const where = (el) => ({ name: el.name, index: owned.filter((o) => o.name === el.name).indexOf(el) });
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    };
    const inView = (el) => {
      const r = el.getBoundingClientRect();
      return r.top >= 0 && r.bottom <= innerHeight;
    };
    const alerts = [...document.querySelectorAll('[role="alert"]')].map((a) => {
      const r = a.getBoundingClientRect();
      const style = getComputedStyle(a);
      const hit = document.elementFromPoint(r.x + Math.min(r.width - 1, 40), r.y + r.height / 2);
      const first = a.firstElementChild;
      // The last field in front of the message.
      const before = owned.filter((c) => /^(INPUT|SELECT|TEXTAREA)$/.test(c.tagName) &&
        c.compareDocumentPosition(a) & Node.DOCUMENT_POSITION_FOLLOWING);
      return {
        id: a.id,
        text: a.textContent,
        prefix: first ? first.textContent : '',
        prefixBox: first ? box(first) : null,
        prefixDisplay: first ? getComputedStyle(first).display : '',
        rect: box(a),
        color: style.color,
        background: style.backgroundColor,
        fontSize: parseFloat(style.fontSize),
        display: style.display,
        visibility: style.visibility,
        onTop: hit !== null && a.contains(hit),
        inView: inView(a),
        after: before.length ? where(before[before.length - 1]) : null,
        inLabel: a.closest('label') !== null,
      };
    });
    const f = document.activeElement;
    const active = f && owned.includes(f) ? {
      ...where(f),
      describedby: f.getAttribute('aria-describedby'),
      invalid: f.getAttribute('aria-invalid'),
      inView: inView(f),
    } : null;
    const marked = owned.filter((el) => el.hasAttribute('aria-invalid'))
      .map((el) => ({ name: el.name, invalid: el.getAttribute('aria-invalid') }));
    return { alerts, active, marked };
  }, FORM);
  seen.ax = seen.active ? await accessible(page) : null;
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
      name: node.name?.value ?? '',
      description: node.description?.value ?? '',
      invalid: invalid ? invalid.value.value : 'false',
    };
  } finally {
    await cdp.detach();
  }
}

export async function shot(page, name) {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: path.join(SHOTS, `${name.replace(/[^\w-]+/g, '_')}.png`), fullPage: true });
}
