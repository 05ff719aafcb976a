// Pages served by "skelvane-cli try" in a real browser: the stand-in takes
// what the form sends, shows the report page and prints the JSON line; the
// page's script still refuses a failing form; a form sent past its script
// is told; a file field; the files beside the page and nothing outside its
// folder. tryOfflineSuite(engine) registers the cases for either engine.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { ACCOUNT, build, CLI, fill, FORM, launchServed, pause, PROCESSOR, submit, tempDir } from './harness.mjs';

const HEADING = 'What the processor would receive';

// A 1 x 1 PNG, and one the page must not be able to load (2 x 1).
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');
const SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="2" height="1"><rect width="2" height="1"/></svg>';

const NAME_RULE = 'name^0^2^40^0^Please enter your name.';
const EMAIL_RULE = 'email^1^0^Please enter a valid e-mail address.';

function page({ formAttrs = 'method="post" action="mail.php"', fields, top = '' }) {
  return '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>Order</title></head><body>\n' +
    `${top}<form name="order" ${formAttrs}>\n${fields}\n<p><input type="submit" value="Send"></p>\n</form>\n</body></html>\n`;
}

const CONTACT = page({
  fields: '<p><label>Name <input name="name"></label></p>\n<p><label>E-mail <input name="email"></label></p>\n' +
    '<p><label>Note <input name="note"></label></p>',
});

