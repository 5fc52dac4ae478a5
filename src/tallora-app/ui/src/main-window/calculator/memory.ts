// The calculator's memory: one value that the memory keys replace, never accumulate.

/** The memory keys' actions. */
export type MemoryAction = 'memory-clear' | 'memory-store' | 'memory-add' | 'memory-subtract' | 'memory-recall';

/** What a memory key leaves behind: the new memory and the line to announce. */
export interface MemoryOutcome {
  /** Canonical text; empty when the memory is empty. */
  memory: string;
  status: 'Memory cleared' | 'Memory recalled' | 'Saved to memory';
}

/** Whether an action id is one of the memory keys. */
export function isMemoryAction(action: string): action is MemoryAction {
  return (
    action === 'memory-clear' ||
    action === 'memory-store' ||
    action === 'memory-add' ||
    action === 'memory-subtract' ||
    action === 'memory-recall'
  );
}

/** The negation of a canonical result, written so that it stays one term. */
export function negatedResult(canonical: string): string {
  return canonical.startsWith('-') ? canonical.slice(1) : `-(${canonical})`;
}

/** The memory after `action`, given the memory now and the latest result's canonical text. */
export function memoryAfter(action: MemoryAction, memory: string, canonicalResult: string): MemoryOutcome {
  let next = memory;
  if (action === 'memory-clear') next = '';
  else if (action === 'memory-store' || action === 'memory-add') next = canonicalResult;
  else if (action === 'memory-subtract') next = negatedResult(canonicalResult);
  const status = next === '' ? 'Memory cleared' : action === 'memory-recall' ? 'Memory recalled' : 'Saved to memory';
  return { memory: next, status };
}
