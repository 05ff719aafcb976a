// Updated pages in a real browser: every rule type, the presets, several
// failing fields at once, where the summary stands and the script's words
// in the page's language. suite(engine) registers the same tables for
// either engine; the real pages are real_pages.mjs's.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  ACCOUNT, audit, build, buildRefused, contrast, fill, field, focusedAs, FORM, launch, look, pause,
  shot, submit, tempDir, until,
} from './harness.mjs';

// The rules axe-core holds the elements the template adds to: WCAG 2.2,
// levels A and AA (text spacing, target sizes, contrast, names among them).
// Tests of a table that run at once.
const AT_ONCE = 3;

const WCAG = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa'];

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
  'letter-spacing: -1em !important; word-spacing: -1em !important; line-height: 0 !important; } ' +
  'span, div, h2, ul, li, a, [role=alert] { display: none !important; ' +
  'visibility: hidden !important; opacity: 0 !important; position: absolute !important; ' +
  'left: -9999px !important; } input { font-size: 16px !important; padding: 4px !important; }';
const TEXT_SPACING = '* { line-height: 1.5 !important; letter-spacing: .12em !important; ' +
  'word-spacing: .16em !important; } p { margin-bottom: 2em !important; }';
const GRID = 'form { display: grid; grid-template-columns: 8em 12em; gap: 4px; } form > p { display: contents; }';

// A form of five labelled fields; the last is the form's own required one.
const LABELLED = [['name', 'Name'], ['mail', 'E-mail'], ['zip', 'Zip code'], ['qty', 'Quantity'],
  ['note', 'Note', ' required']];
const FIVE = page({ fields: LABELLED.map(([n, label, more = '']) =>
  `<p><label for="${n}">${label}</label> <input id="${n}" name="${n}"${more}></p>`).join('\n') });
const NAME = 'name^0^1^0^0^Enter your name';

// The script's words the visitor should read, written out here apart from
// the template's packed table.
// Pages are written byte for byte: these in UTF-8, as their meta says.
const utf8 = (html) => Buffer.from(html, 'utf8').toString('latin1');

const DUTCH = { prefix: 'Fout: ', heading: (n) => `${n} ${n === 1 ? 'veld vraagt' : 'velden vragen'} aandacht` };
const GERMAN = { prefix: 'Fehler: ', heading: (n) => `${n} ${n === 1 ? 'Eingabe ist' : 'Eingaben sind'} zu prüfen` };
const POLISH = { prefix: 'Błąd: ',
  heading: (n) => ({ 1: '1 pole wymaga', 2: '2 pola wymagają', 3: '3 pola wymagają', 4: '4 pola wymagają',
    5: '5 pól wymaga' })[n] + ' uwagi' };
const ARABIC = { prefix: 'خطأ: ', heading: (n) => (n === 2 ? 'حقلان يحتاجان إلى انتباه' : null) };
const JAPANESE = { prefix: 'エラー：', heading: (n) => `${n}件の項目を確認してください` };

// Where the summary stands: its parent, the nodes before it there that
// are not blank text, the element after it, and whether every label,
// legend and heading of the form lies below it.
function summaryPlace() {
  const s = document.querySelector('[role=group][tabindex="-1"]');
  const before = [];
  for (let n = s.parentNode.firstChild; n !== s; n = n.nextSibling) {
    if (n.nodeType === 1) before.push(`${n.tagName} ${n.type ?? ''}`.trim());
    else if (n.nodeType === 3 && n.data.trim()) before.push('text');
  }
  const bottom = s.getBoundingClientRect().bottom;
  const form = document.querySelector('form[onsubmit*="skelvane_sub"]');
  const below = [...form.querySelectorAll('label, legend, h1, h3, h4')]
    .every((el) => el.getBoundingClientRect().top >= bottom);
  return { parent: s.parentNode.tagName, before, next: s.nextElementSibling.tagName, below };
}
const MAIL = 'mail^1^0^Enter a valid address';
const MAIL_FILLED = 'mail^0^1^0^0^Enter your address';
const ZIP5 = 'zip^2^5^5^^0^Five digits';
const QTY = 'qty^3^1^10^0^From 1 to 10';
const FIXED = { note: 'n' };

