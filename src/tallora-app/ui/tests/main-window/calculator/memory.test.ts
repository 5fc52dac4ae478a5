import { describe, expect, it } from 'vitest';
import { memoryAfter, type MemoryAction } from '../../../src/main-window/calculator/memory';

describe('memoryAfter', () => {
  it.each<[MemoryAction, string, string, string, string]>([
    // action, memory before, latest result, memory after, announcement
    ['memory-store', '', '7', '7', 'Saved to memory'],
    ['memory-add', '7', '7', '7', 'Saved to memory'], // m+ twice stores the same value
    ['memory-add', '2', '1/3', '1/3', 'Saved to memory'],
    ['memory-subtract', '', '-5', '5', 'Saved to memory'],
    ['memory-subtract', '', '7', '-(7)', 'Saved to memory'],
    ['memory-subtract', '', '2+3i', '-(2+3i)', 'Saved to memory'],
    ['memory-clear', '7', '7', '', 'Memory cleared'],
    ['memory-recall', '7', '1', '7', 'Memory recalled'],
    ['memory-recall', '', '1', '', 'Memory cleared'], // nothing to recall
    ['memory-store', '7', '', '', 'Memory cleared'], // storing an empty result empties it
  ])('%s with memory %j and result %j leaves %j', (action, before, result, after, status) => {
    expect(memoryAfter(action, before, result)).toEqual({ memory: after, status });
  });
});
