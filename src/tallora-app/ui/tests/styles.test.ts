import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

// The style sheets as plain text, read the way the cascade sees them: rules with their
// conditions, declarations, keyframes, imports and registered properties.

const UI = resolve(__dirname, '..');
const STYLES = resolve(UI, 'src/styles');

interface Rule {
  file: string;
  /** The enclosing @media/@supports preludes, outermost first. */
  conditions: string[];
  selector: string;
  declarations: [property: string, value: string][];
}

interface Sheet {
  file: string;
  imports: string[];
  rules: Rule[];
  keyframes: string[];
  registered: string[];
}

/** Index of the brace that closes the block opened at `open`, skipping strings. */
function closingBrace(text: string, open: number): number {
  let depth = 0;
  for (let i = open; i < text.length; i += 1) {
    const c = text[i];
    if (c === '"' || c === "'") {
      i = text.indexOf(c, i + 1);
      if (i < 0) break;
    } else if (c === '{') {
      depth += 1;
    } else if (c === '}') {
      depth -= 1;
      if (depth === 0) return i;
    }
  }
  throw new Error(`unclosed block at ${open}`);
}

/** Splits a declaration block at the semicolons that are not inside parentheses or strings. */
function declarations(body: string): [string, string][] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < body.length; i += 1) {
    const c = body[i];
    if (c === '"' || c === "'") i = body.indexOf(c, i + 1);
    else if (c === '(') depth += 1;
    else if (c === ')') depth -= 1;
    else if (c === ';' && depth === 0) {
      parts.push(body.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(body.slice(start));
  return parts
    .map((part) => part.trim())
    .filter((part) => part.length > 0)
    .map((part) => {
      const colon = part.indexOf(':');
      return [part.slice(0, colon).trim(), part.slice(colon + 1).trim()];
    });
}

function parseBlock(text: string, file: string, conditions: string[], sheet: Sheet): void {
  let i = 0;
  while (i < text.length) {
    const brace = text.indexOf('{', i);
    const semicolon = text.indexOf(';', i);
    if (brace < 0 && semicolon < 0) break;
    if (semicolon >= 0 && (brace < 0 || semicolon < brace)) {
      const statement = text.slice(i, semicolon).trim();
      const imported = /^@import\s+["']([^"']+)["']/.exec(statement);
      if (imported?.[1]) sheet.imports.push(imported[1]);
      i = semicolon + 1;
      continue;
    }
    const prelude = text.slice(i, brace).trim();
    const end = closingBrace(text, brace);
    const body = text.slice(brace + 1, end);
    if (/^@(media|supports|container|layer)\b/.test(prelude)) {
      parseBlock(body, file, [...conditions, prelude], sheet);
    } else if (prelude.startsWith('@keyframes')) {
      sheet.keyframes.push(prelude.replace('@keyframes', '').trim());
      // Steps use var() too: keep them as rules so their references are checked.
      parseBlock(body, file, [...conditions, prelude], sheet);
    } else if (prelude.startsWith('@property')) {
      sheet.registered.push(prelude.replace('@property', '').trim());
    } else {
      sheet.rules.push({ file, conditions, selector: prelude.replace(/\s+/g, ' '), declarations: declarations(body) });
    }
    i = end + 1;
  }
}

function readSheet(file: string): Sheet {
  const text = readFileSync(resolve(STYLES, file), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
  const sheet: Sheet = { file, imports: [], rules: [], keyframes: [], registered: [] };
  parseBlock(text, file, [], sheet);
  return sheet;
}

const files = readdirSync(STYLES).filter((name) => name.endsWith('.css'));
const sheets = files.map(readSheet);
const allRules = sheets.flatMap((sheet) => sheet.rules);

/** The declarations of every rule with this selector under exactly these conditions, in order. */
function block(selector: string, conditions: string[] = []): Map<string, string> {
  const found = allRules.filter(
    (rule) => rule.selector === selector && rule.conditions.join('|') === conditions.join('|'),
  );
  expect(found.length, `rules "${selector}" under [${conditions.join(', ')}]`).toBeGreaterThan(0);
  return new Map(found.flatMap((rule) => rule.declarations));
}

function customProperties(map: Map<string, string>): Map<string, string> {
  return new Map([...map].filter(([property]) => property.startsWith('--')));
}

type Rgb = [number, number, number];

/** A colour of a palette as sRGB channels 0-255: hex, a token, or color-mix in sRGB of two. */
function colour(text: string, palette: Map<string, string>): Rgb {
  const value = text.trim();
  const token = /^var\((--[\w-]+)\)$/.exec(value);
  if (token?.[1]) return colour(palette.get(token[1]) ?? `missing ${token[1]}`, palette);
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(value);
  if (hex) return [1, 2, 3].map((i) => parseInt(hex[i] ?? '', 16)) as Rgb;
  const mixed = /^color-mix\(in srgb, (.+) (\d+)%, (.+)\)$/.exec(value);
  if (mixed?.[1] && mixed[2] && mixed[3]) {
    const share = Number(mixed[2]) / 100;
    const a = colour(mixed[1], palette);
    const b = colour(mixed[3], palette);
    return a.map((channel, i) => channel * share + (b[i] ?? 0) * (1 - share)) as Rgb;
  }
  throw new Error(`not an opaque colour: ${value}`);
}

function contrast(a: Rgb, b: Rgb): number {
  const luminance = (rgb: Rgb) => {
    const [r, g, b2] = rgb.map((c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    }) as Rgb;
    return 0.2126 * r + 0.7152 * g + 0.0722 * b2;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

/** Custom properties the page scripts write on elements; the sheets read them with a fallback. */
const SET_BY_SCRIPTS = new Set([
  '--expression-scale', // expression fitting
  '--result-scale', // result fitting
  '--press-x', // press point on a key
  '--press-y',
  '--swipe-progress', // swipe on a key, and the banner
  '--options', // mode switcher and segments
  '--active',
  '--info-top', // information panel anchor
  '--info-right',
  '--scroll', // Line-mode gutter offset
  '--ripple-x', // press ripple
  '--ripple-y',
  '--ripple-size',
  '--key-h', // key-row fitting
]);

/** Literal colours that are the same in both palettes. */
const FIXED_COLOURS = new Set(['--scrim', '--backdrop', '--backdrop-terms']);

const LIGHT = ':root';
const DARK = ':root[data-theme="dark"]';
const SYSTEM_DARK = ':root:not([data-theme="light"])';
const PREFERS_DARK = '@media (prefers-color-scheme: dark)';

describe('style sheets', () => {
  it('are all reached from the entry sheet or the widget sheet', () => {
    const entry = sheets.find((sheet) => sheet.file === 'style.css');
    const imported = entry?.imports.map((path) => path.replace(/^\.\//, '')) ?? [];
    expect(new Set(imported).size).toBe(imported.length);
    for (const path of imported) expect(files).toContain(path);
    const unreached = files.filter((file) => !['style.css', 'widget.css', ...imported].includes(file));
    expect(unreached).toEqual([]);
  });

  it('read only custom properties that a sheet defines or a script sets', () => {
    const defined = new Set([
      ...allRules.flatMap((rule) => rule.declarations.map(([property]) => property)).filter((p) => p.startsWith('--')),
      ...sheets.flatMap((sheet) => sheet.registered),
    ]);
    const undefinedReads: string[] = [];
    for (const rule of allRules) {
      for (const [, value] of rule.declarations) {
        for (const match of value.matchAll(/var\(\s*(--[\w-]+)\s*(,)?/g)) {
          const name = match[1] ?? '';
          const hasFallback = match[2] !== undefined;
          if (defined.has(name) || (hasFallback && SET_BY_SCRIPTS.has(name))) continue;
          undefinedReads.push(`${rule.file}: ${rule.selector} reads ${name}${hasFallback ? ' (with fallback)' : ''}`);
        }
      }
    }
    expect(undefinedReads).toEqual([]);
  });

  it('define the dark palette identically for an explicit choice and for a dark system', () => {
    const explicit = block(DARK);
    const system = block(SYSTEM_DARK, [PREFERS_DARK]);
    expect([...system]).toEqual([...explicit]);
    expect(explicit.get('color-scheme')).toBe('dark');
    expect(block(LIGHT).get('color-scheme')).toBe('light');
  });

  it('give every literal colour of the light palette a dark value, and the dark palette nothing else', () => {
    const light = customProperties(block(LIGHT));
    const dark = customProperties(block(DARK));
    const literalColours = [...light]
      .filter(([, value]) => /#[0-9a-f]{3,8}\b|rgb\(/i.test(value) && !value.includes('var('))
      .map(([property]) => property);
    const paletteColours = literalColours.filter((property) => !FIXED_COLOURS.has(property));
    expect(paletteColours.filter((property) => !dark.has(property))).toEqual([]);
    expect([...dark.keys()].filter((property) => !light.has(property))).toEqual([]);
    expect([...FIXED_COLOURS].filter((property) => dark.has(property) || !light.has(property))).toEqual([]);
  });

  it('keep the text of shared components readable in both palettes', () => {
    const well = 'color-mix(in srgb, var(--paper-sunken) 70%, var(--paper-muted))';
    // (text, background, least contrast: 4.5 for text, 3 for large glyphs)
    const pairs: [string, string, number][] = [
      ...['--ink', '--muted', '--olive', '--danger', '--teal-deep'].flatMap((text) =>
        ['--paper', '--paper-raised'].map((surface): [string, string, number] => [
          `var(${text})`,
          `var(${surface})`,
          4.5,
        ]),
      ),
      ['var(--ink)', 'var(--paper-sunken)', 4.5],
      ['var(--muted)', well, 4.5], // placeholders in fields
      ['var(--teal-on-selected)', 'var(--fill-selected)', 4.5], // the checked segment option
      ['var(--teal-ink)', 'var(--teal-deep)', 4.5], // primary buttons
      ['var(--paper-raised)', 'var(--danger)', 4.5], // danger buttons
      ['var(--olive)', 'color-mix(in srgb, var(--paper-sunken) 40%, var(--paper-muted))', 4.5], // memory row
      ['var(--teal-ink)', 'var(--teal)', 3], // the equals glyph
      // The selected option's label over its thumb, as the rules draw them.
      ...(
        [
          ['.switcher-option[aria-checked="true"]', '.switcher-thumb'],
          ['.segment-option[aria-checked="true"]', '.segment-thumb'],
        ] as const
      ).map(([option, thumb]): [string, string, number] => [
        block(option).get('color') ?? 'missing colour',
        block(thumb).get('background') ?? 'missing background',
        4.5,
      ]),
    ];
    for (const [name, palette] of [
      ['light', customProperties(block(LIGHT))],
      ['dark', new Map([...customProperties(block(LIGHT)), ...customProperties(block(DARK))])],
    ] as const) {
      const faint = pairs
        .map(([text, background, least]) => ({
          text,
          background,
          least,
          ratio: contrast(colour(text, palette), colour(background, palette)),
        }))
        .filter(({ ratio, least }) => ratio < least)
        .map(({ text, background, ratio }) => `${name}: ${text} on ${background} is ${ratio.toFixed(2)}`);
      expect(faint).toEqual([]);
    }
  });

  it('match the theme colours that the page heads declare for the title bar', () => {
    const paper = { light: block(LIGHT).get('--paper'), dark: block(DARK).get('--paper') };
    for (const page of ['index.html', 'settings.html']) {
      const html = readFileSync(resolve(UI, page), 'utf8');
      const metas = [
        ...html.matchAll(/<meta name="theme-color" content="([^"]+)" media="\(prefers-color-scheme: (\w+)\)"/g),
      ];
      expect(
        metas.map((meta) => [meta[2], meta[1]]),
        page,
      ).toEqual([
        ['light', paper.light],
        ['dark', paper.dark],
      ]);
    }
  });

  it('give every selected or active state the system highlight in forced colours', () => {
    const forced = allRules.filter((rule) => rule.conditions.includes('@media (forced-colors: active)'));
    // Each state by a selector its forced-colours rule names.
    const states = [
      '.switcher-thumb', // mode switcher
      '.segment-thumb',
      '.veloma-switch input:checked + .switch-track',
      '.key.equals',
      '.quiet-control:is(.is-active', // active scientific control
      '.is-copied',
      '[aria-current="true"]', // current tool
      '.settings-category.is-current',
    ];
    const unlit = states.filter(
      (state) =>
        !forced.some(
          (rule) =>
            rule.selector.includes(state) &&
            rule.declarations.some(
              ([property, value]) => property.startsWith('background') && value.startsWith('Highlight'),
            ),
        ),
    );
    expect(unlit).toEqual([]);
  });

  it('let sidebar items, More-sheet actions and the credits toggle only tint when pressed on Apple platforms', () => {
    const flat = allRules.filter(
      (rule) =>
        rule.selector.includes('[data-os="macos"]') &&
        rule.selector.includes(':active') &&
        rule.declarations.some(([property, value]) => property === 'transform' && value === 'none') &&
        rule.declarations.some(
          ([property, value]) => property === 'background-color' && value === 'var(--fill-quiet-strong)',
        ),
    );
    const pressable = ['[data-settings-category]', '[data-more]', '.about-credits-toggle'];
    expect(pressable.filter((item) => !flat.some((rule) => rule.selector.includes(item)))).toEqual([]);
  });

  it('measure heights by the part of the viewport that is really visible', () => {
    const staticHeights = allRules.flatMap((rule) =>
      rule.declarations
        .filter(([, value]) => /(?<![\w.-])[\d.]+vh\b/.test(value))
        .map(([property, value]) => `${rule.file}: ${rule.selector} ${property}: ${value}`),
    );
    expect(staticHeights).toEqual([]);
  });

  it('name only animations that are defined, the press ripple among them', () => {
    const keyframes = new Set(sheets.flatMap((sheet) => sheet.keyframes));
    expect(keyframes).toContain('press-ripple');
    const keywords =
      /^(none|infinite|alternate|reverse|normal|forwards|backwards|both|running|paused|linear|ease(-in|-out|-in-out)?|step-(start|end))$/;
    const missing: string[] = [];
    for (const rule of allRules) {
      for (const [property, value] of rule.declarations) {
        if (property !== 'animation' && property !== 'animation-name') continue;
        for (const layer of value.split(',')) {
          const names = layer
            .replace(/[\w-]+\([^)]*\)/g, ' ')
            .replace(/!important/, '')
            .split(/\s+/)
            .filter((token) => /^[a-z][\w-]*$/i.test(token) && !keywords.test(token));
          for (const name of names)
            if (!keyframes.has(name)) missing.push(`${rule.file}: ${rule.selector} runs ${name}`);
        }
      }
    }
    expect(missing).toEqual([]);
  });
});
