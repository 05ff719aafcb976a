// The tables of validation.mjs in Debian's firefox-esr, driven by
// puppeteer-core over WebDriver BiDi.
import { suite } from './validation.mjs';

suite('firefox');
(await import('./real_pages.mjs')).realPagesSuite('firefox');
(await import('./try_offline.mjs')).tryOfflineSuite('firefox');
