import { describe, expect, it, vi } from 'vitest';
import { loadSoundEngine, roleForAction, type SoundEngineModule } from '../src/sound';

describe('roleForAction', () => {
  it.each([
    ['calculate', 'equals'],
    ['calculate-copy', 'equals'],
    ['clear', 'clear'],
    ['clear-all', 'clear'],
    ['clear-input', 'clear'],
    ['clear-result', 'clear'],
    ['edit', 'key'],
    ['digit-7', 'key'],
    ['memory-add', 'key'],
    ['toString', 'key'],
    ['', 'key'],
  ])('%s sounds as %s', (action, role) => {
    expect(roleForAction(action)).toBe(role);
  });
});

describe('loadSoundEngine', () => {
  const engine = { volumeGain: { low: 0.3, medium: 0.55, high: 0.8 } } as SoundEngineModule;

  it('forgets a failed load, then fetches once and keeps the module', async () => {
    const failing = vi.fn(() => Promise.reject(new Error('offline')));
    await expect(loadSoundEngine(failing)).rejects.toThrow('offline');

    const loader = vi.fn(() => Promise.resolve(engine));
    const [first, second] = await Promise.all([loadSoundEngine(loader), loadSoundEngine(loader)]);
    expect(first).toBe(engine);
    expect(second).toBe(engine);
    expect(await loadSoundEngine(loader)).toBe(engine);
    expect(loader).toHaveBeenCalledTimes(1);
  });
});
