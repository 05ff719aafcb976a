// The real pages of ../shared/realpages with rules on up to three of their
// fields, chosen by name the way page 2 suggests them. Left empty, every
// failing field is told where the visitor looks for it, and with several
// the summary stands at the top of the form; filled in, the form posts. No
// script error may come from the block, and axe-core finds nothing in what
// it adds.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import {
  ACCOUNT, audit, build, CLI, contrast, field, fieldNames, fill, focusedAs, FORM, launch, look, pause, shot, submit, tempDir,
  TEMPLATE, until,
} from './harness.mjs';

const REAL_PAGES = process.env.SKELVANE_REAL_PAGES ||
  path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'shared', 'realpages', 'pages');

const AT_ONCE = 3;
const WCAG = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa'];
const SUMMARY = '[role=group][tabindex="-1"]';

// Page 2's name suggestion, kind by kind: the rule with its message, its
// digit counts and punctuation or its range (for the check of `passes`
// below) and a value that passes.
const KINDS = {
  email: { rule: (n, m) => `${n}^1^0^${m}`, message: (n) => `Please enter a valid email address in "${n}".`,
    value: 'kim@example.org' },
  zip: { rule: (n, m) => `${n}^2^5^9^-^0^${m}`, message: (n) => `Field "${n}" must be a zip code.`,
    value: '12345', digits: [5, 9, '-'] },
  phone: { rule: (n, m) => `${n}^2^10^10^ ()-+^0^${m}`, message: (n) => `Field "${n}" must be a phone number.`,
    value: '5551234567', digits: [10, 10, ' ()-+'] },
  date: { rule: (n, m) => `${n}^2^6^6^-/^0^${m}`, message: (n) => `Field "${n}" must be a date.`,
    value: '01/02/03', digits: [6, 6, '-/'] },
  number: { rule: (n, m) => `${n}^3^1^999^0^${m}`, message: (n) => `Field "${n}" must contain a valid number.`,
    value: '5', range: [1, 999] },
  filled: { rule: (n, m) => `${n}^0^1^0^0^${m}`, message: (n) => `Field "${n}" must be filled in.`,
    value: 'Kim' },
};

// "age" as a word of its own: at the start, after a non-letter, or as
// "Age" after a lower-case letter; not in "message" or "page".
function ageWord(name) {
  const lower = name.toLowerCase();
  for (let at = lower.indexOf('age'); at !== -1; at = lower.indexOf('age', at + 1)) {
    const prev = name[at - 1];
    if (at === 0 || !/[a-z]/i.test(prev) || (name[at] === 'A' && /[a-z]/.test(prev))) return true;
  }
  return false;
}

function kindOf(name) {
  const n = name.toLowerCase();
  if (/email|e-mail|e_mail/.test(n)) return 'email';
  if (n.includes('zip')) return 'zip';
  if (/fax|phone/.test(n)) return 'phone';
  if (n.includes('date')) return 'date';
  if (/num|quant|qty|price/.test(n) || ageWord(name)) return 'number';
  return 'filled';
}

