// The tables of validation.mjs in Debian's chromium, driven by playwright-core.
import { suite } from './validation.mjs';

suite('chromium');
(await import('./real_pages.mjs')).realPagesSuite('chromium');
(await import('./try_offline.mjs')).tryOfflineSuite('chromium');
