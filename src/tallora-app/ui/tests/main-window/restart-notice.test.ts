import { describe, expect, it } from 'vitest';
import { wasRestarted, withoutRestartFlag } from '../../src/main-window/restart-notice';

describe('the restart flag', () => {
  it.each([
    ['?restarted', true],
    ['?restarted=', true],
    ['?soundDebug=1&restarted', true],
    ['', false],
    ['?restart', false],
    ['?soundDebug=restarted', false],
  ])('%j is a restart: %s', (search, restarted) => {
    expect(wasRestarted(search)).toBe(restarted);
  });

  it.each([
    ['tallora://localhost/index.html?restarted', 'tallora://localhost/index.html'],
    ['tallora://localhost/index.html?touchprobe&restarted#top', 'tallora://localhost/index.html?touchprobe=#top'],
    ['tallora://localhost/index.html', 'tallora://localhost/index.html'],
  ])('%s loses only the flag', (href, expected) => {
    expect(withoutRestartFlag(href)).toBe(expected);
  });
});