// "skelvane-cli try FILE --port 0" as a child: its address from stderr, its
// JSON lines from stdout as they come; stop() interrupts it and gives its
// exit status and what it wrote on stderr.
async function serve(file) {
  const child = spawn(CLI, ['try', file, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  let waiting = null;
  let out = '';
  child.stdout.setEncoding('utf8').on('data', (chunk) => {
    out += chunk;
    for (let i; (i = out.indexOf('\n')) >= 0; out = out.slice(i + 1)) lines.push(JSON.parse(out.slice(0, i)));
    waiting?.();
  });
  let err = '';
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const address = await new Promise((resolve, reject) => {
    child.stderr.setEncoding('utf8').on('data', (chunk) => {
      err += chunk;
      const m = / at (http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/\S+); interrupt to stop\n/.exec(err);
      if (m) resolve(m[1]);
    });
    exited.then((e) => reject(new Error(`try ended before serving (${JSON.stringify(e)}): ${err}`)));
    setTimeout(() => reject(new Error(`try said no address in 10 s: ${err}`)), 10000);
  });
  assert.ok(err.startsWith(`skelvane-cli: serving ${file} at ${address}`), err);
  const line = async (n) => {
    for (const end = Date.now() + 10000; lines.length <= n && Date.now() < end;) {
      await Promise.race([new Promise((r) => { waiting = r; }), pause(200)]);
    }
    assert.ok(lines.length > n, `JSON line ${n + 1} printed`);
    return lines[n];
  };
  const stop = async () => {
    child.kill('SIGINT');
    const end = await Promise.race([exited, pause(10000).then(() => null)]);
    if (end === null) child.kill('SIGKILL');
    return { ...(end ?? { code: 'still running after 10 s' }), stderr: err };
  };
  return { address, lines, line, stop };
}

// The report page as the visitor sees it, once the browser shows it (the
// page may still be changing when asked).
async function report(v) {
  for (const end = Date.now() + 15000; Date.now() < end; await pause(100)) {
    const seen = await v.page.evaluate((heading) => {
      if (document.querySelector('h1')?.textContent !== heading || document.readyState === 'loading') return null;
      const dl = [...document.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent]);
      // An empty value is told by a note in italics ("empty"): read as "".
      const cell = (td) => (td.childNodes.length === 1 && td.firstChild.matches?.('span.none') &&
        td.textContent === 'empty' ? '' : td.textContent);
      const rows = [...document.querySelectorAll('tbody tr')].map((tr) =>
        [tr.querySelector('th').textContent, cell(tr.querySelector('td'))]);
      const h2 = [...document.querySelectorAll('h2')].find((h) => h.textContent === 'Warnings');
      const next = h2?.nextElementSibling;
      return {
        title: document.title,
        details: Object.fromEntries(dl),
        rows,
        warnings: next?.tagName === 'UL' ? [...next.querySelectorAll('li')].map((li) => li.textContent) : [],
        afterWarnings: next?.textContent ?? null,
        back: document.querySelector('a[href]')?.getAttribute('href') ?? null,
      };
    }, HEADING).catch(() => null);
    if (seen) return seen;
  }
  throw new Error(`no report page: ${v.page.url()}`);
}

const onPage = (v, fn, ...args) => v.page.evaluate(fn, ...args);

export function tryOfflineSuite(engine) {
  describe(`${engine}: pages served by skelvane-cli try`, { concurrency: engine === 'chromium' ? 2 : 1 }, () => {
    let browser;
    let dir;
    before(async () => {
      dir = tempDir();
      browser = await launchServed(engine);
    });
    after(async () => {
      await browser?.close();
      fs.rmSync(dir, { recursive: true, force: true });
    });

    // Serves `file`, runs body(v, server) with a visitor of the page, then
    // interrupts try, which must end with status 0.
    async function served(file, body) {
      const server = await serve(file);
      let v;
      try {
        v = await browser.visit(server.address);
        await body(v, server);
        assert.deepEqual(v.errors, []);
      } finally {
        await v?.close();
        const end = await server.stop();
        assert.deepEqual([end.code, end.signal], [0, null], end.stderr);
      }
    }

    test('rules: a failing form is refused and nothing reaches the stand-in; a passing one gets the report', async () => {
      const file = build(dir, CONTACT, { formNumber: 3, rules: [NAME_RULE, EMAIL_RULE] });
      await served(file, async (v, server) => {
        const pageUrl = v.page.url();
        assert.equal(await onPage(v, (form) => document.querySelector(form).getAttribute('action'), FORM),
          new URL('submit', server.address).pathname, 'the served form posts to the stand-in');
        await fill(v, 'name', 'A');
        await fill(v, 'email', 'ann@example');
        const refused = await submit(v);
        assert.equal(refused.posted, false);
        assert.equal(refused.sent, 0);
        await pause(300);
        assert.equal(v.page.url(), pageUrl, 'the page stays');
        assert.equal(await onPage(v, () => document.querySelector('h1')), null);
        assert.deepEqual(server.lines, [], 'no JSON line');

        const typed = { name: 'Ann Example', email: 'ann.example@example.org', note: 'two <b>words</b> & more' };
        for (const [name, value] of Object.entries(typed)) await fill(v, name, value);
        const sent = await submit(v);
        assert.equal(sent.posted, true);
        assert.equal(sent.method, 'POST');
        const seen = await report(v);
        assert.equal(seen.title, HEADING);
        assert.deepEqual(seen.rows, [['skelvane', `${ACCOUNT}-3`], ...Object.entries(typed)]);
        assert.match(seen.details['Account ID'], new RegExp(`^${ACCOUNT}\\b`));
        assert.equal(seen.details['Form number'], '3');
        assert.equal(seen.details.Method, 'POST');
        assert.equal(seen.details.Encoding, 'application/x-www-form-urlencoded');
        assert.deepEqual(seen.warnings, []);
        assert.equal(seen.afterWarnings, 'None.');
        assert.equal(new URL(seen.back, server.address).href, server.address);

        const json = await server.line(0);
        assert.deepEqual(json, {
          method: 'POST', encoding: 'application/x-www-form-urlencoded', account: ACCOUNT, form_number: '3',
          account_accepted: true, form_number_accepted: true,
          fields: [{ name: 'skelvane', value: `${ACCOUNT}-3` },
            ...Object.entries(typed).map(([name, value]) => ({ name, value }))],
          warnings: [],
        });
        assert.equal(server.lines.length, 1);
      });
    });

    test('a form sent past its script (form.submit()) with a failing value is reported as bypassed', async () => {
      const file = build(dir, CONTACT, { formNumber: 2, rules: [NAME_RULE, EMAIL_RULE] });
      await served(file, async (v, server) => {
        await fill(v, 'name', 'Bob');
        await fill(v, 'email', 'bob@nowhere');
        // submit() fires no submit event, so the onsubmit check never runs.
        await onPage(v, (form) => { HTMLFormElement.prototype.submit.call(document.querySelector(form)); }, FORM);
        const seen = await report(v);
        assert.deepEqual(seen.rows, [['skelvane', `${ACCOUNT}-2`], ['name', 'Bob'], ['email', 'bob@nowhere'], ['note', '']]);
        assert.equal(seen.warnings.length, 1, seen.warnings.join('\n'));
        assert.match(seen.warnings[0], /"email" was sent as "bob@nowhere"/);
        assert.ok(seen.warnings[0].includes('Please enter a valid e-mail address.'), seen.warnings[0]);
        const json = await server.line(0);
        assert.deepEqual(json.warnings.map((w) => [w.kind, w.field, w.text]),
          [['validation-bypassed', 'email', seen.warnings[0]]]);
        assert.equal(json.form_number, '2');
      });
    });

    test('a file field: the built form loses its multipart encoding and sends the name only; a multipart form sends the file', async () => {
      const logo = path.join(dir, 'logo.png');
      fs.writeFileSync(logo, PNG);
      const fields = '<p><label>Name <input name="name"></label></p>\n<p><label>CV <input type="file" name="cv"></label></p>';
      const choose = async (v) => {
        const input = await v.page.$(`${FORM} input[type=file], form input[type=file]`);
        if (v.engine === 'chromium') await input.setInputFiles(logo);
        else await input.uploadFile(logo);
        assert.equal(await input.evaluate((el) => el.files.length && el.files[0].name), 'logo.png');
      };

      // The build takes enctype off the form tag: a file field then sends
      // its file's name alone.
      const built = build(dir, page({ formAttrs: 'method="post" action="mail.php" enctype="multipart/form-data"', fields }),
        { formNumber: 4, rules: [NAME_RULE] });
      assert.doesNotMatch(fs.readFileSync(built, 'latin1').match(/<form[^>]*>/)[0], /enctype/i);
      await served(built, async (v, server) => {
        await fill(v, 'name', 'Cy');
        await choose(v);
        assert.equal((await submit(v)).posted, true);
        const seen = await report(v);
        assert.equal(seen.details.Encoding, 'application/x-www-form-urlencoded');
        assert.deepEqual(seen.rows, [['skelvane', `${ACCOUNT}-4`], ['name', 'Cy'], ['cv', 'logo.png']]);
        assert.deepEqual((await server.line(0)).fields.at(-1), { name: 'cv', value: 'logo.png' });
      });

      // A form of the author's own that posts multipart to the processor.
      const own = path.join(dir, 'multipart.html');
      fs.writeFileSync(own, page({
        formAttrs: `method="post" action="${PROCESSOR}" enctype="multipart/form-data"`,
        fields: `<input type="hidden" name="skelvane" value="${ACCOUNT}-5">\n${fields}`,
      }));
      await served(own, async (v, server) => {
        await v.page.evaluate(() => { document.querySelector('input[name=name]').value = 'Di'; });
        await choose(v);
        await v.page.evaluate(() => document.querySelector('input[type=submit]').click());
        const seen = await report(v);
        assert.equal(seen.details.Encoding, 'multipart/form-data');
        assert.deepEqual(seen.rows.slice(0, 2), [['skelvane', `${ACCOUNT}-5`], ['name', 'Di']]);
        assert.equal(seen.rows[2][0], 'cv');
        assert.match(seen.rows[2][1], new RegExp(`^file logo\\.png, ${PNG.length} bytes\\b`));
        assert.deepEqual((await server.line(0)).fields.at(-1),
          { name: 'cv', file: 'logo.png', type: 'image/png', size: PNG.length });
        assert.deepEqual(seen.warnings, []);
      });
    });

    test('the files beside the page load; nothing outside its folder does', async () => {
      const site = path.join(dir, 'site');
      fs.mkdirSync(path.join(site, 'img'), { recursive: true });
      fs.writeFileSync(path.join(site, 'logo.png'), PNG);
      fs.writeFileSync(path.join(site, 'img', 'mark.svg'), SVG);
      fs.writeFileSync(path.join(dir, 'outside.png'), PNG);
      fs.writeFileSync(path.join(dir, 'outside.svg'), SVG);
      const file = build(site, page({
        top: '<p><img id="logo" src="logo.png" alt="Logo"> <img id="mark" src="img/mark.svg" alt="Mark"> ' +
          '<img id="out" src="../outside.png" alt="Out"></p>\n',
        fields: '<p><label>Name <input name="name"></label></p>',
      }), { formNumber: 1, rules: [NAME_RULE] });
      await served(file, async (v, server) => {
        const images = await onPage(v, () => Promise.all([...document.images].map((img) => (img.complete
          ? Promise.resolve()
          : new Promise((r) => { img.onload = r; img.onerror = r; }))
          .then(() => [img.id, img.naturalWidth]))));
        assert.deepEqual(Object.fromEntries(images), { logo: 1, mark: 2, out: 0 });
        const asked = await onPage(v, () => Promise.all(['logo.png', '../outside.svg', '../../x', 'img/', '.%2e/outside.svg']
          .map((p) => fetch(p).then((r) => [p, r.status], (e) => [p, String(e)]))));
        assert.deepEqual(Object.fromEntries(asked),
          { 'logo.png': 200, '../outside.svg': 404, '../../x': 404, 'img/': 404, '.%2e/outside.svg': 404 });
        assert.ok(v.requests.some((r) => new URL(r).pathname === '/outside.svg'),
          `the request left the token's folder: ${v.requests.join(' ')}`);
        assert.ok(v.requests.every((r) => new URL(r).origin === new URL(server.address).origin));
        assert.deepEqual(server.lines, []);
      });
    });
  });
}