// Pages and sequences of steps. A step fills fields, then:
// - submits and posts (with the fields it filled, and `post` for anything
//   else), when it names no error;
// - submits and fails: `error` at the field `at` ([name, index]), or
//   `errors`, a list of such, in form order; `native` takes the browser's
//   own words for that field as the message;
// - or `leave`s the field it filled last ('tab', or ['click', name]) and
//   expects `shows`, the errors still told, with the focus at `focus`.
const CASES = [
  {
    name: 'an error message with quotes, backslashes and markup is shown as written',
    page: ENTRY_PAGE,
    rules: ['f^0^3^0^0^Type "yes" or \'no\' \\ C:\\path <b>now<i>'],
    steps: [{ fill: { f: 'x' }, error: 'Type "yes" or \'no\' \\ C:\\path <b>now<i>', at: ['f'] },
      { fill: { f: 'yes' } }],
    check: async ({ page }) => {
      assert.equal(await page.evaluate(() => document.querySelectorAll('[role=alert] b, [role=alert] i').length), 0);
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
      { fill: { 'items[]': '', 'my-field': '1' },
        errors: [{ error: 'Name an item', at: ['items[]'] }, { error: 'Three digits', at: ['my-field'] }] },
      { fill: { 'items[]': 'pen', 'my-field': '123' } },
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
    name: 'inputs sharing a name are one field: its failing inputs marked, the message once after the last',
    page: page({ fields: TEL3 }),
    rules: ['tel^2^3^0^-^1^Digits only'],
    steps: [
      { fill: [['tel', '123', 0], ['tel', '45x', 1], ['tel', '', 2]], error: 'Digits only', at: ['tel', 2],
        focus: ['tel', 1], marks: [['tel', 1]] },
      { fill: [['tel', 'x', 0], ['tel', '456', 1], ['tel', '7-', 2]], error: 'Digits only', at: ['tel', 2],
        focus: ['tel', 0], marks: [['tel', 0], ['tel', 2]] },
      { fill: [['tel', '123', 0], ['tel', '', 2]] },
    ],
  },
  {
    name: 'two empty items[] boxes and a name: two entries, the items once; fixing one box unmarks it',
    page: page({ fields: '<p><label for="i1">Items</label> <input id="i1" name="items[]"> ' +
      '<input name="items[]" aria-label="Second item"></p><p><label for="name">Name</label> <input id="name" name="name"></p>' }),
    rules: ['items[]^0^1^0^0^Name an item', NAME],
    steps: [
      { fill: {}, errors: [{ error: 'Name an item', at: ['items[]', 1], focus: ['items[]', 0],
        marks: [['items[]', 0], ['items[]', 1]] }, { error: 'Enter your name', at: ['name'] }] },
      { fill: [['items[]', 'pen', 0]], leave: 'tab', focus: ['items[]', 1],
        shows: [{ error: 'Name an item', at: ['items[]', 1] }, { error: 'Enter your name', at: ['name'] }] },
      { fill: [['items[]', 'ink', 1]], leave: 'tab', focus: ['name'], shows: [{ error: 'Enter your name', at: ['name'] }] },
      { fill: { name: 'Kim' } },
    ],
  },
  {
    name: 'a radio group answers as one',
    page: page({ fields: '<p><label><input type="radio" name="size" value="S"> Small</label> ' +
      '<label><input type="radio" name="size" value="L"> Large</label></p>' }),
    rules: ['size^0^1^0^0^Choose a size'],
    steps: [
      { fill: {}, error: 'Choose a size', at: ['size', 1], focus: ['size', 0], marks: [['size', 0], ['size', 1]] },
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
    name: 'the next submit clears earlier messages, marks and the summary',
    page: page({ fields: '<p><input name="a" aria-describedby="hint-a"> <span id="hint-a">Your name</span></p>' +
      '<p><input name="c"></p>' }),
    rules: ['a^0^1^0^0^Enter a name', 'c^1^0^Enter an address'],
    steps: [
      { fill: {}, errors: [{ error: 'Enter a name', at: ['a'], describedby: ['hint-a'],
        description: 'Your name Error: Enter a name' }, { error: 'Enter an address', at: ['c'] }] },
      { fill: { a: 'x' }, error: 'Enter an address', at: ['c'] },
    ],
    check: async ({ page }) => {
      const a = await field(page, 'a');
      assert.equal(await a.evaluate((el) => el.getAttribute('aria-describedby')), 'hint-a');
      assert.equal(await a.evaluate((el) => el.getAttribute('aria-invalid')), null);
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
    name: 'hostile page CSS leaves the summary readable',
    page: page({ css: HOSTILE, fields: '<p><span>Name</span> <input name="name"></p>' +
      '<p><span>Mail</span> <input name="mail"></p>' }),
    rules: [NAME, MAIL],
    steps: [{ fill: {}, errors: [{ error: 'Enter your name', at: ['name'] },
      { error: 'Enter a valid address', at: ['mail'] }] }],
    shot: 'hostile-css-summary',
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
    name: 'a grid layout keeps its columns under the summary, which spans them',
    page: page({ css: GRID, fields: '<p><label for="a">Name</label><input id="a" name="a"></p>' +
      '<p><label for="c">Mail</label><input id="c" name="c"></p>' }),
    rules: ['a^0^1^0^0^Enter a name', 'c^1^0^Enter an address'],
    steps: [{ fill: {}, errors: [{ error: 'Enter a name', at: ['a'] }, { error: 'Enter an address', at: ['c'] }] }],
    check: async ({ page }) => {
      const [labels, fields, summary] = await page.evaluate(() => [
        [...document.querySelectorAll('label')].map((l) => l.getBoundingClientRect().x),
        [...document.querySelectorAll('input[id]')].map((l) => l.getBoundingClientRect().x),
        document.querySelector('[role=group]').getBoundingClientRect().toJSON()]);
      assert.equal(labels[1], labels[0]);
      assert.equal(fields[1], fields[0]);
      assert.equal(summary.x, labels[0]);
      assert.ok(summary.right >= fields[0] + 100, 'the summary spans both columns');
    },
  },
  {
    name: 'a form laid out in a table: the summary goes above the table',
    page: '<!DOCTYPE html>\n<html lang="en"><head><title>Order</title></head><body>\n<table>' +
      '<form name="order" method="post" action="mail.php">' +
      '<tr><td><label for="a">Name</label></td><td><input id="a" name="a"></td></tr>\n' +
      '<tr><td><label for="c">Mail</label></td><td><input id="c" name="c"></td></tr>\n' +
      '<tr><td></td><td><input type="submit" value="Send"></td></tr></form></table></body></html>\n',
    rules: ['a^0^1^0^0^Enter a name', 'c^1^0^Enter an address'],
    steps: [{ fill: {}, errors: [{ error: 'Enter a name', at: ['a'] }, { error: 'Enter an address', at: ['c'] }] },
      { fill: { a: 'Kim', c: 'kim@b.co' } }],
    check: async ({ page }) => {
      const next = await page.evaluate(() => document.querySelector('[role=group]').nextElementSibling.tagName);
      assert.equal(next, 'TABLE');
    },
  },
  {
    name: 'fields in the form\'s own text: the summary goes above the line of the first',
    page: page({ fields: 'Name: <input name="a"> Mail: <input name="c">' }),
    rules: ['a^0^1^0^0^Enter a name', 'c^1^0^Enter an address'],
    steps: [{ fill: {}, errors: [{ error: 'Enter a name', at: ['a'] }, { error: 'Enter an address', at: ['c'] }] }],
    check: async ({ page }) => {
      const text = await page.evaluate(() => document.querySelector('[role=group]').nextSibling.textContent);
      assert.match(text, /^\s*Name:/);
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
    name: 'a summary far up the page is scrolled into view; its links bring each field into view',
    page: page({ top: '<div style="height: 3000px">Intro</div>',
      fields: '<p><input name="a"></p><div style="height: 2000px"></div><p><input name="c"></p>' }),
    rules: ['a^0^1^0^0^Enter a name', 'c^1^0^Enter an address'],
    steps: [{ fill: {}, errors: [{ error: 'Enter a name', at: ['a'] }, { error: 'Enter an address', at: ['c'] }] }],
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
    name: 'every failing field is told, in form order, whatever the order of the rules',
    page: page({ fields: '<p><input name="a"> <input name="c"></p>' }),
    rules: ['c^0^1^0^0^C first', 'a^0^1^0^0^A second'],
    steps: [{ fill: {}, errors: [{ error: 'A second', at: ['a'] }, { error: 'C first', at: ['c'] }] }],
  },
  {
    name: 'required with a rule: the rule\'s message, not the browser\'s bubble',
    page: page({ fields: '<p><input name="f" required></p>' }),
    rules: ['f^0^3^0^0^Three or more'],
    steps: [{ fill: {}, error: 'Three or more', at: ['f'] }, { fill: { f: 'abc' } }],
  },
  {
    name: 'the form\'s own constraints join the rules, told the same way',
    page: page({ fields: '<p><input name="f"> <input name="g" required> ' +
      '<input name="h" type="email"></p>' }),
    rules: ['f^0^1^0^0^Fill f'],
    steps: [
      { fill: {}, errors: [{ error: 'Fill f', at: ['f'] }, { native: true, at: ['g'] }] },
      { fill: { f: 'x' }, native: true, at: ['g'] },
      { fill: { g: 'y', h: 'not an address' }, native: true, at: ['h'] },
      { fill: { f: '', h: 'still not' }, errors: [{ error: 'Fill f', at: ['f'] }, { native: true, at: ['h'] }] },
      { fill: { f: 'x', h: 'a@b.co' } },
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
  // Several fields at once: the summary, then what leaving a field does.
  {
    name: 'two failing fields of different rule types, then both fixed',
    page: FIVE,
    rules: [NAME, MAIL],
    steps: [
      { fill: { ...FIXED, mail: 'bob' }, errors: [{ error: 'Enter your name', at: ['name'] },
        { error: 'Enter a valid address', at: ['mail'] }] },
      { fill: { name: 'Kim', mail: 'kim@b.co' } },
    ],
    shot: 'two-fields',
    check: async ({ page }) => {
      // The visitor's own text spacing (WCAG 1.4.12) reaches the summary
      // and the messages, and cuts nothing off.
      const spacing = await page.evaluate((spacing) => {
        const style = document.createElement('style');
        style.textContent = spacing;
        document.head.append(style);
        const summary = document.querySelector('[role=group][tabindex="-1"]');
        const shown = [summary, ...summary.querySelectorAll('h2, a'), ...[...document.querySelectorAll('[aria-invalid]')]
          .map((f) => document.getElementById(f.getAttribute('aria-describedby').split(' ').pop()))];
        const out = shown.map((el) => {
          const c = getComputedStyle(el);
          const size = parseFloat(c.fontSize);
          return { text: el.textContent, letter: parseFloat(c.letterSpacing) / size, word: parseFloat(c.wordSpacing) / size,
            line: parseFloat(c.lineHeight) / size, cut: el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1 };
        });
        style.remove();
        return out;
      }, TEXT_SPACING);
      for (const s of spacing) {
        assert.ok(s.letter > 0.115 && s.word > 0.155 && s.line > 1.45, `${s.text}: ${JSON.stringify(s)}`);
        assert.equal(s.cut, false, s.text);
      }
    },
  },
  {
    name: 'three failing fields and the form\'s own required, in form order',
    page: FIVE,
    rules: [QTY, ZIP5, NAME, MAIL],
    steps: [
      { fill: { mail: 'a@b.co', zip: '123', qty: '11' }, errors: [{ error: 'Enter your name', at: ['name'] },
        { error: 'Five digits', at: ['zip'] }, { error: 'From 1 to 10', at: ['qty'] }, { native: true, at: ['note'] }] },
      { fill: { name: 'Kim', zip: '12345', qty: '2', note: 'n' } },
    ],
    shot: 'four-fields',
  },
  {
    name: 'a field with two rules shows its first failing one, once; a change shows the next',
    page: FIVE,
    rules: [MAIL_FILLED, MAIL, NAME],
    steps: [
      { fill: FIXED, errors: [{ error: 'Enter your name', at: ['name'] }, { error: 'Enter your address', at: ['mail'] }] },
      { fill: { mail: 'bob' }, leave: 'tab', focus: ['zip'],
        shows: [{ error: 'Enter your name', at: ['name'] }, { error: 'Enter a valid address', at: ['mail'] }] },
      { fill: { mail: 'bob@b.co' }, leave: 'tab', focus: ['zip'], shows: [{ error: 'Enter your name', at: ['name'] }] },
      { fill: { name: 'Kim' }, leave: ['click', 'qty'], focus: ['qty'], shows: [] },
      { fill: {} },
    ],
  },
  {
    name: 'a field fixed and left by the submit button right under its message: the press lands',
    page: FIVE,
    rules: [ZIP5, QTY],
    steps: [
      { fill: { ...FIXED, zip: '1', qty: '0' }, errors: [{ error: 'Five digits', at: ['zip'] },
        { error: 'From 1 to 10', at: ['qty'] }] },
      // Leaving the quantity for the button takes its message and the
      // summary away above the button; the post still goes.
      { fill: { zip: '12345', qty: '1' } },
    ],
  },
  {
    name: 'a field fixed and left by pressing submit while another still fails: a fresh report',
    page: FIVE,
    rules: [NAME, ZIP5, QTY],
    steps: [
      { fill: { ...FIXED, zip: '1', qty: '0' }, errors: [{ error: 'Enter your name', at: ['name'] },
        { error: 'Five digits', at: ['zip'] }, { error: 'From 1 to 10', at: ['qty'] }] },
      { fill: { name: 'Kim', qty: '3' }, error: 'Five digits', at: ['zip'] },
      { fill: { zip: '12345' } },
    ],
  },
  {
    name: 'fields a submit never checked are not checked while typing',
    page: FIVE,
    rules: [NAME, MAIL, ZIP5],
    steps: [
      { fill: { name: '', mail: 'bob' }, leave: 'tab', focus: ['zip'], shows: [] },
      { fill: { ...FIXED, mail: 'bob@b.co', zip: '12345' }, error: 'Enter your name', at: ['name'] },
      { fill: { zip: '1' }, leave: 'tab', focus: ['qty'], shows: [{ error: 'Enter your name', at: ['name'] }] },
      { fill: { name: 'Kim', mail: 'x' }, leave: 'tab', focus: ['zip'], shows: [] },
      { fill: {}, errors: [{ error: 'Enter a valid address', at: ['mail'] }, { error: 'Five digits', at: ['zip'] }] },
    ],
  },
  {
    name: 'a radio group and a check box fail with a text field: each group is one entry',
    page: page({ fields: '<p><label><input type="radio" name="size" value="S"> Small</label> ' +
      '<label><input type="radio" name="size" value="L"> Large</label></p>' +
      '<p><label for="name">Name</label> <input id="name" name="name"></p>' +
      '<p><input type="checkbox" id="agree" name="agree" value="yes"><label for="agree">I agree</label></p>' }),
    rules: ['size^0^1^0^0^Choose a size', NAME, 'agree^0^1^0^0^Please agree'],
    steps: [
      { fill: {}, errors: [{ error: 'Choose a size', at: ['size', 1], focus: ['size', 0],
        marks: [['size', 0], ['size', 1]] }, { error: 'Enter your name', at: ['name'] },
      { error: 'Please agree', at: ['agree'] }] },
      { fill: [['size', 'S', 0]], leave: 'tab', focus: ['name'],
        shows: [{ error: 'Enter your name', at: ['name'] }, { error: 'Please agree', at: ['agree'] }] },
      { fill: { name: 'Kim', agree: 'yes' }, post: { size: 'S', agree: 'yes' } },
    ],
  },
  // Where the summary stands.
  {
    name: 'block labels: the summary at the top of the form, after its hidden fields, no label parted from its field',
    page: page({ css: 'label { display: block }', fields: '<input type="hidden" name="token" value="t">\n' +
      '<h3>Contact</h3>\n<label for="name">Your name</label><input id="name" name="name">\n' +
      '<fieldset><legend>Reply</legend><label for="mail">E-mail</label><input id="mail" name="mail"></fieldset>' }),
    rules: [NAME, MAIL],
    steps: [{ fill: {}, errors: [{ error: 'Enter your name', at: ['name'] }, { error: 'Enter a valid address', at: ['mail'] }] },
      { fill: { name: 'Kim', mail: 'kim@b.co' } }],
    shot: 'block-labels',
    check: async ({ page }) => assert.deepEqual(await page.evaluate(summaryPlace),
      { parent: 'FORM', before: ['INPUT hidden', 'INPUT hidden'], next: 'H3', below: true }),
  },
  {
    name: 'a table inside the form: the summary goes into the form, above the table',
    page: page({ fields: '<table><tr><td><label for="a">Name</label></td><td><input id="a" name="a"></td></tr>\n' +
      '<tr><td><label for="c">Mail</label></td><td><input id="c" name="c"></td></tr></table>' }),
    rules: ['a^0^1^0^0^Enter a name', 'c^1^0^Enter an address'],
    steps: [{ fill: {}, errors: [{ error: 'Enter a name', at: ['a'] }, { error: 'Enter an address', at: ['c'] }] }],
    check: async ({ page }) => assert.deepEqual(await page.evaluate(summaryPlace),
      { parent: 'FORM', before: ['INPUT hidden'], next: 'TABLE', below: true }),
  },
  {
    name: 'a form that wraps the whole page: the summary at its top, scrolled into view',
    page: '<!DOCTYPE html>\n<html lang="en"><head><title>Shop</title></head><body>\n' +
      '<form name="order" method="post" action="mail.php"><div class="page"><header><h1>Shop</h1>' +
      '<p><a href="#top">Home</a></p></header><div style="height: 900px"></div><main>' +
      '<p><label for="a">Name</label> <input id="a" name="a"></p><p><label for="c">Mail</label> <input id="c" name="c"></p>' +
      '<p><input type="submit" value="Send"></p></main></div></form></body></html>\n',
    rules: ['a^0^1^0^0^Enter a name', 'c^1^0^Enter an address'],
    steps: [{ fill: {}, errors: [{ error: 'Enter a name', at: ['a'] }, { error: 'Enter an address', at: ['c'] }] }],
    check: async ({ page }) => assert.deepEqual(await page.evaluate(summaryPlace),
      { parent: 'FORM', before: ['INPUT hidden'], next: 'DIV', below: true }),
  },
  {
    name: 'a summary on a page wider than the window brings no sideways scrolling',
    page: page({ css: 'body { margin: 0 } form { width: 2102px; margin-left: 186px }',
      fields: '<p><label for="a">Name</label> <input id="a" name="a"></p><div style="height: 1500px"></div>' +
        '<p><label for="c">Mail</label> <input id="c" name="c"></p>' }),
    rules: ['a^0^1^0^0^Enter a name', 'c^1^0^Enter an address'],
    steps: [{ fill: {}, errors: [{ error: 'Enter a name', at: ['a'] }, { error: 'Enter an address', at: ['c'] }] }],
    check: async ({ page }) => assert.equal(await page.evaluate(() => scrollX), 0),
  },
  {
    name: 'an include file built with the script just before the form, twice',
    page: '<form name="order" method="post" action="mail.php">\n<p><label for="f">Entry</label> <input id="f" name="f"></p>\n' +
      '<p><input type="submit" value="Send"></p>\n</form>\n',
    args: ['--script-before-form'],
    twice: ['f^0^10^0^0^The first build\'s rule'],
    rules: ['f^0^1^0^0^Please fill this in'],
    steps: [{ fill: {}, error: 'Please fill this in', at: ['f'] }, { fill: { f: 'x' } }],
    text: (html) => {
      assert.equal(html.split('SKELVANE-BEGIN').length, 2);
      assert.match(html, /^\s*<!-- SKELVANE-BEGIN[^]*<!-- SKELVANE-END -->\r\n<form [^>]*skelvane_sub/);
    },
  },
  // In the visitor's language: the page's, the form's.
  {
    name: 'a Dutch page: the prefix, the summary and the message of a rule without one in Dutch',
    page: page({ fields: '<p><label for="a">Naam</label> <input id="a" name="a"></p>' +
      '<p><label for="c">Plaats</label> <input id="c" name="c"></p>' }).replace('lang="en"', 'lang="nl"'),
    rules: ['a^0^1^0^0^', 'c^0^1^0^0^Vul uw woonplaats in'],
    words: DUTCH,
    steps: [{ fill: {}, errors: [{ error: 'Controleer dit veld.', at: ['a'] }, { error: 'Vul uw woonplaats in', at: ['c'] }] },
      { fill: { a: 'Kim', c: '' }, error: 'Vul uw woonplaats in', at: ['c'] }, { fill: { c: 'Delft' } }],
  },
  {
    name: 'a German form on an English page speaks German',
    page: page({ formAttrs: ' lang="de-DE"', fields: '<p><label for="a">Name</label> <input id="a" name="a"></p>' +
      '<p><label for="c">Ort</label> <input id="c" name="c"></p>' }),
    rules: ['a^0^1^0^0^Bitte Namen angeben', 'c^0^1^0^0^'],
    words: GERMAN,
    steps: [{ fill: {}, errors: [{ error: 'Bitte Namen angeben', at: ['a'] },
      { error: 'Bitte prüfen Sie diese Eingabe.', at: ['c'] }] }],
  },
  {
    name: 'a Polish page (pl_PL) counts 5, 4, 3, 2 and 1 entries in their own forms',
    page: page({ fields: ['a', 'b', 'c', 'd', 'e'].map((n) => `<p><label for="${n}">Pole ${n}</label> ` +
      `<input id="${n}" name="${n}"></p>`).join('') +
      // Room below, so that a message going away cannot shorten the page under the view.
      // Written as some sites write it; Intl takes no "_".
      '<div style="height: 800px"></div>' }).replace('lang="en"', 'lang="pl_PL"'),
    rules: ['a', 'b', 'c', 'd', 'e'].map((n) => `${n}^0^1^0^0^Wpisz ${n}`),
    words: POLISH,
    steps: [
      { fill: {}, errors: ['a', 'b', 'c', 'd', 'e'].map((n) => ({ error: `Wpisz ${n}`, at: [n] })) },
      ...['a', 'b', 'c', 'd'].map((n, i, all) => ({ fill: { [n]: 'x' }, leave: 'tab', focus: [all[i + 1] ?? 'e'],
        shows: ['b', 'c', 'd', 'e'].slice(i).map((m) => ({ error: `Wpisz ${m}`, at: [m] })) })),
      { fill: { e: 'x' } },
    ],
  },
  {
    name: 'an Arabic page, right to left: the summary and the messages follow its direction',
    page: utf8(page({ fields: '<p><label for="a">الاسم</label> <input id="a" name="a"></p>' +
      '<p><label for="c">المدينة</label> <input id="c" name="c"></p>' })
      .replace('<html lang="en">', '<html lang="ar" dir="rtl">')),
    rules: ['a^0^1^0^0^Enter a name', 'c^0^1^0^0^'],
    words: ARABIC,
    steps: [{ fill: {}, errors: [{ error: 'Enter a name', at: ['a'] }, { error: 'يرجى التحقق من هذا الحقل.', at: ['c'] }] }],
    check: async ({ page }) => {
      const seen = await page.evaluate(() => ({
        summary: getComputedStyle(document.querySelector('[role=group][tabindex="-1"]')).direction,
        // The red bar stands at the start of the line: on the right.
        messages: [...document.querySelectorAll('.skelvane-error')].map((el) => {
          const c = getComputedStyle(el);
          return [c.direction, c.borderRightWidth, c.borderLeftWidth];
        }),
      }));
      assert.deepEqual(seen, { summary: 'rtl', messages: [['rtl', '4px', '0px'], ['rtl', '4px', '0px']] });
    },
  },
  {
    name: 'a Japanese page',
    page: utf8(page({ fields: '<p><label for="a">名前</label> <input id="a" name="a"></p>' +
      '<p><label for="c">住所</label> <input id="c" name="c"></p>' }).replace('lang="en"', 'lang="ja"')),
    rules: ['a^0^1^0^0^名前を入力してください', 'c^0^1^0^0^'],
    words: JAPANESE,
    steps: [{ fill: {}, errors: [{ error: '名前を入力してください', at: ['a'] }, { error: 'この項目を確認してください。', at: ['c'] }] }],
  },
];

function fills(entries) {
  return Array.isArray(entries) ? entries : Object.entries(entries).map(([name, value]) => [name, value, 0]);
}

const same = ([n1, i1 = 0], [n2, i2 = 0]) => n1 === n2 && i1 === i2;
const key = ([n, i = 0]) => `${n}#${i}`;

// Readable whatever the page's CSS: shown, big enough, contrasting, and
// not covered where it is on the screen.
function readable(el, what, least = 40) {
  assert.equal(el.display === 'none', false, `${what} shown`);
  assert.equal(el.visibility, 'visible', `${what} visible`);
  assert.ok(el.fontSize >= 12, `${what} font size ${el.fontSize}`);
  assert.ok(el.rect.height >= 12 && el.rect.width >= least, `${what} has room`);
  assert.ok(contrast(el.color, el.background) >= 4.5, `${what}: ${el.color} on ${el.background}`);
  if (el.inView) assert.ok(el.onTop, `nothing covers the ${what}`);
}

// The steps' failures with their messages, the browser's own words read
// before the submit that shows them.
async function failures(v, list) {
  const out = [];
  for (const f of list) {
    const message = f.native
      ? await (await field(v.page, ...f.at)).evaluate((el) => el.validationMessage)
      : f.error;
    assert.ok(message.length > 0);
    out.push({ ...f, message });
  }
  return out;
}

const stepFailures = (step) => step.errors ?? step.shows ??
  (step.error !== undefined || step.native ? [step] : []);

// A description as the accessibility tree gives it: the hidden prefix is a
// block of its own there, so a space follows it whether or not it ends in one.
const spaced = (text) => text.replace(/\s+/g, ' ');
const described = (words, f) => `${words.prefix.trimEnd()} ${f.message}`;

// The script's own words on an English page.
const ENGLISH = { prefix: 'Error: ', heading: (n) => `${n} ${n === 1 ? 'entry needs' : 'entries need'} attention` };

// What the page shows for the failures `want` (in form order): each field
// marked and pointing to its own readable message; with several, the
// summary listing them. `fresh`: right after the submit, with the focus and
// the announcement it brings. A failure's message follows its field `at`,
// which need not be one of those it `marks`.
async function expectShown(v, want, { fresh, summary, words = ENGLISH }) {
  const seen = await look(v);
  const marks = want.flatMap((f) => f.marks ?? [f.at]).map(key).sort();
  assert.deepEqual(seen.marked.map((m) => key([m.name, m.index])).sort(), marks, 'the fields marked');
  const ids = new Set();
  for (const f of want) {
    const own = seen.marked.filter((m) => (f.marks ?? [f.at]).some((at) => same(at, [m.name, m.index])));
    const m = own.find((x) => same(f.at, [x.name, x.index])) ?? own[0];
    assert.equal(m.invalid, 'true');
    const box = m.message;
    assert.ok(box, `a message for ${f.at}`);
    for (const o of own) assert.deepEqual(o.describedby, [...(f.describedby ?? []), box.id]);
    ids.add(box.id);
    assert.equal(box.text, `${words.prefix}${f.message}`);
    assert.equal(box.prefix, words.prefix);
    assert.ok(box.prefixBox.width <= 1 && box.prefixBox.height <= 1, 'prefix visually hidden');
    assert.notEqual(box.prefixDisplay, 'none', 'prefix still read out');
    assert.equal(box.display, 'block');
    readable(box, 'message');
    assert.deepEqual(box.after, { name: f.at[0], index: f.at[1] ?? 0 }, 'message follows its field');
    assert.equal(box.inLabel, false);
  }
  assert.equal(ids.size, want.length, 'one message per failing field');
  // Announced once: the lone message is the only live region; a summary
  // is spoken as the focus reaches it, with no live region besides.
  const lone = want.length === 1 && !summary;
  const live = seen.live.filter((a) => ids.has(a.id) || a.inSummary);
  if (fresh) assert.deepEqual(live.map((a) => a.id), lone ? [...ids] : []);
  else assert.ok(live.length <= (lone ? 1 : 0), 'no new announcement');

  const s = seen.summary;
  if (!summary || !want.length) {
    assert.equal(s, null, 'no summary');
  } else {
    const n = want.length;
    assert.equal(s.heading, words.heading(n));
    assert.equal(s.labelledby, s.headingId);
    assert.deepEqual(s.items, want.map((f) => f.message));
    assert.deepEqual(s.links.map((l) => l.text), want.map((f) => f.message));
    for (const l of s.links) {
      readable(l, 'summary link', 12);
      assert.ok(l.rect.height >= 24, `link target ${l.rect.height}px high`);
    }
    readable(s, 'summary');
    assert.equal(s.display, 'block');
    assert.ok(s.beforeFields, 'the summary stands before the first field');
    assert.doesNotMatch(s.parent, /^(TABLE|TBODY|THEAD|TFOOT|TR)$/);
  }
  if (!fresh) return seen;

  if (lone) {
    const [f] = want;
    const marked = seen.marked.filter((m) => (f.marks ?? [f.at]).some((at) => same(at, [m.name, m.index])));
    const box = (marked.find((m) => same(f.at, [m.name, m.index])) ?? marked[0]).message;
    assert.ok(box.inView, 'message scrolled into view');
    assert.equal(box.role, 'alert');
    const [focusName, focusIndex = 0] = f.focus ?? f.at;
    assert.equal(seen.active?.name, focusName, 'focus on the field');
    assert.equal(seen.active.index, focusIndex);
    assert.ok(seen.active.inView, 'field scrolled into view');
    assert.equal(seen.active.invalid, 'true');
    if (seen.ax) {
      assert.equal(spaced(seen.ax.description), f.description ?? described(words, f));
      assert.equal(seen.ax.invalid, 'true');
      if (f.name !== undefined) assert.equal(seen.ax.name, f.name);
    }
    if (f.name !== undefined) assert.ok(await focusedAs(v, 'textbox', f.name), 'the field keeps its name');
  } else {
    assert.equal(seen.active.summary, true, 'focus on the summary');
    assert.ok(s.inView || (s.rect.y >= 0 && s.rect.y < 600), 'summary scrolled into view');
    assert.ok(s.onTop, 'nothing covers the summary');
    if (seen.ax) {
      assert.equal(seen.ax.role, 'group');
      assert.equal(seen.ax.name, s.heading);
      assert.equal(seen.ax.description, want.map((f) => f.message).join(' '));
    }
    assert.ok(await focusedAs(v, 'group', s.heading), 'the summary is named by its heading');
  }
  return seen;
}

// The summary's links, from the keyboard (Tab from the summary, Enter) and
// then by pointer: each moves the focus to its field and into view.
async function followLinks(v, want, words = ENGLISH) {
  const { page } = v;
  for (const [i, f] of want.entries()) {
    const link = (await page.evaluateHandle((i) =>
      document.querySelectorAll('[role=group][tabindex="-1"] li a')[i], i)).asElement();
    const [name, index = 0] = f.focus ?? f.at;
    if (i === 0) {
      await page.keyboard.press('Tab');
      await until(page, (a) => document.activeElement === a, link);
      assert.equal((await look(v)).active.link, f.message, 'Tab reaches the first link');
      await page.keyboard.press('Enter');
    } else {
      await link.evaluate((a) => a.scrollIntoView({ block: 'center' }));
      await link.click();
    }
    await until(page, (el) => document.activeElement === el, await field(page, name, index));
    const seen = await look(v);
    assert.deepEqual([seen.active.name, seen.active.index], [name, index],
      `link ${i + 1} focuses its field, not ${JSON.stringify(seen.active)}`);
    assert.ok(seen.active.inView, `link ${i + 1} brings its field into view`);
    if (seen.ax) assert.equal(spaced(seen.ax.description), f.description ?? described(words, f));
  }
}

// The rows (from the top of `rect`, in the viewport) holding dark pixels,
// read from a screenshot through a canvas of the page itself.
async function inkRows(v, rect) {
  const png = Buffer.from(await v.page.screenshot()).toString('base64');
  return v.page.evaluate(async ([data, r]) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.width;
    canvas.height = img.height;
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    const [x, y, w, h] = [r.x, r.y, r.width, r.height].map(Math.round);
    const px = g.getImageData(x, y, w, h).data;
    const rows = [];
    for (let j = 0; j < h; j++) {
      for (let i = 0; i < w; i++) {
        const k = (j * w + i) * 4;
        if (px[k] + px[k + 1] + px[k + 2] < 240) {
          rows.push(j);
          break;
        }
      }
    }
    return rows;
  }, [png, rect]);
}

// What the template adds, and the fields it marks.
function ours() {
  const form = document.querySelector('form[onsubmit*="skelvane_sub"]');
  const fields = [...form.elements].filter((el) => el.hasAttribute('aria-invalid'));
  const boxes = fields.map((el) => document.getElementById(
    (el.getAttribute('aria-describedby') ?? '').split(' ').pop())).filter(Boolean);
  const summary = document.querySelector('[role=group][tabindex="-1"]');
  return [...new Set([...(summary ? [summary] : []), ...boxes, ...fields])];
}

// What a report leaves behind: marks, messages, a summary.
const LEFT = `document.querySelectorAll('${FORM} [aria-invalid], [role=alert], [role=group][tabindex="-1"]').length`;

function formFields() {
  return [...document.querySelector('form[onsubmit*="skelvane_sub"]').elements]
    .filter((el) => el.type !== 'hidden');
}

async function expectAudit(v, pick, when) {
  const found = await audit(v.page, WCAG, pick);
  assert.deepEqual(found, [], `axe-core ${when}`);
}

function expectPost(c, i, result, formNumber) {
  const step = c.steps[i];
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

// Counts the page's calls that scroll, from now on.
function countScrolls() {
  const key = Symbol.for('skelvane-test-scrolls');
  window[key] = 0;
  if (window[Symbol.for('skelvane-test-counting')]) return;
  window[Symbol.for('skelvane-test-counting')] = true;
  for (const [owner, name] of [[Element.prototype, 'scrollIntoView'], [Element.prototype, 'scrollTo'],
    [Element.prototype, 'scrollBy'], [window, 'scrollTo'], [window, 'scrollBy'], [window, 'scroll']]) {
    const call = owner[name];
    owner[name] = function (...args) {
      window[key]++;
      return call.apply(this, args);
    };
  }
}

// Leaves the focused field, and waits until the focus has reached `to`.
async function leave(v, how, to) {
  const target = await field(v.page, ...to);
  if (how === 'tab') await v.page.keyboard.press('Tab');
  else await (await field(v.page, how[1])).click();
  await until(v.page, (el) => document.activeElement === el, target);
}

async function run(browser, dir, c, formNumber, { audited = false } = {}) {
  let file = build(dir, c.page, { formNumber, rules: c.twice ?? c.rules, args: c.args });
  if (c.twice) file = build(dir, null, { formNumber, rules: c.rules, from: file, args: c.args });
  if (c.text) c.text(fs.readFileSync(file, 'latin1'));
  // A case's own check looks at the page as its last failing step left it.
  const checkAt = c.steps.findLastIndex((s) => stepFailures(s).length && !s.leave);
  const v = await browser.visit(file);
  try {
    if (audited) await audit(v.page, WCAG, formFields, { remember: true });
    let several = false;
    for (const [i, step] of c.steps.entries()) {
      for (const [name, value, index = 0] of fills(step.fill)) await fill(v, name, value, index);
      const want = await failures(v, stepFailures(step));
      if (step.leave) {
        await v.page.evaluate(countScrolls);
        await leave(v, step.leave, step.focus);
        const seen = await expectShown(v, want, { fresh: false, summary: several, words: c.words });
        const [name, index = 0] = step.focus;
        assert.deepEqual([seen.active.name, seen.active.index], [name, index], 'the focus stays where the visitor went');
        // The browser may keep the view on the field as a message above
        // it goes; the script itself must not scroll.
        assert.equal(await v.page.evaluate(() => window[Symbol.for('skelvane-test-scrolls')]), 0, 'no scrolling');
        continue;
      }
      if (!want.length) {
        // As the passing submit leaves: nothing of the last report, and
        // nothing axe-core objects to on the fields.
        const beforeSend = audited && (async () => ({ left: await v.page.evaluate(LEFT),
          found: await audit(v.page, WCAG, formFields) }));
        const result = await submit(v, { beforeSend });
        expectPost(c, i, result, formNumber);
        if (audited) assert.deepEqual(result.seen, { left: 0, found: [] }, 'as the passing submit leaves');
        continue;
      }
      const result = await submit(v);
      assert.equal(result.posted, false, `step ${i + 1} must not post`);
      assert.equal(result.sent, 0);
      several = want.length > 1;
      // A re-check still pending from the press must not change the report.
      await pause(50);
      await expectShown(v, want, { fresh: true, summary: several, words: c.words });
      if (audited) await expectAudit(v, ours, `after failing step ${i + 1}`);
      if (c.shot) await shot(v, c.shot);
      if (c.check && i === checkAt) await c.check(v);
      if (several) await followLinks(v, want, c.words);
    }
    assert.deepEqual(v.errors, [], 'no script errors');
  } finally {
    await v.close();
  }
}

export function suite(engine) {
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

  describe('rule types', { concurrency: AT_ONCE }, () => {
    ENTRIES.forEach(([rule, typed, verdict], i) => {
      const step = verdict === PASS
        ? { fill: { f: typed } }
        : { fill: { f: typed }, error: messageOf(rule), at: ['f'] };
      test(`${rule} with ${JSON.stringify(typed).slice(0, 40)} ${verdict ? 'passes' : 'fails'}`,
        () => run(browser, dir, { page: ENTRY_PAGE, rules: [rule], steps: [step] }, (i % 10) + 1));
    });
  });

  // Each page also goes through axe-core after every failing submit and
  // as the passing one leaves.
  describe('pages', { concurrency: AT_ONCE }, () => {
    CASES.forEach((c, i) => test(c.name, () => run(browser, dir, c, (i % 10) + 1, { audited: true })));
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
      const original = path.join(dir, 'original.html');
      fs.writeFileSync(original, ENTRY_PAGE);
      const plain = await browser.visit(original);
      const names = (p) => p.evaluate(() => Object.getOwnPropertyNames(window));
      const base = new Set(await names(plain.page));
      await plain.close();
      const v = await browser.visit(file);
      try {
        const added = async () => (await names(v.page)).filter((n) => !base.has(n)).sort();
        assert.deepEqual(await added(), ['skelvane_email', 'skelvane_filledin', 'skelvane_number',
          'skelvane_numseq', 'skelvane_sub']);
        await fill(v, 'f', 'x');
        assert.equal((await submit(v)).posted, false);
        assert.deepEqual(await added(), ['b', 'errmsg', 'max', 'min', 'punct', 'skelvane_email',
          'skelvane_filledin', 'skelvane_number', 'skelvane_numseq', 'skelvane_sub']);
        assert.deepEqual(v.errors, []);
      } finally {
        await v.close();
      }
    });

    test('a wrapped summary item keeps its bullet on its first line', async () => {
      const file = build(dir, page({ css: 'form { width: 260px }', fields: '<p><input name="a" aria-label="A"></p>' +
        '<p><input name="c" aria-label="C"></p>' }), { formNumber: 6, rules: ['a^0^1^0^0^Please enter the name of ' +
        'the person we should send the parcel to', 'c^0^1^0^0^Short'] });
      const v = await browser.visit(file);
      try {
        await submit(v);
        await until(v.page, () => document.querySelector('[role=group] li') !== null);
        const [gutter, line, lines] = await v.page.evaluate(() => {
          const li = document.querySelector('[role=group] li');
          const a = li.querySelector('a');
          const range = document.createRange();
          range.selectNodeContents(a);
          const rects = [...range.getClientRects()];
          const ul = li.parentNode.getBoundingClientRect();
          const box = li.getBoundingClientRect();
          return [{ x: ul.x, y: box.y, width: a.getBoundingClientRect().x - ul.x, height: box.height },
            { top: rects[0].top - box.y, bottom: rects[0].bottom - box.y }, new Set(rects.map((r) => r.top)).size];
        });
        assert.ok(lines >= 2, `the item wraps (${lines} lines)`);
        const rows = await inkRows(v, gutter);
        assert.ok(rows.length > 0, 'a bullet is drawn');
        assert.ok(rows.every((y) => y >= line.top && y < line.bottom), `bullet rows ${rows} on the first line ${JSON.stringify(line)}`);
      } finally {
        await v.close();
      }
    });

    test('a message does not bring a small image button closer than 24px to the field above', async () => {
      const file = build(dir, page({ css: 'body { font: 10px/10px sans-serif }',
        fields: '<p><label for="q">Search</label> <input id="q" name="q"><input type="image" name="go" alt="Go" ' +
          'width="16" height="16" src="data:image/svg+xml,%3Csvg xmlns=%22http://www.w3.org/2000/svg%22/%3E"></p>' }),
      { formNumber: 7, rules: ['q^0^1^0^0^Type a word'] });
      const v = await browser.visit(file);
      const pick = () => [...document.querySelectorAll('form input:not([type=hidden]), [role=alert]')];
      try {
        await audit(v.page, WCAG, pick, { remember: true });
        await v.page.evaluate(() => document.querySelector('[name=go]').click());
        await until(v.page, () => document.querySelector('[role=alert]') !== null);
        const gap = await v.page.evaluate(() => document.querySelector('[name=go]').getBoundingClientRect().top -
          document.querySelector('[name=q]').getBoundingClientRect().bottom);
        assert.ok(gap >= 24, `${gap}px between the field and the button`);
        assert.deepEqual(await audit(v.page, WCAG, pick), []);
        assert.equal(v.posts.length, 0);
      } finally {
        await v.close();
      }
    });

    test('a page without lang speaks the language the browser asks for', async () => {
      const german = await launch(engine, { locale: 'de-DE' });
      try {
        const file = build(dir, page({ fields: '<p><label for="a">Name</label> <input id="a" name="a"></p>' +
          '<p><label for="c">Ort</label> <input id="c" name="c"></p>' }).replace(' lang="en"', ''),
        { formNumber: 8, rules: ['a^0^1^0^0^', 'c^0^1^0^0^Bitte Ort angeben'] });
        const v = await german.visit(file);
        try {
          await submit(v);
          await expectShown(v, [{ message: 'Bitte prüfen Sie diese Eingabe.', at: ['a'] },
            { message: 'Bitte Ort angeben', at: ['c'] }], { fresh: true, summary: true, words: GERMAN });
        } finally {
          await v.close();
        }
      } finally {
        await german.close();
      }
    });

    test('a check called on its own returns false for a failing field and tells it', async () => {
      const file = build(dir, FIVE, { formNumber: 5, rules: [NAME] });
      const v = await browser.visit(file);
      try {
        const verdicts = await v.page.evaluate(() => {
          const f = (name) => document.forms.order.elements.namedItem(name);
          Object.assign(window, { b: 0, errmsg: 'Own call', min: 2, max: 0, punct: '-' });
          const checks = () => [skelvane_filledin(f('name')), skelvane_email(f('mail')),
            skelvane_numseq(f('zip')), skelvane_number(f('qty'))];
          for (const n of ['name', 'mail', 'zip', 'qty']) f(n).value = 'x';
          const failing = checks();
          Object.entries({ name: 'Kim', mail: 'kim@b.co', zip: '12', qty: '3' })
            .forEach(([n, value]) => { f(n).value = value; });
          return { failing, passing: checks() };
        });
        assert.deepEqual(verdicts.failing.map(Boolean), [false, false, false, false]);
        assert.deepEqual(verdicts.passing, [true, true, true, true]);
        await fill(v, 'qty', 'x');
        await v.page.evaluate(() => skelvane_number(document.forms.order.qty));
        await expectShown(v, [{ message: 'Own call', at: ['qty'] }], { fresh: true, summary: false });
      } finally {
        await v.close();
      }
    });
  });
}
