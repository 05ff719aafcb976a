// Updated pages in a real browser: every rule type, the presets, and the
// pages the validation script meets in the wild.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import {
  ACCOUNT, build, buildRefused, fieldNames, fill, field, FORM, launch, look, shot, submit, tempDir,
  visit,
} from './harness.mjs';

const REAL_PAGES = process.env.SKELVANE_REAL_PAGES ||
  path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'shared', 'realpages', 'pages');

let browser;
let dir;
before(async () => {
  browser = await launch();
  dir = tempDir();
});
after(async () => {
  await browser?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

function page({ fields, head = true, formAttrs = '', css = '', top = '', script = '' }) {
  const style = css ? `<style>${css}</style>` : '';
  const headPart = head
    ? `<head><meta charset="utf-8"><title>Order</title>${style}${script}</head>\n`
    : '';
  return `<!DOCTYPE html>\n<html lang="en">${headPart}<body>\n${top}` +
    `<form name="order" method="post" action="mail.php"${formAttrs}>\n${fields}\n` +
    '<p><input type="submit" value="Send"></p>\n</form>\n</body></html>\n';
}

const ENTRY_PAGE = page({ fields: '<p><label for="f">Entry</label> <input type="text" id="f" name="f"></p>' });

const messageOf = (rule) => rule.slice(rule.lastIndexOf('^') + 1);
const PASS = true;
const FAIL = false;
const PHONE = 'f^2^10^10^ ()-+^0^Enter a phone number';
const ZIP = 'f^2^5^9^-^0^Enter a zip code';
const DATE = 'f^2^6^6^-/^0^Enter a date';

// One field, one rule, one entry: passes (the form posts it as typed) or
// fails (the rule's message, the form stays).
const ENTRIES = [
  // filled-in: minimum and maximum characters, maximum 0 = no limit
  ['f^0^2^5^0^Two to five characters', 'ab', PASS],
  ['f^0^2^5^0^Two to five characters', '  abcde  ', PASS],
  ['f^0^2^5^0^Two to five characters', 'a', FAIL],
  ['f^0^2^5^0^Two to five characters', 'abcdef', FAIL],
  ['f^0^2^5^0^Two to five characters', '   ', FAIL],
  ['f^0^2^5^1^Two to five characters', '', PASS],
  ['f^0^2^5^1^Two to five characters', 'a', FAIL],
  ['f^0^0^0^0^Please fill this in', '', FAIL],
  ['f^0^1^0^0^Please fill this in', 'x'.repeat(400), PASS],
  ['f^0^2^2^0^Two characters', '\u{1F600}\u00E9', PASS],
  // e-mail: a valid address with a dot in its domain
  ['f^1^0^Enter a valid address', 'a@b.co', PASS],
  ['f^1^0^Enter a valid address', 'first.last+tag@sub.example.org', PASS],
  ['f^1^0^Enter a valid address', ' a@b.co ', PASS],
  ['f^1^0^Enter a valid address', 'kim@b\u00FCcher.de', PASS],
  ['f^1^0^Enter a valid address', 'a@b', FAIL],
  ['f^1^0^Enter a valid address', 'a b@c.com', FAIL],
  ['f^1^0^Enter a valid address', '@b.com', FAIL],
  ['f^1^0^Enter a valid address', 'a@@b.com', FAIL],
  ['f^1^0^Enter a valid address', 'a@b..com', FAIL],
  ['f^1^0^Enter a valid address', 'a@-b.com', FAIL],
  ['f^1^0^Enter a valid address', 'a@b.com.', FAIL],
  ['f^1^0^Enter a valid address', 'j\u00F6rg@b.com', FAIL],
  ['f^1^0^Enter a valid address', '', FAIL],
  ['f^1^1^Enter a valid address', '', PASS],
  ['f^1^1^Enter a valid address', 'nobody', FAIL],
  // digit sequences: the phone, zip and date presets
  [PHONE, '(555) 123-4567', PASS],
  [PHONE, '+1 555 123 456', PASS],
  [PHONE, '+1 555 123 4567', FAIL],
  [PHONE, '555-1234', FAIL],
  [PHONE, '555.123.4567', FAIL],
  [ZIP, '12345', PASS],
  [ZIP, ' 12345-6789 ', PASS],
  [ZIP, '1234', FAIL],
  [ZIP, '12345 6789', FAIL],
  [ZIP, '1234567890', FAIL],
  [ZIP, '', FAIL],
  ['f^2^5^9^-^1^Enter a zip code', '', PASS],
  ['f^2^5^9^-^1^Enter a zip code', 'abcde', FAIL],
  [DATE, '12/31/99', PASS],
  [DATE, '31-12-99', PASS],
  [DATE, '12.31.99', FAIL],
  [DATE, '12/31/1999', FAIL],
  ['f^2^3^0^^0^Three digits or more', '12345678901234567890', PASS],
  ['f^2^0^0^-^0^Digits please', '--', FAIL],
  // number values: decimals and a minus sign, maximum 0 = no limit
  ['f^3^1^100^0^A number from 1 to 100', '1', PASS],
  ['f^3^1^100^0^A number from 1 to 100', ' 99.5 ', PASS],
  ['f^3^1^100^0^A number from 1 to 100', '100', PASS],
  ['f^3^1^100^0^A number from 1 to 100', '0.5', FAIL],
  ['f^3^1^100^0^A number from 1 to 100', '100.01', FAIL],
  ['f^3^1^100^0^A number from 1 to 100', 'ten', FAIL],
  ['f^3^1^100^0^A number from 1 to 100', '1,5', FAIL],
  ['f^3^1^100^0^A number from 1 to 100', '1e1', FAIL],
  ['f^3^1^100^0^A number from 1 to 100', '', FAIL],
  ['f^3^1^100^1^A number from 1 to 100', '', PASS],
  ['f^3^-10^10^0^From -10 to 10', '-2.5', PASS],
  ['f^3^-10^10^0^From -10 to 10', '-10.5', FAIL],
  ['f^3^5^0^0^At least 5', '123456789', PASS],
  ['f^3^5^0^0^At least 5', '4.99', FAIL],
];

const TEL3 = '<p><input name="tel"> <input name="tel"> <input name="tel"></p>';
const OLD_BLOCK = [
  '<!-- SKELVANE-BEGIN -->', '<script type="text/javascript">', '<!--',
  'function skelvane_sub() {', '/*',
  '//SKDATA:qty^3^^10^0^Quantity from 0 to 10:;nick^0^abc^4^0^Nickname, at most 4 characters:;',
  '*/', 'b=0;', 'errmsg="Quantity from 0 to 10";', 'min=;', 'max=10;',
  'if (! skelvane_number(document.order.qty) ) return false ;', '', '}', '-->', '</script>',
  '<!-- SKELVANE-END -->', '',
].join('\r\n');
const OLD_PAGE = '<html><head><title>Old</title>\r\n' + OLD_BLOCK + '</head><body>\r\n' +
  '<form name="order" method="post" action="https://www.skelvane.com/cgi-bin/process.cgi" ' +
  ' onsubmit=" return skelvane_sub()" ><input type="hidden" name="skelvane" value="12864-1">\r\n' +
  'Quantity <input name="qty"> Nickname <input name="nick">\r\n' +
  '<input type="submit" value="Send"></form></body></html>\r\n';
const HOSTILE = '* { color: #fff !important; background: #fff !important; font-size: 0 !important; ' +
  'letter-spacing: -1em !important; } span, [role=alert] { display: none !important; ' +
  'visibility: hidden !important; opacity: 0 !important; position: absolute !important; ' +
  'left: -9999px !important; } input { font-size: 16px !important; padding: 4px !important; }';
const GRID = 'form { display: grid; grid-template-columns: 8em 12em; gap: 4px; } form > p { display: contents; }';

// Pages and sequences of submits. A step either posts (with the fields it
// filled, and `post` for anything else) or shows one message `error` at
// the field `at` ([name, index]); `native` takes the browser's own words
// for that field as the message.
const CASES = [
  {
    name: 'an error message with quotes, backslashes and markup is shown as written',
    page: ENTRY_PAGE,
    rules: ['f^0^3^0^0^Type "yes" or \'no\' \\ C:\\path <b>now<i>'],
    steps: [{ fill: { f: 'x' }, error: 'Type "yes" or \'no\' \\ C:\\path <b>now<i>', at: ['f'] },
      { fill: { f: 'yes' } }],
    check: async ({ page }) => {
      assert.equal(await page.locator('[role=alert] b, [role=alert] i').count(), 0);
    },
  },
  {
    name: 'an empty error message still tells the visitor something',
    page: ENTRY_PAGE,
    rules: ['f^0^1^0^0^'],
    steps: [{ fill: {}, error: 'Please check this entry.', at: ['f'] }],
  },
  {
    name: 'stored rules of an older page with empty and non-numeric minimums',
    page: OLD_PAGE,
    rules: null,
    steps: [
      { fill: { qty: '-1', nick: 'bob' }, error: 'Quantity from 0 to 10', at: ['qty'] },
      { fill: { qty: '5', nick: '' }, error: 'Nickname, at most 4 characters', at: ['nick'] },
      { fill: { nick: 'bobby' }, error: 'Nickname, at most 4 characters', at: ['nick'] },
      { fill: { qty: '0', nick: 'b' } },
    ],
    text: (html) => {
      assert.equal(html.split('SKELVANE-BEGIN').length, 2);
      assert.match(html, /min=0;\r\n/);
    },
  },
  {
    name: 'field names items[] and my-field',
    page: page({ fields: '<p><input name="items[]"> <input name="my-field"></p>' }),
    rules: ['items[]^0^1^0^0^Name an item', 'my-field^2^3^3^^0^Three digits'],
    steps: [
      { fill: { 'items[]': '', 'my-field': '123' }, error: 'Name an item', at: ['items[]'] },
      { fill: { 'items[]': 'pen', 'my-field': '12' }, error: 'Three digits', at: ['my-field'] },
      { fill: { 'my-field': '123' } },
    ],
    text: (html) => assert.ok(html.includes('document.forms["order"].elements["my-field"]')),
  },
  {
    name: 'a page without a head',
    page: page({ head: false, fields: '<p>Mail <input name="f"></p>' }),
    rules: ['f^1^0^Enter a valid address'],
    steps: [{ fill: { f: 'a@b' }, error: 'Enter a valid address', at: ['f'] },
      { fill: { f: 'a@b.co' } }],
  },
  {
    name: 'a page built twice keeps only the second rules',
    page: ENTRY_PAGE,
    twice: ['f^0^10^0^0^The first build\'s rule'],
    rules: ['f^1^0^The second build\'s rule'],
    steps: [{ fill: { f: 'abc' }, error: 'The second build\'s rule', at: ['f'] },
      { fill: { f: 'a@b.co' } }],
    text: (html) => {
      assert.equal(html.split('SKELVANE-BEGIN').length, 2);
      assert.equal(html.split('name="skelvane"').length, 2);
    },
  },
  {
    name: 'a form that had its own onsubmit',
    page: page({ formAttrs: ' onsubmit="document.title = \'old handler\'; return false"',
      fields: '<p><input name="f"></p>' }),
    rules: ['f^0^1^0^0^Please fill this in'],
    steps: [{ fill: { f: '' }, error: 'Please fill this in', at: ['f'] }, { fill: { f: 'x' } }],
    check: async ({ page }) => assert.notEqual(await page.title(), 'old handler'),
  },
  {
    name: 'a name shared by several inputs: each is checked',
    page: page({ fields: TEL3 }),
    rules: ['tel^2^3^0^-^1^Digits only'],
    steps: [
      { fill: [['tel', '123', 0], ['tel', '45x', 1], ['tel', '', 2]], error: 'Digits only', at: ['tel', 1] },
      { fill: [['tel', '456', 1]] },
    ],
  },
  {
    name: 'a radio group answers as one',
    page: page({ fields: '<p><label><input type="radio" name="size" value="S"> Small</label> ' +
      '<label><input type="radio" name="size" value="L"> Large</label></p>' }),
    rules: ['size^0^1^0^0^Choose a size'],
    steps: [
      { fill: {}, error: 'Choose a size', at: ['size', 1], focus: ['size', 0], marked: 2 },
      { fill: [['size', 'L', 1]], post: { size: 'L' } },
    ],
  },
  {
    name: 'a check box must be ticked; the message follows its label',
    page: page({ fields: '<p><input type="checkbox" id="agree" name="agree" value="yes">' +
      '<label for="agree">I agree</label></p>' }),
    rules: ['agree^0^1^0^0^Please agree'],
    steps: [{ fill: {}, error: 'Please agree', at: ['agree'] },
      { fill: [['agree', 'yes']], post: { agree: 'yes' } }],
    check: async ({ page }) => {
      const follows = await page.evaluate(() =>
        document.querySelector('label[for=agree]').nextElementSibling?.getAttribute('role') ?? '');
      assert.equal(follows, 'alert');
    },
  },
  {
    name: 'a select',
    page: page({ fields: '<p><select name="colour"><option value="">Choose</option>' +
      '<option>Red</option><option>Blue</option></select></p>' }),
    rules: ['colour^0^1^0^0^Choose a colour'],
    steps: [{ fill: {}, error: 'Choose a colour', at: ['colour'] },
      { fill: { colour: 'Blue' } }],
  },
  {
    name: 'a textarea',
    page: page({ fields: '<p><textarea name="note" rows="3"></textarea></p>' }),
    rules: ['note^0^10^40^0^Ten to forty characters'],
    steps: [{ fill: { note: 'short\n' }, error: 'Ten to forty characters', at: ['note'] },
      { fill: { note: 'a longer\nnote here' } }],
  },
  {
    name: 'a rule whose field is missing lets the other rules work',
    page: ENTRY_PAGE,
    rules: ['gone^0^1^0^0^Never shown', 'f^1^0^Enter a valid address'],
    steps: [{ fill: { f: 'x' }, error: 'Enter a valid address', at: ['f'] },
      { fill: { f: 'a@b.co' } }],
  },
  {
    name: 'rules on disabled fields are skipped',
    page: page({ fields: '<p><input name="f"> <input name="off" disabled></p>' +
      '<fieldset disabled><input name="inside"></fieldset>' }),
    rules: ['off^0^1^0^0^Never shown', 'inside^0^1^0^0^Never shown', 'f^0^1^0^0^Fill me'],
    steps: [{ fill: {}, error: 'Fill me', at: ['f'] }, { fill: { f: 'x' } }],
  },
  {
    name: 'the next submit clears earlier messages and marks',
    page: page({ fields: '<p><input name="a" aria-describedby="hint-a"> <span id="hint-a">Your name</span></p>' +
      '<p><input name="c"></p>' }),
    rules: ['a^0^1^0^0^Enter a name', 'c^1^0^Enter an address'],
    steps: [
      { fill: {}, error: 'Enter a name', at: ['a'], describedby: ['hint-a'],
        description: 'Your name Error: Enter a name' },
      { fill: { a: 'x' }, error: 'Enter an address', at: ['c'] },
    ],
    check: async ({ page }) => {
      const a = await field(page, 'a');
      assert.equal(await a.getAttribute('aria-describedby'), 'hint-a');
      assert.equal(await a.getAttribute('aria-invalid'), null);
    },
  },
  {
    name: 'hostile page CSS leaves the message readable',
    page: page({ css: HOSTILE, fields: '<p><span>Entry</span> <input name="f"></p>' }),
    rules: ['f^0^4^0^0^At least four characters'],
    steps: [{ fill: { f: 'abc' }, error: 'At least four characters', at: ['f'] },
      { fill: { f: 'abcd' } }],
    shot: 'hostile-css',
  },
  {
    name: 'a grid layout keeps its columns',
    page: page({ css: GRID, fields: '<p><label for="a">Name</label><input id="a" name="a"></p>' +
      '<p><label for="c">Mail</label><input id="c" name="c"></p>' }),
    rules: ['a^0^1^0^0^Enter a name'],
    steps: [{ fill: {}, error: 'Enter a name', at: ['a'] }],
    check: async ({ page }) => {
      const [x1, x2] = await page.evaluate(() => [...document.querySelectorAll('label')]
        .map((l) => l.getBoundingClientRect().x));
      assert.equal(x2, x1);
    },
  },
  {
    name: 'a field inside its label keeps its name',
    page: page({ fields: '<p><label>Your name <input name="who"></label></p>' }),
    rules: ['who^0^2^0^0^At least two letters'],
    steps: [{ fill: { who: 'x' }, error: 'At least two letters', at: ['who'], name: 'Your name' }],
  },
  {
    name: 'a field far down the page is scrolled into view',
    page: page({ top: '<div style="height: 3000px">Intro</div>',
      fields: '<p><input name="f"></p><div style="height: 3000px"></div>' }),
    rules: ['f^0^1^0^0^Please fill this in'],
    steps: [{ fill: {}, error: 'Please fill this in', at: ['f'] }],
  },
  {
    name: 'fields placed absolutely get the message right under them',
    page: page({ css: 'body { position: absolute; } input { position: absolute; left: 120px; }',
      fields: '<input name="a" style="top: 40px"><input name="c" style="top: 80px">' }),
    rules: ['c^0^1^0^0^Please fill this in'],
    steps: [{ fill: { a: 'x' }, error: 'Please fill this in', at: ['c'] }],
    check: async ({ page }) => {
      const [f, box] = await page.evaluate(() => [document.querySelector('[name=c]'),
        document.querySelector('[role=alert]')].map((el) => el.getBoundingClientRect().toJSON()));
      assert.equal(box.left, f.left);
      assert.ok(box.top >= f.bottom && box.top < f.bottom + 20, `${box.top} under ${f.bottom}`);
    },
  },
  {
    name: 'the first failing rule is the one shown',
    page: page({ fields: '<p><input name="a"> <input name="c"></p>' }),
    rules: ['c^0^1^0^0^C first', 'a^0^1^0^0^A second'],
    steps: [{ fill: {}, error: 'C first', at: ['c'] }],
  },
  {
    name: 'required with a rule: the rule\'s message, not the browser\'s bubble',
    page: page({ fields: '<p><input name="f" required></p>' }),
    rules: ['f^0^3^0^0^Three or more'],
    steps: [{ fill: {}, error: 'Three or more', at: ['f'] }, { fill: { f: 'abc' } }],
  },
  {
    name: 'the form\'s own constraints follow the rules, told the same way',
    page: page({ fields: '<p><input name="f"> <input name="g" required> ' +
      '<input name="h" type="email"></p>' }),
    rules: ['f^0^1^0^0^Fill f'],
    steps: [
      { fill: {}, error: 'Fill f', at: ['f'] },
      { fill: { f: 'x' }, native: true, at: ['g'] },
      { fill: { g: 'y', h: 'not an address' }, native: true, at: ['h'] },
      { fill: { h: 'a@b.co' } },
    ],
  },
  {
    name: 'a form its author set to novalidate is not checked by the browser\'s rules',
    page: page({ formAttrs: ' novalidate', fields: '<p><input name="f"> <input name="g" required></p>' }),
    rules: ['f^0^1^0^0^Fill f'],
    steps: [{ fill: {}, error: 'Fill f', at: ['f'] }, { fill: { f: 'x' } }],
  },
  {
    name: 'a form renamed by the page\'s script is let through',
    page: page({ fields: '<p><input name="f"></p>',
      script: '<script>addEventListener("DOMContentLoaded", function () {' +
        ' document.forms[0].name = "renamed"; });</script>' }),
    rules: ['f^0^1^0^0^Never shown'],
    steps: [{ fill: {} }],
  },
];

function fills(entries) {
  return Array.isArray(entries) ? entries : Object.entries(entries).map(([name, value]) => [name, value, 0]);
}

function luminance(rgb) {
  const [r, g, b] = rgb.match(/[\d.]+/g).slice(0, 3).map((v) => {
    const c = Number(v) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// What every failing submit must show, whatever the page.
async function expectError(v, step, message) {
  const seen = await look(v.page);
  assert.equal(seen.alerts.length, 1, 'exactly one alert');
  const box = seen.alerts[0];
  assert.equal(box.text, `Error: ${message}`);
  assert.equal(box.prefix, 'Error: ');
  assert.ok(box.prefixBox.width <= 1 && box.prefixBox.height <= 1, 'prefix visually hidden');
  assert.notEqual(box.prefixDisplay, 'none', 'prefix still read out');
  assert.equal(box.display, 'block');
  assert.equal(box.visibility, 'visible');
  assert.ok(box.fontSize >= 12, `font size ${box.fontSize}`);
  assert.ok(box.rect.height >= 12 && box.rect.width >= 40, 'message has room');
  assert.ok(contrast(box.color, box.background) >= 4.5, `${box.color} on ${box.background}`);
  assert.ok(box.onTop, 'nothing covers the message');
  assert.ok(box.inView, 'message scrolled into view');
  const [atName, atIndex = 0] = step.at;
  assert.deepEqual(box.after, { name: atName, index: atIndex }, 'message follows its field');
  assert.equal(box.inLabel, false);

  const [focusName, focusIndex = 0] = step.focus ?? step.at;
  assert.equal(seen.active?.name, focusName, 'focus on the field');
  assert.equal(seen.active.index, focusIndex);
  assert.ok(seen.active.inView, 'field scrolled into view');
  assert.deepEqual(seen.active.describedby.split(' '), [...(step.describedby ?? []), box.id]);
  assert.equal(seen.active.invalid, 'true');
  assert.equal(seen.marked.length, step.marked ?? 1);
  for (const m of seen.marked) assert.deepEqual(m, { name: atName, invalid: 'true' });
  assert.equal(seen.ax.description, step.description ?? `Error: ${message}`);
  assert.equal(seen.ax.invalid, 'true');
  if (step.name !== undefined) assert.equal(seen.ax.name, step.name);
}

async function run(c, formNumber) {
  let file = build(dir, c.page, { formNumber, rules: c.twice ?? c.rules });
  if (c.twice) file = build(dir, null, { formNumber, rules: c.rules, from: file });
  if (c.text) c.text(fs.readFileSync(file, 'latin1'));
  // A case's own check looks at the page as its last failing step left it.
  const checkAt = c.steps.findLastIndex((s) => s.error || s.native);
  const v = await visit(browser, file);
  try {
    for (const [i, step] of c.steps.entries()) {
      const typed = fills(step.fill);
      for (const [name, value, index = 0] of typed) await fill(v.page, name, value, index);
      const message = step.native
        ? await (await field(v.page, ...step.at)).evaluate((el) => el.validationMessage)
        : step.error;
      const result = await submit(v);
      if (message !== undefined) {
        assert.ok(message.length > 0);
        assert.equal(result.posted, false, `step ${i + 1} must not post`);
        assert.equal(result.sent, 0);
        await expectError(v, step, message);
        if (c.shot) await shot(v.page, c.shot);
        if (c.check && i === checkAt) await c.check(v);
      } else {
        assert.equal(result.posted, true, `step ${i + 1} must post`);
        assert.equal(result.method, 'POST');
        assert.deepEqual(result.fields.getAll('skelvane'), [`${ACCOUNT}-${formNumber}`]);
        const all = new Map();
        for (const [name, value, index = 0] of c.steps.slice(0, i + 1).flatMap((s) => fills(s.fill))) {
          if (!all.has(name)) all.set(name, []);
          all.get(name)[index] = value;
        }
        for (const [name, values] of all) {
          const posted = result.fields.getAll(name);
          values.forEach((value, index) => {
            // Forms send line breaks as CR LF.
            const sent = value.replace(/\r?\n/g, '\r\n');
            if (step.post?.[name] === undefined) assert.equal(posted[index], sent, name);
          });
        }
        for (const [name, value] of Object.entries(step.post ?? {})) {
          assert.deepEqual(result.fields.getAll(name), [value]);
        }
      }
    }
    assert.deepEqual(v.errors, [], 'no script errors');
  } finally {
    await v.context.close();
  }
}

describe('rule types', { concurrency: 3 }, () => {
  ENTRIES.forEach(([rule, typed, verdict], i) => {
    const step = verdict === PASS
      ? { fill: { f: typed } }
      : { fill: { f: typed }, error: messageOf(rule), at: ['f'] };
    test(`${rule} with ${JSON.stringify(typed).slice(0, 40)} ${verdict ? 'passes' : 'fails'}`,
      () => run({ page: ENTRY_PAGE, rules: [rule], steps: [step] }, (i % 10) + 1));
  });
});

describe('pages', { concurrency: 3 }, () => {
  CASES.forEach((c, i) => test(c.name, () => run(c, (i % 10) + 1)));
});

// Pages nobody on this project wrote: a filled-in rule on the first text
// field of the processed form. Left empty, the visitor is told; filled in,
// the form goes to the processor, unless the page's own constraints stop it,
// which must then be told the same way.
describe('real pages', { concurrency: 3 }, () => {
  const files = fs.existsSync(REAL_PAGES) ? fs.readdirSync(REAL_PAGES).sort() : [];
  test('are there', () => assert.ok(files.length > 0, REAL_PAGES));
  files.forEach((name, i) => test(name, async (t) => {
    const source = path.join(REAL_PAGES, name);
    const formNumber = (i % 10) + 1;
    let plain;
    try {
      plain = build(dir, null, { formNumber, rules: ['zz-none^0^1^0^0^-'], from: source });
    } catch (e) {
      // No form, or no head and no body: the engine's own tests cover these.
      assert.equal(e.status, 1, String(e.stderr));
      t.skip(String(e.stderr).trim());
      return;
    }
    const names = fieldNames(source);
    const first = await visit(browser, plain);
    let target;
    try {
      target = await first.page.evaluate(({ form, names }) => {
        const owned = [...document.querySelector(form).elements];
        return names.find((n) => {
          const same = owned.filter((el) => el.name === n);
          const el = same[0];
          if (same.length !== 1 || !/^(text|email|tel|url|search|password|textarea)$/.test(el.type)) {
            return false;
          }
          const r = el.getBoundingClientRect();
          return r.width > 0 && r.height > 0 && !el.disabled && !el.readOnly;
        }) ?? null;
      }, { form: FORM, names });
    } finally {
      await first.context.close();
    }
    if (target === null) {
      t.skip('no visible text field in the processed form');
      return;
    }
    const message = 'Please fill in this field';
    const file = build(dir, null, { formNumber, rules: [`${target}^0^1^0^0^${message}`], from: source });
    const v = await visit(browser, file);
    try {
      await fill(v.page, target, '');
      const empty = await submit(v);
      if (empty.posted) {
        // Some pages put a hint back into a field left empty when it loses
        // the focus: then the entry was not empty, and may go.
        assert.notEqual(empty.fields.get(target), '');
        return;
      }
      await expectError(v, { at: [target] }, message);
      const control = await field(v.page, target);
      const entry = await control.evaluate((el) => ({ email: 'kim@example.org',
        url: 'https://example.org/', tel: '5551234' })[el.type] ?? 'Kim');
      await control.fill(entry);
      const passed = await submit(v);
      if (passed.posted) {
        assert.deepEqual(passed.fields.getAll('skelvane'), [`${ACCOUNT}-${formNumber}`]);
        assert.equal(passed.fields.get(target), entry);
      } else {
        const seen = await look(v.page);
        const own = await v.page.evaluate(() => document.activeElement.validationMessage);
        await expectError(v, { at: [seen.active.name, seen.active.index] }, own);
      }
      assert.deepEqual(v.errors.filter((e) => /skelvane/i.test(e)), []);
    } finally {
      await v.context.close();
    }
  }));
});

describe('around the pages', () => {
  test('a rule with "</script>" is refused and nothing is written', () => {
    const refused = buildRefused(dir, ENTRY_PAGE, ['f^0^1^0^0^Oops</script><script>alert(1)']);
    assert.equal(refused.status, 2);
    assert.match(refused.stderr, /"<\/"/);
    assert.equal(refused.wrote, false);
  });

  test('the script adds only the names the rule lines need to the global scope', async () => {
    const file = build(dir, ENTRY_PAGE, { formNumber: 4, rules: ['f^2^3^0^-^0^Digits'] });
    const v = await visit(browser, file);
    try {
      const names = (p) => p.evaluate(() => Object.getOwnPropertyNames(window));
      const original = path.join(dir, 'original.html');
      fs.writeFileSync(original, ENTRY_PAGE);
      const plain = await v.context.newPage();
      await plain.goto(pathToFileURL(original).href);
      const base = new Set(await names(plain));
      const added = async () => (await names(v.page)).filter((n) => !base.has(n)).sort();
      assert.deepEqual(await added(), ['skelvane_email', 'skelvane_filledin', 'skelvane_number',
        'skelvane_numseq', 'skelvane_sub']);
      await fill(v.page, 'f', 'x');
      assert.equal((await submit(v)).posted, false);
      assert.deepEqual(await added(), ['b', 'errmsg', 'max', 'min', 'punct', 'skelvane_email',
        'skelvane_filledin', 'skelvane_number', 'skelvane_numseq', 'skelvane_sub']);
      assert.deepEqual(v.errors, []);
    } finally {
      await v.context.close();
    }
  });
});
