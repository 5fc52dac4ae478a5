// The sound manager's shared pieces: sound roles and the engine, loaded on first use.

/** What a sound stands for. */
export type SoundRole = 'key' | 'equals' | 'clear';

const ROLE_BY_ACTION: Readonly<Record<string, SoundRole>> = {
  calculate: 'equals',
  'calculate-copy': 'equals',
  clear: 'clear',
  'clear-all': 'clear',
  'clear-input': 'clear',
  'clear-result': 'clear',
};

/** The role of a keypad or command action id; every other id (text edits included) is a key. */
export function roleForAction(action: string): SoundRole {
  return Object.hasOwn(ROLE_BY_ACTION, action) ? ROLE_BY_ACTION[action]! : 'key';
}

export type SoundEngineModule = typeof import('./sound-engine');

let engineModule: Promise<SoundEngineModule> | undefined;

/**
 * The engine's module, fetched once on first use. A failed fetch is forgotten so that a
 * later sound tries again.
 */
export function loadSoundEngine(
  load: () => Promise<SoundEngineModule> = () => import('./sound-engine'),
): Promise<SoundEngineModule> {
  engineModule ??= load().catch((error: unknown) => {
    engineModule = undefined;
    throw error;
  });
  return engineModule;
}
