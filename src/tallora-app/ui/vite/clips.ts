// Where the front end's build finds the key-click clips that scripts/build-clips.py makes.
import { resolve } from 'node:path';

/** The folder of "{style}-{role}.wav" files: the native build passes its own. */
export const CLIPS_DIR: string = process.env.TALLORA_UI_CLIPS_DIR ?? resolve(__dirname, '..', 'clips');

/** The import alias under which the sound engine finds the clips. */
export const clipsAlias: Record<string, string> = { '@clips': CLIPS_DIR };