// Names page 2 takes a rule for (Add refuses the others), in plain ASCII
// so that they reach the command unchanged.
const carriable = (name) => /^[\x21-\x7e]+$/.test(name) && !/[.'^]|:;|\*\/|<[/!?%]|<script/i.test(name);

// The script's words by the language of the form, else of the page, else
// of the browser: English for every page here.
const WORDS = {
  en: { prefix: 'Error: ', heading: (n) => `${n} ${n === 1 ? 'entry needs' : 'entries need'} attention` },
};

// The page as updated without rules: the baseline of its own behaviour.
function buildPlain(dir, source, formNumber) {
  const out = path.join(dir, `plain-${formNumber}-${path.basename(source)}`);
  execFileSync(CLI, ['build', source, '--account', ACCOUNT, '--form-number', String(formNumber),
    '--template', TEMPLATE, '--no-rules', '-o', out], { stdio: ['ignore', 'ignore', 'pipe'] });
  return out;
}

// The processed form of a page updated with or without rules: the one
// that holds the account field.
function processedForm() {
  const account = document.querySelector('input[type=hidden][name=skelvane]');
  return account ? account.form : null;
}

// Of the names, those whose every input a visitor can type in or choose
// from, and which can hold the value of its kind: [{ name, kind, values }].
// A select or a textarea takes a filled-in rule; a select must start on
// an option without a value, else it could not be left empty.
function usableInPage([names, valueOf], processedForm) {
  const form = processedForm();
  if (!form) return [];
  const owned = [...form.elements];
  const out = [];
  for (const { name, kind: byName } of names) {
    const same = owned.filter((el) => el.name === name);
    if (!same.length || owned.some((el) => el.id === name && el.name !== name)) continue;
    const kind = same.some((el) => el.tagName !== 'INPUT') ? 'filled' : byName;
    const values = same.map((el) => {
      const r = el.getBoundingClientRect();
      if (!(r.width > 0 && r.height > 0) || getComputedStyle(el).visibility !== 'visible' ||
          el.matches(':disabled') || el.readOnly) return null;
      if (el.tagName === 'SELECT') {
        if (el.value !== '' || el.multiple) return null;
        return [...el.options].find((o) => o.value !== '' && !o.disabled)?.value ?? null;
      }
      if (el.tagName !== 'TEXTAREA' &&
          !(el.tagName === 'INPUT' && /^(text|search|email|tel|url|password|number)$/.test(el.type))) return null;
      const value = valueOf[kind];
      const old = el.value;
      el.value = value;
      const held = el.value === value && !el.validity.typeMismatch && !el.validity.badInput &&
        !(el.maxLength >= 0 && value.length > el.maxLength);
      el.value = old;
      return held ? value : null;
    });
    if (values.every((value) => value !== null)) out.push({ name, kind, values, select: same[0].tagName === 'SELECT' });
  }
  return out;
}

// Up to three, one of each kind first, in form order.
function pick(usable) {
  const kinds = new Set();
  const first = usable.filter((u) => !kinds.has(u.kind) && kinds.add(u.kind));
  return [...first, ...usable.filter((u) => !first.includes(u))].slice(0, 3)
    .sort((a, b) => usable.indexOf(a) - usable.indexOf(b));
}

// Whether a rule of the kinds above passes the entry, none left blank.
function passes(r, raw) {
  const v = raw.trim();
  const count = (allowed) => ([...v].every((c) => /\d/.test(c) || allowed.includes(c))
    ? [...v].filter((c) => /\d/.test(c)).length : -1);
  const within = (n, [least, most]) => n >= least && (most === 0 || n <= most);
  if (v === '') return false;
  if (r.kind === 'email') return /^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$/.test(v);
  if (r.digits) return count(r.digits[2]) > 0 && within(count(r.digits[2]), r.digits);
  if (r.range) return /^-?(\d+(\.\d*)?|\.\d+)$/.test(v) && within(Number(v), r.range);
  return true;
}

// Runs fn in the page with the arguments and the helper functions given.
const inPage = (v, fn, args, ...helpers) => v.page.evaluate(`(${fn})(${JSON.stringify(args)}, ${helpers.join(', ')})`);

// What the visitor must be told, in form order: each ruled field whose
// inputs fail its rule, then, unless the author set novalidate, each
// field the browser's own constraints refuse, in the browser's words. The
// inputs of one name are one entry: marked where they fail, the message
// after the last of them, the focus on the first that fails.
function expectedInPage([form, rules, own], passes) {
  const f = document.querySelector(form);
  const owned = [...f.elements];
  const where = (el) => [el.name, owned.filter((o) => o.name === el.name).indexOf(el)];
  const isField = (el) => (el.tagName === 'INPUT' ? !/^(submit|button|reset|image)$/.test(el.type)
    : /^(SELECT|TEXTAREA)$/.test(el.tagName)) && !el.matches(':disabled');
  const entries = [];
  for (const r of rules) {
    const all = owned.filter((o) => o.name === r.name && isField(o));
    const targets = all.filter((el) => !passes(r, el.value));
    if (targets.length) entries.push({ message: r.message, all, targets, focus: targets[0] });
  }
  for (const el of own ? owned : []) {
    if (!el.willValidate || el.validity.valid || entries.some((e) => e.all.includes(el))) continue;
    let all = el.name ? owned.filter((o) => o.name === el.name && isField(o)) : [el];
    if (!all.includes(el)) all = [el];
    const targets = el.type === 'radio' ? all : all.filter((o) => o.willValidate && !o.validity.valid);
    entries.push({ message: el.validationMessage, all, targets, focus: el, native: true });
  }
  entries.sort((a, b) => (a.targets[0].compareDocumentPosition(b.targets[0]) & Node.DOCUMENT_POSITION_PRECEDING
    ? 1 : -1));
  return entries.map((e) => ({ message: e.message, at: where(e.all[e.all.length - 1]), focus: where(e.focus),
    marks: e.targets.map(where), native: e.native === true }));
}

// Where the summary stands, as a list of what is wrong with it. Inside the
// form, before all of its visible content; or, when the parser closed the
// form inside a table and the form holds none of its fields, just above
// that table. Never a bare child of a table's rows, and no label, legend
// or heading parted from its field.
function placementInPage([formSel, summarySel]) {
  const form = document.querySelector(formSel);
  const s = document.querySelector(summarySel);
  const problems = [];
  const say = (n) => (n.nodeType === 3 ? `text "${n.data.trim().slice(0, 40)}"`
    : `<${n.nodeName.toLowerCase()}>${n.textContent.trim().replace(/\s+/g, ' ').slice(0, 40)}`);
  if (/^(TABLE|TBODY|THEAD|TFOOT|TR)$/.test(s.parentNode.nodeName)) problems.push(`a child of ${s.parentNode.nodeName}`);
  const fields = [...form.elements].filter((el) => /^(INPUT|SELECT|TEXTAREA)$/.test(el.tagName) &&
    el.type !== 'hidden');
  const shown = fields.filter((el) => el.getClientRects().length > 0);
  const holds = fields.some((el) => form.contains(el));
  const table = form.closest('table');
  if (!holds) {
    if (!table) problems.push('the form holds none of its fields and stands in no table');
    else if (s.nextElementSibling !== table) {
      problems.push(`not just above the table the form was closed in, but before ${
        s.nextElementSibling ? say(s.nextElementSibling) : 'nothing'}`);
    }
  } else if (!form.contains(s)) {
    problems.push('outside the form');
  } else {
    const seen = (n) => {
      if (n.nodeType === 3) {
        if (!/\S/.test(n.data) || getComputedStyle(n.parentElement).visibility !== 'visible') return false;
        const range = document.createRange();
        range.selectNodeContents(n);
        return [...range.getClientRects()].some((r) => r.width > 0 && r.height > 0);
      }
      if (n.firstElementChild && !/^(SELECT|BUTTON|OBJECT|SVG|svg)$/.test(n.nodeName)) return false;
      const r = n.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(n).visibility === 'visible';
    };
    const walk = document.createTreeWalker(form, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    for (let n = walk.nextNode(); n && n !== s; n = walk.nextNode()) {
      if (!n.contains(s) && seen(n)) {
        problems.push(`${say(n)} of the form stands before it`);
        break;
      }
    }
  }
  const side = (n) => {
    if (n === s || n.contains(s) || s.contains(n)) return 'around';
    return s.compareDocumentPosition(n) & Node.DOCUMENT_POSITION_FOLLOWING ? 'after' : 'before';
  };
  for (const el of shown) {
    const legends = [];
    for (let set = el.closest('fieldset'); set; set = set.parentElement?.closest('fieldset')) {
      const legend = [...set.children].find((c) => c.tagName === 'LEGEND');
      if (legend) legends.push(legend);
    }
    for (const l of [...(el.labels ?? []), ...legends]) {
      if (side(l) !== side(el)) problems.push(`${say(l)} is ${side(l)} it, its field ${el.name} ${side(el)}`);
    }
  }
  const scope = holds || !table ? form : table;
  for (const h of scope.querySelectorAll('h1, h2, h3, h4, h5, h6, [role=heading]')) {
    if (s.contains(h)) continue;
    const next = shown.find((el) => h.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING);
    if (next && side(h) !== side(next)) problems.push(`${say(h)} is ${side(h)} it, its field ${next.name} ${side(next)}`);
  }
  return problems;
}

// The fields of the processed form, for the page's own axe-core findings;
// no fieldset, which would take the findings of the fields it holds.
function formFields() {
  return [...document.querySelector('form[onsubmit*="skelvane_sub"]').elements]
    .filter((el) => /^(INPUT|SELECT|TEXTAREA)$/.test(el.tagName) && el.type !== 'hidden');
}

// What the block adds, and the fields it marks.
function ours() {
  const form = document.querySelector('form[onsubmit*="skelvane_sub"]');
  const fields = [...form.elements].filter((el) => el.getAttribute('aria-invalid') === 'true');
  const boxes = fields.map((el) => document.getElementById(
    (el.getAttribute('aria-describedby') ?? '').split(' ').pop())).filter(Boolean);
  const summary = document.querySelector('[role=group][tabindex="-1"]');
  return [...new Set([...(summary ? [summary] : []), ...boxes, ...fields])];
}

async function wordsOf(v) {
  const lang = await v.page.evaluate((form) => {
    const f = document.querySelector(form);
    return [f.closest('[lang]')?.getAttribute('lang'), document.documentElement.getAttribute('lang'),
      ...navigator.languages, navigator.language].find(Boolean) ?? 'en';
  }, FORM);
  const key = lang.toLowerCase().split(/[-_]/)[0];
  assert.ok(WORDS[key], `the words of the script in "${lang}" are not known here`);
  return WORDS[key];
}

const key = ([name, index]) => `${name}#${index}`;

// Shown, big enough and contrasting on whatever the page puts behind it.
function readable(el, what) {
  assert.notEqual(el.display, 'none', `${what} shown`);
  assert.equal(el.visibility, 'visible', `${what} visible`);
  assert.ok(el.rect.width > 0 && el.rect.height > 0, `${what} takes room`);
  assert.ok(el.fontSize >= 12, `${what} font size ${el.fontSize}`);
  assert.ok(contrast(el.color, el.background) >= 4.5, `${what}: ${el.color} on ${el.background}`);
  if (el.inView) assert.ok(el.onTop, `nothing of the page covers ${what}`);
}

// The report the visitor gets for `want`: each entry's inputs marked and
// pointing to its one message, shown right after the last input of the
// name and outside its label; with several, the summary counting and
// linking them, focused; with one, the field focused and its message an
// alert.
async function expectTold(v, want, words, describedBefore) {
  const seen = await look(v);
  const marked = seen.marked.filter((m) => m.invalid === 'true');
  assert.deepEqual(marked.map((m) => key([m.name, m.index])).sort(), want.flatMap((f) => f.marks).map(key).sort(),
    'the fields marked');
  const boxes = new Set();
  for (const f of want) {
    const own = marked.filter((m) => f.marks.some((at) => key(at) === key([m.name, m.index])));
    const box = own[0].message;
    assert.ok(box, `a message for ${f.at}`);
    for (const m of own) {
      assert.deepEqual(m.describedby, [...(describedBefore[key([m.name, m.index])] ?? []), box.id],
        `${key([m.name, m.index])} points to its message`);
    }
    boxes.add(box.id);
    assert.equal(box.text, `${words.prefix}${f.message}`);
    assert.equal(box.prefix, words.prefix);
    assert.ok(box.prefixBox.width <= 1 && box.prefixBox.height <= 1, 'the prefix is hidden from view');
    assert.notEqual(box.prefixDisplay, 'none', 'the prefix is still read out');
    assert.deepEqual(box.after, { name: f.at[0], index: f.at[1] }, `the message of ${f.at[0]} follows its last input`);
    assert.equal(box.inLabel, false, 'the message is outside the label');
    readable(box, `the message of ${f.at[0]}`);
  }
  assert.equal(boxes.size, want.length, 'one message per entry');
  const s = seen.summary;
  if (want.length < 2) {
    assert.equal(s, null, 'no summary for one entry');
    const [f] = want;
    const box = marked.find((m) => m.message)?.message;
    assert.equal(box.role, 'alert');
    assert.ok(box.inView, 'the message in view');
    assert.deepEqual([seen.active.name, seen.active.index], f.focus, 'the focus on the field');
    assert.ok(seen.active.inView, 'the field in view');
    if (seen.ax) {
      assert.equal(seen.ax.invalid, 'true');
      assert.ok(seen.ax.description.endsWith(box.text), `the field is described by its message: ${seen.ax.description}`);
    }
    return;
  }
  assert.ok(s, 'a summary');
  assert.equal(s.heading, words.heading(want.length));
  assert.deepEqual(s.items, want.map((f) => f.message));
  assert.deepEqual(s.links.map((l) => l.text), want.map((f) => f.message));
  assert.equal(s.labelledby, s.headingId);
  readable(s, 'the summary');
  for (const l of s.links) {
    readable(l, `the link ${l.text}`);
    assert.ok(l.rect.height >= 24, `the link ${l.text} is ${l.rect.height}px high`);
  }
  assert.equal(seen.active.summary, true, 'the focus on the summary');
  assert.ok(s.inView || (s.rect.y >= 0 && s.rect.y < 600),
    `the summary in view, not at ${JSON.stringify(s.rect)} with the page scrolled to ${seen.scrollY}`);
  assert.deepEqual(seen.live.filter((a) => a.inSummary || boxes.has(a.id)).map((a) => a.id), [],
    'the summary is read as the focus reaches it, not announced');
  if (seen.ax) {
    assert.deepEqual([seen.ax.role, seen.ax.name, seen.ax.description],
      ['group', s.heading, want.map((f) => f.message).join(' ')], 'the summary as the accessibility tree has it');
  }
  assert.ok(await focusedAs(v, 'group', s.heading), 'the summary is named by its heading');
  assert.deepEqual(await inPage(v, placementInPage, [FORM, SUMMARY]), [],
    'where the summary stands');
}

// The summary's links, the first from the keyboard, the others by pointer:
// each takes the focus to its field and brings it into view.
async function followLinks(v, want) {
  for (const [i, f] of want.entries()) {
    const link = (await v.page.evaluateHandle(([s, i]) => document.querySelectorAll(`${s} li a`)[i],
      [SUMMARY, i])).asElement();
    if (i === 0) {
      await v.page.keyboard.press('Tab');
      await until(v.page, (a) => document.activeElement === a, link);
      await v.page.keyboard.press('Enter');
    } else {
      // What the pointer would hit, told at once rather than waited on.
      const hit = await link.evaluate((a) => {
        a.scrollIntoView({ block: 'center' });
        const r = a.getBoundingClientRect();
        const at = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
        return a.contains(at) ? null : `<${at?.nodeName.toLowerCase()} id="${at?.id ?? ''}">`;
      });
      assert.equal(hit, null, `link ${i + 1} is covered by the page`);
      await link.click();
    }
    await until(v.page, (el) => document.activeElement === el, await field(v.page, ...f.focus));
    const seen = await look(v);
    assert.deepEqual([seen.active.name, seen.active.index], f.focus, `link ${i + 1} focuses its field`);
    assert.ok(seen.active.inView, `link ${i + 1} brings its field into view`);
    if (seen.ax) assert.ok(seen.ax.description.endsWith(f.message), `link ${i + 1}: ${seen.ax.description}`);
  }
}

// The lines of the block in the updated page, as the browser counts them.
function blockLines(file) {
  const lines = fs.readFileSync(file, 'latin1').split(/\r\n|\r|\n/);
  const first = lines.findIndex((l) => l.includes('<!-- SKELVANE-BEGIN')) + 1;
  const last = lines.findIndex((l) => l.includes('<!-- SKELVANE-END')) + 1;
  assert.ok(first > 0 && last > first, 'the block is in the page');
  return { url: pathToFileURL(file).href, first, last };
}

// Whether an error thrown after the load is the block's: its message
// names our functions, or it was thrown in the block or passed through it.
// One thrown in the page's own code that the page without the block threw
// too (a handler of the page that our focus or submit ran) is the page's.
function fromBlock(error, block, pageOwn) {
  if (/skelvane/i.test(String(error))) return true;
  const frames = String(error.stack ?? '').split('\n').filter((l) => /^\s*at /.test(l))
    .map((l) => /(file:\/\/[^\s()]+):(\d+):\d+\)?\s*$/.exec(l))
    .map((m) => (m ? { url: m[1], line: Number(m[2]) } : null));
  const inBlock = (f) => f !== null && f.url === block.url && f.line >= block.first && f.line <= block.last;
  if (!frames.some(inBlock)) return false;
  return inBlock(frames[0]) || !pageOwn.has(String(error));
}

// Errors of the load the block may have caused: those the page without the
// block did not throw, and any naming our functions.
function newAtLoad(errors, pageOwn) {
  const left = [...pageOwn];
  return errors.filter((e) => {
    const at = left.indexOf(e);
    if (at !== -1 && !/skelvane/i.test(e)) {
      left.splice(at, 1);
      return false;
    }
    return true;
  });
}

// Firefox scrolls a field it typed in into view a frame or two later;
// the press on the submit button must wait for that, or it misses.
function settle(v) {
  return v.page.evaluate(() => new Promise((resolve) => {
    let last = null;
    const end = Date.now() + 1000;
    const frame = () => {
      const now = `${scrollX},${scrollY}`;
      if (now === last || Date.now() > end) resolve();
      else requestAnimationFrame(frame);
      last = now;
    };
    requestAnimationFrame(() => requestAnimationFrame(frame));
  }));
}

async function realPage(browser, dir, source, formNumber, t) {
  try {
    build(dir, null, { formNumber, rules: ['zz-none^0^1^0^0^-'], from: source });
  } catch (e) {
    // No form, or no head and no body: the engine's own tests cover these.
    assert.equal(e.status, 1, String(e.stderr));
    t.skip(String(e.stderr).trim());
    return;
  }
  const names = fieldNames(source).filter(carriable).map((name) => ({ name, kind: kindOf(name) }));

  // The page without the block: which fields a visitor can fill, what it
  // throws by itself when loaded, filled and sent.
  const p = await browser.visit(buildPlain(dir, source, formNumber));
  const plainErrors = [];
  let picks;
  let novalidate;
  let baseline = null;
  try {
    p.page.on('pageerror', (e) => plainErrors.push(String(e)));
    const values = Object.fromEntries(Object.entries(KINDS).map(([k, { value }]) => [k, value]));
    const usable = await inPage(p, usableInPage, [names, values], processedForm);
    picks = pick(usable);
    novalidate = await p.page.evaluate(`(${processedForm})()?.noValidate`);
    // The harness finds the processed form by the block's hook, which this
    // page lacks: a hook that lets every submit go.
    if (picks.length) await p.page.evaluate(`(${processedForm})().setAttribute('onsubmit', 'return true /* skelvane_sub */')`);
    for (const u of picks) for (const [i, value] of u.values.entries()) await fill(p, u.name, value, i);
    if (picks.length) {
      await p.page.evaluate(`(${processedForm})().noValidate = true`);
      await settle(p);
      const sent = await submit(p);
      if (sent.posted) baseline = new Map(picks.map((u) => [u.name, sent.fields.getAll(u.name)]));
    }
  } finally {
    await p.close();
  }
  const pageOwn = [...p.errors, ...plainErrors];
  if (!picks.length) {
    t.skip('no field of the processed form a visitor can type in or choose from');
    return;
  }
  const rules = picks.map((u) => {
    const k = KINDS[u.kind];
    const message = k.message(u.name);
    return { name: u.name, kind: u.kind, message, rule: k.rule(u.name, message), values: u.values,
      select: u.select, digits: k.digits, range: k.range };
  });
  t.diagnostic(rules.map((r) => r.rule).join('  '));
  const file = build(dir, null, { formNumber, rules: rules.map((r) => r.rule), from: source });
  const block = blockLines(file);
  const v = await browser.visit(file);
  const atLoad = [...v.errors];
  const later = [];
  v.page.on('pageerror', (e) => later.push(e));
  const expected = () => inPage(v, expectedInPage, [FORM, rules, novalidate !== true], passes);
  let failure = null;
  try {
    const words = await wordsOf(v);
    for (const r of rules.filter((x) => !x.select)) {
      for (const i of r.values.keys()) await fill(v, r.name, '', i);
    }
    const describedBefore = await v.page.evaluate((form) => Object.fromEntries([...document.querySelector(form).elements]
      .map((el, i, all) => [`${el.name}#${all.filter((o) => o.name === el.name).indexOf(el)}`,
        (el.getAttribute('aria-describedby') ?? '').split(' ').filter(Boolean)])), FORM);
    await audit(v.page, WCAG, formFields, { remember: true });

    await settle(v);
    const empty = await submit(v);
    if (empty.posted) {
      // A page may put a hint back into a field left empty as it loses
      // the focus: then the entry was not empty, and may pass its rule.
      for (const r of rules) {
        for (const value of empty.fields.getAll(r.name)) assert.ok(passes(r, value), `${r.name} sent as "${value}"`);
      }
      t.diagnostic('the page filled the fields left empty itself, and the form went');
    } else {
      assert.equal(empty.sent, 0);
      await pause(50);
      const want = await expected();
      assert.ok(want.length > 0);
      assert.ok(want.filter((f) => !f.native).length > 0, 'a ruled field left empty is told');
      try {
        await expectTold(v, want, words, describedBefore);
      } finally {
        // A full-page shot resizes the view and loses its scrolling: after the look.
        await shot(v, `real-${path.basename(source, '.htm')}`);
      }
      assert.deepEqual(await audit(v.page, WCAG, ours), [], 'axe-core on what the block adds');
      if (want.length > 1) await followLinks(v, want);

      for (const r of rules) for (const [i, value] of r.values.entries()) await fill(v, r.name, value, i);
      const still = await expected();
      await settle(v);
      const sent = await submit(v);
      if (!still.length) {
        if (!sent.posted) {
          const seen = await look(v);
          const values = await v.page.evaluate(([form, names]) => names.map((n) =>
            [...document.querySelector(form).elements].filter((el) => el.name === n).map((el) => el.value)), [FORM, rules.map((r) => r.name)]);
          assert.fail(`filled in (${JSON.stringify(values)}), the form did not go; the page tells ${JSON.stringify(
            seen.summary?.items ?? seen.marked.map((m) => m.message?.text))}`);
        }
        assert.deepEqual(sent.fields.getAll('skelvane'), [`${ACCOUNT}-${formNumber}`]);
        // As typed, or as the page's own script changes it without the block.
        for (const r of rules) {
          assert.deepEqual(sent.fields.getAll(r.name), baseline?.get(r.name) ?? r.values, `${r.name} as sent`);
          if (baseline && String(baseline.get(r.name)) !== String(r.values)) {
            t.diagnostic(`the page itself sends ${r.name} as ${JSON.stringify(baseline.get(r.name))}`);
          }
        }
      } else {
        assert.equal(sent.posted, false, 'the page\'s own constraints hold the form');
        await pause(50);
        await expectTold(v, still, words, describedBefore);
      }
    }
  } catch (e) {
    failure = e;
  } finally {
    await v.close();
  }
  const blamed = later.filter((e) => fromBlock(e, block, new Set(pageOwn)));
  const mine = [...newAtLoad(atLoad, pageOwn), ...blamed.map((e) => `${e.stack ?? e}`)];
  const own = atLoad.length + later.length - mine.length;
  if (own) t.diagnostic(`${own} error(s) of the page's own, thrown without the block too or outside it`);
  if (failure) {
    if (mine.length) failure.message += `\nscript errors from the block:\n${mine.join('\n')}`;
    throw failure;
  }
  assert.deepEqual(mine, [], 'script errors from the block');
}

// The page's own fault, and faults thrown through our functions: the error
// check must tell them apart.
const FAULT_PAGE = '<!DOCTYPE html>\n<html lang="en"><head><title>Faults</title>\n' +
  '<script>function ownFault() { throw new Error("the page\'s own fault"); }</script>\n</head><body>\n' +
  '<form name="f" method="post" action="mail.php"><p><input name="a"></p>' +
  '<p><input type="submit" value="Send"></p></form>\n</body></html>\n';
const FAULTS = [
  ['thrown by the page\'s own function', () => setTimeout(ownFault), false],
  ['thrown while a check of ours reads its field', () => setTimeout(() => skelvane_filledin(
    new Proxy({}, { get() { throw new Error('no field here'); } }))), true],
  ['naming a function of ours', () => setTimeout(() => window.skelvane_gone()), true],
];

export function realPagesSuite(engine) {
  describe('real pages with rules on up to three fields', { concurrency: AT_ONCE }, () => {
    let browser;
    let dir;
    before(async () => {
      browser = await launch(engine, { visitors: AT_ONCE });
      dir = tempDir();
    });
    after(async () => {
      await browser?.close();
      if (dir) fs.rmSync(dir, { recursive: true, force: true });
    });

    const files = fs.existsSync(REAL_PAGES) ? fs.readdirSync(REAL_PAGES).sort() : [];
    test('are there', () => assert.ok(files.length > 0, REAL_PAGES));
    files.forEach((name, i) => test(name, (t) =>
      realPage(browser, dir, path.join(REAL_PAGES, name), (i % 10) + 1, t)));

    test('an error is the block\'s when thrown in it or naming it, not when the page\'s own', async () => {
      const file = build(dir, FAULT_PAGE, { formNumber: 1, rules: ['a^0^1^0^0^Fill a'] });
      const v = await browser.visit(file);
      try {
        const got = [];
        v.page.on('pageerror', (e) => got.push(e));
        for (const [what, trigger, blamed] of FAULTS) {
          const n = got.length;
          await v.page.evaluate(`(${trigger})()`);
          for (const end = Date.now() + 3000; got.length === n && Date.now() < end;) await pause(25);
          assert.equal(got.length, n + 1, `${what}: one error`);
          assert.equal(fromBlock(got[n], blockLines(file), new Set()), blamed, `${what}: ${got[n].stack}`);
        }
      } finally {
        await v.close();
      }
    });
  });
}
