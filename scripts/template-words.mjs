#!/usr/bin/env node
// The validation script's own words in the languages most used on the web,
// packed into the one line of data/skmodel.txt that starts "  var WORDS".
// The template is copied into pages of any encoding, so the line is ASCII:
// each language has a base code point, "`" and one character stand for a
// character near it, anything else is a \u escape.
//
//   node scripts/template-words.mjs           prints the line
//   node scripts/template-words.mjs --check F  fails unless F holds it
//
// Per language: the hidden prefix of a message, the message of a rule that
// has none, then the summary's heading by plural category ("#" is the
// count): other, one, few, many, two. A missing form is the "other" one.
import fs from 'node:fs';

export const FORMS = ['other', 'one', 'few', 'many', 'two'];

export const WORDS = {
  en: ['Error: ', 'Please check this entry.', '# entries need attention', '# entry needs attention'],
  es: ['Error: ', 'Revise este campo.', '# campos requieren atención', '# campo requiere atención'],
  de: ['Fehler: ', 'Bitte prüfen Sie diese Eingabe.', '# Eingaben sind zu prüfen', '# Eingabe ist zu prüfen'],
  ja: ['エラー：', 'この項目を確認してください。', '#件の項目を確認してください'],
  fr: ['Erreur\u00a0: ', 'Veuillez vérifier ce champ.', '# champs à vérifier', '# champ à vérifier'],
  ru: ['Ошибка: ', 'Проверьте это поле.', '# поля требуют внимания', '# поле требует внимания',
    '# поля требуют внимания', '# полей требуют внимания'],
  pt: ['Erro: ', 'Verifique este campo.', '# campos precisam de atenção', '# campo precisa de atenção'],
  it: ['Errore: ', 'Controlla questo campo.', '# campi richiedono attenzione', '# campo richiede attenzione'],
  nl: ['Fout: ', 'Controleer dit veld.', '# velden vragen aandacht', '# veld vraagt aandacht'],
  pl: ['Błąd: ', 'Sprawdź to pole.', '# pola wymaga uwagi', '# pole wymaga uwagi', '# pola wymagają uwagi',
    '# pól wymaga uwagi'],
  tr: ['Hata: ', 'Bu alanı kontrol edin.', '# alan kontrol gerektiriyor'],
  zh: ['错误：', '请检查此项。', '#项需要检查'],
  fa: ['خطا: ', 'لطفاً این فیلد را بررسی کنید.', '# فیلد نیاز به بررسی دارد'],
  vi: ['Lỗi: ', 'Vui lòng kiểm tra mục này.', '# mục cần được kiểm tra'],
  id: ['Kesalahan: ', 'Periksa kolom ini.', '# kolom perlu diperiksa'],
  cs: ['Chyba: ', 'Zkontrolujte toto pole.', '# polí vyžaduje pozornost', '# pole vyžaduje pozornost',
    '# pole vyžadují pozornost', '# pole vyžaduje pozornost'],
  ko: ['오류: ', '이 항목을 확인하세요.', '#개 항목을 확인하세요'],
  uk: ['Помилка: ', 'Перевірте це поле.', '# поля потребують уваги', '# поле потребує уваги',
    '# поля потребують уваги', '# полів потребують уваги'],
  hu: ['Hiba: ', 'Ellenőrizze ezt a mezőt.', '# mező ellenőrzést igényel'],
  ar: ['خطأ: ', 'يرجى التحقق من هذا الحقل.', '# حقل يحتاج إلى انتباه', '# حقل يحتاج إلى انتباه',
    '# حقول تحتاج إلى انتباه', '# حقلًا يحتاج إلى انتباه', 'حقلان يحتاجان إلى انتباه'],
  he: ['שגיאה: ', 'נא לבדוק את השדה הזה.', '# שדות דורשים תשומת לב', 'שדה אחד דורש תשומת לב'],
  sv: ['Fel: ', 'Kontrollera det här fältet.', '# fält behöver åtgärdas'],
};

const FIRST = 0x21;  // the character that stands for the base itself
const SPAN = 0x7f - FIRST;

function pack(text, base) {
  let out = '';
  for (const c of text) {
    const u = c.codePointAt(0);
    const x = u - base + FIRST;
    if (c === '|' || c === '`') throw new Error(`"${c}" cannot stand in the words`);
    if (u < 0x80) out += c === '"' || c === '\\' ? '\\' + c : c;
    else if (base && x >= FIRST && x < 0x7f && !/["\\]/.test(String.fromCharCode(x))) out += '`' + String.fromCharCode(x);
    else out += '\\u' + u.toString(16).padStart(4, '0');
  }
  return out;
}

// The shortest packing of one language: forms equal to "other" left out.
function entry(lang, texts) {
  const kept = texts.map((t, i) => (i > 2 && t === texts[2] ? '' : t));
  while (kept.length > 3 && kept[kept.length - 1] === '') kept.pop();
  const bases = new Set([0]);
  for (const c of kept.join('')) {
    const u = c.codePointAt(0);
    if (u >= 0x80) for (let d = 0; d < SPAN; d++) if (u - d > 0) bases.add(u - d);
  }
  let best = null;
  for (const base of bases) {
    const text = `${lang}:"${base ? base.toString(36) : ''}|${kept.map((t) => pack(t, base)).join('|')}"`;
    if (best === null || text.length < best.length) best = text;
  }
  return best;
}

export function line() {
  const entries = Object.entries(WORDS).map(([lang, texts]) => {
    const packed = entry(lang, texts);
    const back = unpacked(packed.slice(lang.length + 2, -1));
    texts.forEach((t, i) => {
      if ((back[i] || back[2]) !== t) throw new Error(`${lang}: "${t}" comes back as "${back[i]}"`);
    });
    return packed;
  });
  const table = entries.join(',');
  if (/<\/|<!--|-->|<script/i.test(table)) throw new Error('the words would end the script');
  return `  var WORDS = {${table}};`;
}

// What the template's unpacking makes of a packed entry.
function unpacked(packed) {
  const parts = JSON.parse(`"${packed}"`).split('|');
  const base = parseInt(parts[0] || '0', 36);
  return parts.slice(1).map((p) => p.replace(/`([\s\S])/g,
    (m, c) => String.fromCharCode(base + c.charCodeAt(0) - FIRST)));
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fs.realpathSync(new URL(import.meta.url).pathname)) {
  const want = line();
  if (process.argv[2] === '--check') {
    const lines = fs.readFileSync(process.argv[3], 'latin1').split(/\r?\n/);
    if (!lines.includes(want)) {
      console.error(`${process.argv[3]}: its WORDS line is not the one scripts/template-words.mjs makes`);
      process.exit(1);
    }
  } else {
    console.log(want);
  }
}
