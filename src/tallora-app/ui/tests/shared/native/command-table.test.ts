// The pages' command wrappers against the command table the native build exports: every command
// the pages invoke exists natively and reads exactly the argument keys its wrapper can send.
// CTest names the exported table in TALLORA_COMMAND_TABLE.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { COMMAND_ARGUMENT_KEYS } from '../../../src/shared/native/ipc';

interface NativeCommand {
  windows: string[];
  arguments: string[];
}

const tablePath = process.env.TALLORA_COMMAND_TABLE;
const table: Record<string, NativeCommand> = tablePath ? JSON.parse(readFileSync(tablePath, 'utf8')) : {};

describe.skipIf(!tablePath)('the native command table', () => {
  it.each(Object.entries(COMMAND_ARGUMENT_KEYS))(
    '%s exists natively with the keys its wrapper sends',
    (command, keys) => {
      const native = table[command];
      expect(native, `${command} is no native command`).toBeDefined();
      expect([...(native?.arguments ?? [])].sort()).toEqual([...keys].sort());
    },
  );

  it('grants every command the pages invoke to some window', () => {
    const ungranted = Object.keys(COMMAND_ARGUMENT_KEYS).filter((command) => !table[command]?.windows.length);
    expect(ungranted).toEqual([]);
  });
});
